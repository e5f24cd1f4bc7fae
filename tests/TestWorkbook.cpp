/*
 * Builds small workbooks in memory, changes them through cell and range handles, and reads the
 * result back from the sheet's values and styles. The later tests save such workbooks as xlsx
 * files and look at the returned flag, the error message, the notes and the bytes on disk. The
 * package tests go the other way: they assemble small zip archives by hand, whole and damaged, and
 * compare what the package check says of each. Rows, columns and sheet positions count from 1,
 * with the row given before the column, and ranges include both ends. Every test makes its own
 * data, so the tests can run in any order.
 */
#include "export/PackageCheck.h"
#include "export/Workbook.h"
#include "export/XlsxWriter.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::book {
namespace {

using Kind = Value::Kind;

std::vector<std::string> sheetNames(const Workbook& wb)
{
    // Positions start at 1 and the last one is sheetCount() itself, so the loop runs up to and
    // including it. Entry 0 of the result is the sheet at position 1.
    std::vector<std::string> names;
    for (int i = 1; i <= wb.sheetCount(); ++i)
        names.push_back(wb.sheet(i).name());
    return names;
}

// The texts of one column, top to bottom.
std::vector<std::string> columnTexts(const Sheet& s, int col, int row1, int row2)
{
    // Both end rows are included. A blank cell gives an empty string, which is how the expected
    // lists of the sort tests write a blank.
    std::vector<std::string> out;
    for (int r = row1; r <= row2; ++r)
        out.push_back(s.value(r, col).text);
    return out;
}

TEST(Workbook, SheetsAreInsertedInFrontOfTheActiveOne)
{
    Workbook wb;
    EXPECT_EQ(sheetNames(wb), std::vector<std::string>{"Лист1"});
    for (int i = 0; i < 4; ++i)
        wb.addSheet();
    // The parentheses around the vector are needed: without them the macro would take the commas
    // inside the braces as separators between its own arguments.
    EXPECT_EQ(sheetNames(wb), (std::vector<std::string>{"Лист5", "Лист4", "Лист3", "Лист2", "Лист1"}));
    EXPECT_EQ(wb.activePosition(), 1);
    EXPECT_EQ(&wb.activeSheet(), &wb.sheet(1));

    // With another sheet active the new one goes in front of that one.
    wb.activate(3);
    // Position 3 holds Лист3 at this point. The new sheet takes position 3 and becomes the active
    // one, and Лист3 moves on to 4. The number in the name goes on from the sheets made so far and
    // does not follow the position.
    wb.addSheet();
    EXPECT_EQ(wb.sheet(3).name(), "Лист6");
    EXPECT_EQ(wb.sheet(4).name(), "Лист3");
    EXPECT_EQ(wb.activePosition(), 3);
    // There are six sheets now, so 0 and 7 are the nearest positions outside either end.
    EXPECT_THROW(wb.sheet(0), WorkbookError);
    EXPECT_THROW(wb.sheet(7), WorkbookError);
}

TEST(Workbook, SheetNames)
{
    Workbook wb;
    wb.addSheet();
    wb.sheet(1).setName("Зачет по скорости");
    EXPECT_EQ(wb.sheet(1).name(), "Зачет по скорости");
    wb.sheet(1).setName("Зачет по скорости");  // its own name again is fine

    // Names are compared without regard to letter case, but a sheet is not compared with itself.
    // Without that exception a change of case alone would be refused as a duplicate.
    wb.sheet(2).setName("лист1");  // its own name in other letters is fine
    // Puts back the spelling that the loop below expects to find after each refusal.
    wb.sheet(2).setName("Лист1");

    // Besides forbidden characters, outer apostrophes and the other sheet's name in either case,
    // the list ends with a name of 32 letters, one more than the 31 a spreadsheet allows. The
    // limit is in characters, not bytes: the accepted name of sheet 1 has 17 characters but takes
    // 32 bytes in UTF-8.
    for (const char* bad : {"", "a/b", "a[1]", "x:y", "что?", "'цитата'", "ЗАЧЕТ ПО СКОРОСТИ", "зачет по скорости",
                            "абвгдеёжзийклмнопрстуфхцчшщъыьэю"}) {
        EXPECT_THROW(wb.sheet(2).setName(bad), WorkbookError) << bad;
        // A refused name must leave the old one in place, so the check has to come before any
        // change.
        EXPECT_EQ(wb.sheet(2).name(), "Лист1");
    }
}

TEST(Workbook, ValuesAsTyped)
{
    // A number may have spaces around it, a leading minus and leading zeros, but it needs digits
    // on both sides of a decimal point. A comma, a plus sign or an exponent makes the entry a
    // text. An empty string is blank, while a single space is already a text. The number column is
    // compared for the Number rows alone; the zeros beside the other kinds are fillers.
    const struct {
        const char* typed;
        Kind kind;
        double number;
    } cases[] = {
        {"0060", Kind::Number, 60}, {"12791 ", Kind::Number, 12791}, {" 12.5", Kind::Number, 12.5},
        {"-3", Kind::Number, -3},   {"-0.25", Kind::Number, -0.25},  {"", Kind::Blank, 0},
        {" ", Kind::Text, 0},       {"12,5", Kind::Text, 0},         {"1.", Kind::Text, 0},
        {".5", Kind::Text, 0},      {"+5", Kind::Text, 0},           {"1e5", Kind::Text, 0},
        {"=1+2", Kind::Text, 0},    {"-x", Kind::Text, 0},           {"@home", Kind::Text, 0},
        {"1 2", Kind::Text, 0},     {"Ник", Kind::Text, 0},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = wb.sheet(1);
        s.cell(2, 3).setValue(c.typed);
        const Value& v = s.value(2, 3);
        EXPECT_EQ(v.kind, c.kind) << '"' << c.typed << '"';
        // Typing never makes a formula: "=1+2" stays the text it was, and a formula comes in
        // through setFormula.
        EXPECT_FALSE(v.isFormula()) << c.typed;
        // The text is kept exactly as typed, also for numbers: "0060" has the value 60 and still
        // reads "0060", and "12791 " keeps its space.
        EXPECT_EQ(v.text, c.typed);
        if (c.kind == Kind::Number) {
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.typed;
        }
    }
}

TEST(Workbook, FormulaKeepsItsCachedResult)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // The second argument is the result to show. It is stored beside the formula and gives the
    // cell its kind and text, so the value reads as a text although it is a formula.
    s.cell(1, 1).setFormula("=HYPERLINK(\"http://x/profile/1/comments/#write\",\"Написать комментарий\")",
                            "Написать комментарий");
    EXPECT_TRUE(s.value(1, 1).isFormula());
    EXPECT_EQ(s.value(1, 1).kind, Kind::Text);
    EXPECT_EQ(s.value(1, 1).text, "Написать комментарий");
    // A formula must begin with an equals sign; one without it is refused and not completed.
    EXPECT_THROW(s.cell(1, 2).setFormula("SUM(A1)", "0"), WorkbookError);
}

TEST(Workbook, FormattingOnePropertyAtATime)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // The handle is kept and used for the rest of the test: each setter writes through to the cell
    // and changes one property, leaving those set before as they were.
    auto c = s.cell(3, 2);
    c.font().setName("Calibri").setSize(11).setBold(true);
    c.font().setColor(255);  // red in the low byte
    c.interior().setColorIndex(15);
    c.setHorizontalAlignment(HAlign::Center);
    c.setVerticalAlignment(VAlign::Middle);
    c.setWrapText(true);
    c.setIndentLevel(2);
    c.setNumberFormat("0.00");

    const Style& st = s.style(3, 2);
    EXPECT_EQ(st.fontName, "Calibri");
    EXPECT_EQ(st.fontSize, 11);
    EXPECT_TRUE(st.bold);
    EXPECT_FALSE(st.italic);
    EXPECT_EQ(st.fontRgb, 0xFF0000u);
    EXPECT_EQ(st.fillIndex, 15);
    // Written through the code reader on purpose: this ties code 3 to the Center set above, as the
    // next line ties code 2 to Middle.
    EXPECT_EQ(st.horizontal, book::horizontalFromCode(3));
    EXPECT_EQ(st.vertical, book::verticalFromCode(2));
    EXPECT_TRUE(st.wrap);
    EXPECT_EQ(st.indent, 2);
    EXPECT_EQ(st.numberFormat, "0.00");
    EXPECT_TRUE(s.style(3, 3).isDefault());

    // A font colour given as a palette index is turned into its RGB value and stored as that, so
    // it replaces the colour number set earlier. A fill keeps the index itself, as fillIndex above
    // shows.
    c.font().setColorIndex(16);
    EXPECT_EQ(s.style(3, 2).fontRgb, 0x808080u);
    c.font().setColor(16777215);
    EXPECT_EQ(s.style(3, 2).fontRgb, 0xFFFFFFu);
    // White reads the same in either byte order, so this number shows the swap: the low byte 0x99
    // is red, 0x66 is green and 0x33 is blue, which gives 0x996633.
    EXPECT_EQ(colorNumberToRgb(0x336699), 0x996633u);

    // Values outside the allowed ranges throw and are not clamped to the nearest good one. Index
    // 57 is one past the 56 colours of the palette, and 0 is one before its first.
    EXPECT_THROW(c.interior().setColorIndex(57), WorkbookError);
    EXPECT_THROW(c.interior().setColorIndex(0), WorkbookError);
    EXPECT_THROW(horizontalFromCode(9), WorkbookError);
    EXPECT_THROW(s.cell(0, 1), WorkbookError);
    EXPECT_THROW(s.setColumnWidth(1, 300), WorkbookError);
    EXPECT_THROW(s.setZoom(5), WorkbookError);

    for (auto [index, rgb] : std::initializer_list<std::pair<int, std::uint32_t>>{{1, 0x000000},
                                                                                  {3, 0xFF0000},
                                                                                  {7, 0xFF00FF},
                                                                                  {8, 0x00FFFF},
                                                                                  {15, 0xC0C0C0},
                                                                                  {16, 0x808080},
                                                                                  {34, 0xCCFFFF},
                                                                                  {35, 0xCCFFCC},
                                                                                  {36, 0xFFFF99},
                                                                                  {37, 0x99CCFF},
                                                                                  {38, 0xFF99CC},
                                                                                  {39, 0xCC99FF},
                                                                                  {40, 0xFFCC99},
                                                                                  {47, 0x666699},
                                                                                  {48, 0x969696}})
        EXPECT_EQ(paletteRgb(index), rgb) << index;
}

// Cells share their looks: changing the look of some leaves the others as
// they were, and equal looks, however reached, are kept once.
TEST(Workbook, SharedLooksChangeCellByCell)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.range(1, 1, 40, 3).font().setName("Arial");
    s.range(1, 1, 40, 1).setHorizontalAlignment(HAlign::Center);
    s.cell(7, 2).font().setBold(true);
    // Held by reference across the changes below. If the store of looks moved its entries while
    // growing, the checks through this reference would read freed memory.
    const Style& bold = s.style(7, 2);  // stays valid as more looks are made
    // Even rows get LightGreen and odd rows the next palette index, so the column ends up with two
    // looks shared by 20 cells each.
    for (int r = 1; r <= 40; ++r)
        s.cell(r, 3).interior().setColorIndex(colour::LightGreen + r % 2);

    EXPECT_EQ(bold.fontName, "Arial");
    EXPECT_TRUE(bold.bold);
    // The fills went to column 3. An empty fillIndex here shows that they did not leak into the
    // look of a cell in column 2.
    EXPECT_FALSE(bold.fillIndex);
    for (int r = 1; r <= 40; ++r) {
        EXPECT_EQ(s.style(r, 1).fontName, "Arial") << r;
        EXPECT_EQ(s.style(r, 1).horizontal, HAlign::Center) << r;
        EXPECT_EQ(s.style(r, 2).bold, r == 7) << r;
        EXPECT_FALSE(s.style(r, 2).horizontal) << r;
        EXPECT_EQ(s.style(r, 3).fillIndex, colour::LightGreen + r % 2) << r;
    }

    // A range of several looks changes each by itself.
    s.range(6, 1, 8, 3).font().setItalic(true);
    // Cell (7, 2) was bold and its neighbours were not. Had the range taken the look of one cell
    // for all, either the bold would be lost here or it would appear in row 6.
    EXPECT_TRUE(s.style(7, 2).bold && s.style(7, 2).italic);
    EXPECT_TRUE(!s.style(6, 2).bold && s.style(6, 2).italic);
    EXPECT_EQ(s.style(8, 1).horizontal, HAlign::Center);
    EXPECT_EQ(s.style(8, 3).fillIndex, colour::LightGreen);
    EXPECT_FALSE(s.style(9, 3).italic);

    // The same look reached in another order is the same entry: the
    // default, Arial, Arial centred, Arial bold, two fills, the italic ones
    // of the five, and the centred look that E50 passes through.
    s.cell(50, 5).setHorizontalAlignment(HAlign::Center);
    // The cell is centred first and gets Arial second, the reverse of column 1. It must arrive at
    // the entry that column 1 already uses and not add one of its own.
    s.cell(50, 5).font().setName("Arial");
    // The count is 1 default, 1 Arial, 1 Arial centred, 1 Arial bold, 2 fills, 5 italic looks and
    // 1 centred look without Arial, which makes 12. The last one is counted although no cell uses
    // it any more, so entries stay once they are made.
    EXPECT_EQ(wb.styleCount(), 12u);

    // A copied formula is the copy's own.
    s.cell(1, 4).setFormula("=HYPERLINK(\"u/1\",\"link\")", "link");
    // Taken by value, not by reference: the copy has to outlive the overwriting of the cell on the
    // next line and still give its formula.
    Value copy = s.value(1, 4);
    s.cell(1, 4).setValue("plain");
    EXPECT_EQ(copy.formula(), "=HYPERLINK(\"u/1\",\"link\")");
    EXPECT_FALSE(s.value(1, 4).isFormula());
}

// The automation's numbers the layouts' descriptions use, read into the
// model's words; a number the spreadsheet refuses is refused here.
TEST(Workbook, CodesReadIntoTheModelsWords)
{
    const std::pair<int, HAlign> horizontal[] = {{1, HAlign::General},     {2, HAlign::Left}, {3, HAlign::Center},
                                                 {4, HAlign::Right},       {5, HAlign::Fill}, {6, HAlign::Justify},
                                                 {7, HAlign::CenterAcross}};
    for (auto [code, word] : horizontal)
        EXPECT_EQ(horizontalFromCode(code), word) << code;
    const std::pair<int, VAlign> vertical[] = {
        {1, VAlign::Top}, {2, VAlign::Middle}, {3, VAlign::Bottom}, {4, VAlign::Justify}, {5, VAlign::Distributed}};
    for (auto [code, word] : vertical)
        EXPECT_EQ(verticalFromCode(code), word) << code;
    // Two codes, 3 and -4115, stand for the same dashed line, so the way from code to word cannot
    // be reversed.
    const std::pair<int, LineStyle> lines[] = {
        {1, LineStyle::Continuous}, {3, LineStyle::Dashed},        {-4115, LineStyle::Dashed},
        {-4118, LineStyle::Dotted}, {-4119, LineStyle::Double},    {4, LineStyle::DashDot},
        {5, LineStyle::DashDotDot}, {13, LineStyle::SlantDashDot}, {-4142, LineStyle::None}};
    for (auto [code, word] : lines)
        EXPECT_EQ(lineStyleFromCode(code), word) << code;
    const std::pair<int, Weight> weights[] = {
        {1, Weight::Hairline}, {2, Weight::Thin}, {3, Weight::Medium}, {4, Weight::Thick}};
    for (auto [code, word] : weights)
        EXPECT_EQ(weightFromCode(code), word) << code;

    for (int code : {0, 8})
        EXPECT_THROW(horizontalFromCode(code), WorkbookError) << code;
    for (int code : {0, 6})
        EXPECT_THROW(verticalFromCode(code), WorkbookError) << code;
    // The accepted line codes are not one unbroken run: 2 lies between two good ones and must
    // still be refused, so a check of the lowest and highest code would not do.
    for (int code : {0, 2, 99})
        EXPECT_THROW(lineStyleFromCode(code), WorkbookError) << code;
    EXPECT_THROW(weightFromCode(5), WorkbookError);

    // The named colours are the palette entries the descriptions name.
    EXPECT_EQ(paletteRgb(colour::LightGrey), 0xC0C0C0u);
    EXPECT_EQ(paletteRgb(colour::LightTurquoise), 0xCCFFFFu);
    EXPECT_EQ(paletteRgb(colour::Rose), 0xFF99CCu);
    EXPECT_EQ(paletteRgb(colour::Grey40), 0x969696u);
}

TEST(Workbook, BordersPerEdge)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // Without an edge: every edge of every cell of the range.
    s.range(2, 2, 3, 3).borders().setLineStyle(LineStyle::Continuous);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c)
            for (const auto& e : s.style(r, c).edges) {
                // Setting the style leaves the weight empty. It is not filled with a default, so a
                // reader can tell an unset weight from a chosen one.
                EXPECT_EQ(e.lineStyle, book::lineStyleFromCode(1));
                EXPECT_FALSE(e.weight);
            }

    // An edge keeps its style and weight apart, whatever order they come in.
    s.cell(2, 2).borders(Edge::Bottom).setWeight(Weight::Medium);
    s.cell(2, 2).borders(Edge::Bottom).setLineStyle(LineStyle::Dashed);
    s.cell(2, 3).borders(Edge::Left).setWeight(Weight::Hairline);
    const Style& a = s.style(2, 2);
    EXPECT_EQ(a.edge(Edge::Bottom), (BorderLine{LineStyle::Dashed, Weight::Medium}));
    EXPECT_EQ(a.edge(Edge::Top), (BorderLine{LineStyle::Continuous, std::nullopt}));
    EXPECT_EQ(s.style(2, 3).edge(Edge::Left), (BorderLine{LineStyle::Continuous, Weight::Hairline}));
    EXPECT_EQ(s.style(2, 3).edge(Edge::Right), (BorderLine{LineStyle::Continuous, std::nullopt}));
    // An edge of a range is its outline on that side.
    s.range(5, 2, 5, 4).borders(Edge::Top).setWeight(Weight::Medium);
    // The range is one row high, so its top outline runs through all three cells. Their bottom
    // edges are the outline of another side and stay without a weight.
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(s.style(5, c).edge(Edge::Top).weight, book::weightFromCode(3));
        EXPECT_FALSE(s.style(5, c).edge(Edge::Bottom).weight);
    }
    s.range(7, 2, 8, 4).borders(Edge::Right).setWeight(Weight::Thin);
    // The right outline of columns 2 to 4 lies in column 4 alone. In columns 2 and 3 the right
    // edge is inside the range and must stay unset.
    for (int r = 7; r <= 8; ++r)
        for (int c = 2; c <= 4; ++c)
            EXPECT_EQ(s.style(r, c).edge(Edge::Right).weight, c == 4 ? std::optional(Weight::Thin) : std::nullopt) << c;
    // A merged cell's edge is the area's: the left edge of its first column.
    s.range(10, 2, 10, 3).merge();
    // The handle names column 3, but the area covers columns 2 and 3, so its left side is the left
    // edge of column 2. Column 3 must not get a line through the middle of the merged cell.
    s.cell(10, 3).borders(Edge::Left).setWeight(Weight::Medium);
    EXPECT_EQ(s.style(10, 2).edge(Edge::Left).weight, book::weightFromCode(3));
    EXPECT_FALSE(s.style(10, 3).edge(Edge::Left).weight);
    EXPECT_THROW(weightFromCode(0), WorkbookError);
}

TEST(Workbook, MergedAreaActsAsOneCell)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.cell(4, 2).setValue("Автор");
    s.cell(4, 2).interior().setColorIndex(15);
    // This text is there to be dropped: merging keeps the value of the top-left cell, and the
    // other cells of the area become blank.
    s.cell(4, 3).setValue("lost");
    // Set before the merge, to show that the look is taken over from the top-left cell except for
    // the edges, which each cell keeps for itself.
    s.cell(4, 3).borders(Edge::Right).setWeight(Weight::Thin);
    s.range(4, 2, 4, 3).merge();
    ASSERT_EQ(s.merges().size(), 1u);
    EXPECT_EQ(s.value(4, 2).text, "Автор");
    EXPECT_EQ(s.value(4, 3).kind, Kind::Blank);
    EXPECT_EQ(s.style(4, 3).fillIndex, 15);                                      // the top-left look
    EXPECT_EQ(s.style(4, 3).edge(Edge::Right).weight, book::weightFromCode(2));  // its own edges
    EXPECT_FALSE(s.style(4, 2).edge(Edge::Right).weight);

    // Formatting any cell of the area formats all of it.
    s.cell(4, 3).font().setBold(true);
    s.cell(4, 3).setHorizontalAlignment(HAlign::Center);
    // The area is one row high, so both its cells lie on the bottom side and both get the weight,
    // although column 2 alone was addressed.
    s.cell(4, 2).borders(Edge::Bottom).setWeight(Weight::Hairline);
    for (int c = 2; c <= 3; ++c) {
        EXPECT_TRUE(s.style(4, c).bold) << c;
        EXPECT_EQ(s.style(4, c).horizontal, book::horizontalFromCode(3)) << c;
        EXPECT_EQ(s.style(4, c).edge(Edge::Bottom).weight, book::weightFromCode(1)) << c;
    }
    EXPECT_TRUE(s.style(4, 4).isDefault());
    // A range that cuts the area is widened to it.
    s.range(4, 3, 4, 4).interior().setColorIndex(36);
    // The range began at column 3, inside the area, and column 2 is filled too: formatting never
    // leaves a merged area with two looks.
    EXPECT_EQ(s.style(4, 2).fillIndex, 36);
    // A value given to any cell lands in the top-left one.
    s.cell(4, 3).setValue("Название");
    EXPECT_EQ(s.value(4, 2).text, "Название");
    EXPECT_EQ(s.value(4, 3).kind, Kind::Blank);

    // Merging over an area takes it in; a single cell is no merge.
    s.range(4, 3, 5, 3).merge();
    ASSERT_EQ(s.merges().size(), 1u);
    // The new range (4, 3) to (5, 3) overlaps the area (4, 2) to (4, 3). One area remains, the
    // smallest rectangle around both: rows 4 to 5, columns 2 to 3.
    EXPECT_EQ(s.merges()[0], (Rect{4, 2, 5, 3}));
    s.cell(9, 9).merge();
    EXPECT_EQ(s.merges().size(), 1u);
}

struct SortCase {
    const char* name;
    // The keys are entered with setValue, so "10" becomes a number and " " a text. A nullptr
    // leaves its cell untouched.
    std::vector<const char*> keys;  // nullptr: blank
    SortOrder order;
    std::vector<std::string> expected;
};

TEST(Workbook, SortOrders)
{
    // In the first case the numbers come first by value (2.5, 9, 10), then the texts (a space, A,
    // b), then the blank. Descending order turns round the numbers and texts but leaves the blank
    // at the end. In the third case alice and ALICE are equal keys and keep the order in which
    // they were entered.
    const SortCase cases[] = {
        {"numbers before texts, blanks last",
         {"b", nullptr, "10", "A", "9", " ", "2.5"},
         SortOrder::Ascending,
         {"2.5", "9", "10", " ", "A", "b", ""}},
        {"descending reverses, blanks still last",
         {"b", nullptr, "10", "A", "9", "2.5"},
         SortOrder::Descending,
         {"b", "A", "10", "9", "2.5", ""}},
        {"letter case ignored, Latin before Cyrillic",
         {"яша", "Bob", "alice", "Аня", "ALICE"},
         SortOrder::Ascending,
         {"alice", "ALICE", "Bob", "Аня", "яша"}},
        {"numbers by value, not by text", {"0060", "7", "100"}, SortOrder::Ascending, {"7", "0060", "100"}},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = wb.sheet(1);
        const int n = static_cast<int>(c.keys.size());
        for (int i = 0; i < n; ++i)
            if (c.keys[i])
                s.cell(3 + i, 5).setValue(c.keys[i]);
        // The key is a column number of the sheet, not an offset into the range: the range starts
        // at column 2 and the key is column 5. With n keys from row 3 on, the last row is 2 + n.
        s.range(3, 2, 2 + n, 6).sort(5, c.order);
        EXPECT_EQ(columnTexts(s, 5, 3, 2 + n), c.expected) << c.name;
    }
}

TEST(Workbook, SortMovesWholeRowsAndIsStable)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // Rows 3..6: nick in column 3, key in column 4, link in column 5.
    const char* rows[][2] = {{"a", "5"}, {"b", "7"}, {"c", "5"}, {"d", "7"}};
    for (int i = 0; i < 4; ++i) {
        // Numbered in column 2, to the left of the sorted range, so that any movement outside the
        // rectangle would show.
        s.cell(3 + i, 2).setValue(std::to_string(i + 1));  // outside the rectangle
        s.cell(3 + i, 3).setValue(rows[i][0]);
        s.cell(3 + i, 4).setValue(rows[i][1]);
        s.cell(3 + i, 5).setFormula(std::string("=HYPERLINK(\"u/") + rows[i][0] + "\",\"link\")", "link");
    }
    s.cell(4, 3).font().setBold(true);          // b
    s.cell(6, 4).interior().setColorIndex(35);  // d's key
    s.setRowHeight(3, 20);

    s.range(3, 3, 6, 5).sort(4, SortOrder::Descending);
    // The keys of a, b, c, d are 5, 7, 5, 7. Descending puts b and d first and then a and c, with
    // equal keys in their former order. Reversing an ascending result would give d, b, c, a, so
    // the order has to be turned in the comparison and not afterwards.
    EXPECT_EQ(columnTexts(s, 3, 3, 6), (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(columnTexts(s, 2, 3, 6), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_TRUE(s.style(3, 3).bold);
    // The key of d moved from row 6 to row 4 and took its fill along, while the bold of b left row
    // 4 for row 3. Looks and formulas travel with the row's values.
    EXPECT_EQ(s.style(4, 4).fillIndex, 35);
    EXPECT_TRUE(s.style(4, 3).isDefault());
    EXPECT_EQ(s.value(4, 5).formula(), "=HYPERLINK(\"u/d\",\"link\")");
    EXPECT_EQ(s.rowHeights().at(3), 20);  // heights stay with the sheet row

    // Sorting again on equal keys changes nothing.
    s.range(3, 3, 6, 5).sort(4, SortOrder::Descending);
    EXPECT_EQ(columnTexts(s, 3, 3, 6), (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(Workbook, SortRefusals)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // The area covers columns 4 to 8 of row 10, but the range ends at column 6. Moving that row
    // would tear the area apart, so the sort is refused; a range that stops at row 9 does not
    // touch it.
    s.range(10, 4, 10, 8).merge();
    EXPECT_THROW(s.range(3, 3, 10, 6).sort(5, SortOrder::Ascending), WorkbookError);  // cuts the merge
    EXPECT_NO_THROW(s.range(3, 3, 9, 6).sort(5, SortOrder::Ascending));
    EXPECT_THROW(s.range(3, 3, 9, 6).sort(7, SortOrder::Ascending), WorkbookError);  // key outside
}

TEST(XlsxSave, FailedSaveKeepsTheOldFile)
{
    testing::TempDir dir;
    Workbook wb;
    wb.sheet(1).cell(1, 1).setValue("new");

    FileError error;
    const auto inMissingFolder = dir.path() / "missing" / "book.xlsx";
    EXPECT_FALSE(saveXlsx(wb, inMissingFolder, &error));
    EXPECT_NE(error.message.find("book.xlsx"), std::string::npos) << error.message;

    const auto readOnly = dir.write("old.xlsx", "old");
    // On POSIX systems a file can be replaced by a rename if its folder is writable, whatever the
    // permissions of the file. The test asks that a read-only target be refused all the same and
    // keep its content.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    EXPECT_FALSE(saveXlsx(wb, readOnly, &error));
    EXPECT_NE(error.message.find("old.xlsx"), std::string::npos);
    EXPECT_EQ(testing::readFile(readOnly), "old");

    const auto replaced = dir.write("book.xlsx", "old");
    ASSERT_TRUE(saveXlsx(wb, replaced, &error)) << error.message;
    // A zip archive begins with the letters PK, which is enough to tell the new file from the old
    // text.
    EXPECT_EQ(testing::readFile(replaced).substr(0, 2), "PK");
    // The two entries are old.xlsx and book.xlsx. A third would be something left behind by one of
    // the saves, failed or successful.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

// What the file's XML cannot hold becomes U+FFFD; the control characters
// the library escapes itself stay in a cell text, but not in a formula.
TEST(XlsxText, CharactersTheFileCannotHold)
{
    using namespace std::string_literals;
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        bool controlsEscaped;
        std::string expected;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xBEb"
    // would be read as one escape. A well-formed start that breaks off, such as E2 82, becomes one
    // U+FFFD. In the surrogate ED A0 80 the second byte already cannot follow the first, so each
    // of the three bytes is replaced by itself.
    const Case cases[] = {
        {"plain Cyrillic and an emoji", "Ник \xF0\x9F\x98\x80", true, "Ник \xF0\x9F\x98\x80"},
        {"U+FFFE and U+FFFF",
         "a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c",
         true, "a" + r + "b" + r + "c"},
        {"U+FFFD and U+FFFC stay", "\xEF\xBF\xBD\xEF\xBF\xBC", true, "\xEF\xBF\xBD\xEF\xBF\xBC"},
        {"NUL keeps the rest", "ab\0cd"s, true, "ab" + r + "cd"},
        {"controls in a cell text",
         "a\x01"
         "b\x1F"
         "c\td\ne\rf\x7F",
         true,
         "a\x01"
         "b\x1F"
         "c\td\ne\rf\x7F"},
        {"controls in a formula",
         "a\x01"
         "b\x1F"
         "c\td\ne\rf",
         false, "a" + r + "b" + r + "c\td\ne\rf"},
        {"a surrogate half", "x\xED\xA0\x80y", true, "x" + r + r + r + "y"},
        {"a cut sequence", "x\xE2\x82y\xD0", true, "x" + r + "y" + r},
        {"stray bytes", "\x80\xC0\xFF", true, r + r + r},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileSafeText(c.text, c.controlsEscaped), c.expected) << c.name;
}

TEST(XlsxText, CutToUtf16Units)
{
    const std::string emoji = "\xF0\x9F\x98\x80";  // two code units
    struct Case {
        const char* name;
        std::string text;
        std::size_t units;
        std::string expected;
        bool cut;
    };
    // The limit counts UTF-16 units, neither bytes nor characters. With a limit of 3, "ab" takes 2
    // units and the emoji would end at 4, so the cut falls before it and leaves 2 units, not half
    // a pair. Four Cyrillic letters take 8 bytes but 4 units and pass uncut.
    const Case cases[] = {
        {"short enough", "abc", 3, "abc", false},
        {"ASCII", "abcdef", 4, "abcd", true},
        {"Cyrillic counts one unit a letter", "жжжж", 3, "жжж", true},
        {"four letters in eight bytes fit four units", "жжжж", 4, "жжжж", false},
        {"a pair never split", "ab" + emoji, 3, "ab", true},
        {"a pair that fits", "ab" + emoji + "c", 4, "ab" + emoji, true},
    };
    for (const auto& c : cases) {
        // A copy, because cutToUnits shortens its argument in place and the table is const. The
        // returned flag says whether anything was cut off.
        std::string text = c.text;
        EXPECT_EQ(cutToUnits(text, c.units), c.cut) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A profile field cut from a page without its closing marker can run to
// megabytes; the export goes on with what fits and says where it cut.
TEST(XlsxSave, TooLongTextsAreCutAndTold)
{
    testing::TempDir dir;
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setName("Итоговая таблица");
    s.cell(5, 3).setValue(std::string(2'000'000, 'x'));
    s.cell(6, 3).setValue("short");
    s.cell(7, 11).setFormula("=HYPERLINK(\"" + std::string(9000, '7') + "\",\"Написать комментарий\")",
                             "Написать комментарий");
    // A formula of the same shape within the limit, which must not appear among the notes.
    s.cell(8, 11).setFormula("=HYPERLINK(\"" + std::string(100, '7') + "\",\"link\")", "link");

    FileError error;
    std::vector<std::string> notes;
    const auto target = dir.path() / "book.xlsx";
    // Shortened texts do not make the save fail: it returns true and reports them through the
    // notes, not through the error.
    ASSERT_TRUE(saveXlsx(wb, target, &error, &notes)) << error.message;
    EXPECT_EQ(testing::readFile(target).substr(0, 2), "PK");
    // The notes name cells the way a spreadsheet does: row 5, column 3 is C5, and row 7, column 11
    // is K7. A text is cut to its limit, but a formula is not: cut short it would no longer parse,
    // so its stored result is written instead.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "Текст в ячейке C5 листа \"Итоговая таблица\" обрезан до 32767 знаков",
                         "Формула в ячейке K7 листа \"Итоговая таблица\" длиннее 8192 знаков: записан только её текст",
                     }));
}

bool hasLatinLetter(const std::string& text)
{
    // The bytes of Cyrillic letters in UTF-8 all lie above the ASCII range, so they match neither
    // interval, whether char is signed or not.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The library's own complaints are English and go to the terminal; the
// user gets one Russian message that names the file.
TEST(XlsxSave, FailuresAreToldInRussianAndNothingReachesTheTerminal)
{
    testing::TempDir dir;
    Workbook wb;
    wb.sheet(1).cell(1, 1).setValue("new");
    // An ordinary file, used below as if it were a folder.
    const auto file = dir.write("plain", "x");
    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    const Case cases[] = {
        {"missing folder", dir.path() / "missing" / "book.xlsx"},
        {"a file for a folder", file / "book.xlsx"},
        {"a folder for a file", dir.path()},
    };
    for (const auto& c : cases) {
        FileError error;
        ::testing::internal::CaptureStderr();
        const bool saved = saveXlsx(wb, c.target, &error);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        const std::string named = pathText(c.target);
        // Searching backwards from position 0 can match at the very start alone, so this asks
        // whether the message begins with these words.
        ASSERT_EQ(error.message.rfind("Не удалось сохранить файл " + named + ": ", 0), 0u) << error.message;
        // The words around the paths.
        std::string words = error.message;
        // The full path goes first. If the parent folder were erased before it, the full path
        // would no longer be found and its file name would be left over as Latin letters.
        for (const std::string& path : {named, pathText(c.target.parent_path())})
            for (std::size_t at; (at = words.find(path)) != std::string::npos;)
                words.erase(at, path.size());
        EXPECT_FALSE(hasLatinLetter(words)) << c.name << ": " << error.message;
    }
}

// A zip archive of stored parts, as the package check reads them.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& parts)
{
    // Zip numbers are stored with the low byte first. Writing them byte by byte gives the same
    // archive on any machine.
    auto put16 = [](std::string& out, std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    // The parts, each behind its own header, collect in body, and the records of the central
    // directory in a second string, since the directory has to follow all the parts.
    std::string body, directory;
    for (const auto& [name, content] : parts) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        // Taken before anything of this part is appended, so it points at the part's own header,
        // where its directory record must lead.
        const auto offset = static_cast<std::uint32_t>(body.size());
        put32(body, 0x04034b50);
        // The version needed, the flags, the method, the time and the date. Method 0 means stored,
        // so the content goes in unchanged and both sizes below are equal.
        for (std::uint32_t v : {20u, 0u, 0u, 0u, 0u})
            put16(body, v);
        put32(body, crc);
        put32(body, static_cast<std::uint32_t>(content.size()));
        put32(body, static_cast<std::uint32_t>(content.size()));
        put16(body, static_cast<std::uint32_t>(name.size()));
        put16(body, 0);
        body += name + content;
        put32(directory, 0x02014b50);
        for (std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0u})
            put16(directory, v);
        put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(content.size()));
        put32(directory, static_cast<std::uint32_t>(content.size()));
        put16(directory, static_cast<std::uint32_t>(name.size()));
        // Lengths of the extra field and the comment, the disk number and the internal attributes.
        // The external attributes and the offset follow as 32-bit numbers.
        for (std::uint32_t v : {0u, 0u, 0u, 0u})
            put16(directory, v);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    std::string zip = body + directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<std::uint32_t>(parts.size()));
    put16(zip, static_cast<std::uint32_t>(parts.size()));
    put32(zip, static_cast<std::uint32_t>(directory.size()));
    // The directory starts right where the parts end, so the size of body is its offset. With no
    // parts the archive consists of this end record alone.
    put32(zip, static_cast<std::uint32_t>(body.size()));
    put16(zip, 0);
    return zip;
}

// A part cut short by a failed scratch write still packs into an archive
// whose checksums agree; only reading the part shows it.
TEST(PackageCheck, OnlyAWholePackagePasses)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string sheet =
        declaration + "<worksheet xmlns=\"x\"><sheetData><row r=\"1\"/></sheetData></worksheet>\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* told;  // empty for a whole package
    };
    // The image content has a zero byte in the middle, so its length is given; from the bare
    // literal the string would end before it. The image is no XML, and a whole package must pass
    // without a closing tag in it.
    const std::string good = storedZip({{"[Content_Types].xml", declaration + "<Types/>"},
                                        {"xl/worksheets/sheet1.xml", sheet},
                                        {"xl/media/image1.png", std::string("\x89PNG\0\1", 6)}});
    std::string badChecksum = good;
    // The parts are stored uncompressed, so the text can be found in the archive and changed
    // there. The length stays the same and the recorded checksum is still that of the old content,
    // so the checksum is what gives it away.
    badChecksum[good.find("<row")] = '[';
    // The sheet is 125 bytes long, so 120 bytes end inside its closing worksheet tag. Its checksum
    // is computed from the shortened text and therefore agrees. In the Properties case the part
    // does end with a closing tag, but with that of an inner element. Half an archive has lost the
    // end record, which stands last.
    const Case cases[] = {
        {"whole", good, ""},
        {"a comment and a root closed on itself", storedZip({{"a.rels", "<!-- x --><Relationships/> \r\n"}}), ""},
        {"a sheet cut short", storedZip({{"xl/worksheets/sheet2.xml", sheet.substr(0, 120)}}),
         "часть записана не целиком: лист 2"},
        {"an empty part", storedZip({{"xl/sharedStrings.xml", ""}}), "часть записана не целиком: таблица текстов"},
        {"another root's closing tag", storedZip({{"docProps/app.xml", "<Properties><x></x>"}}),
         "часть записана не целиком: служебная часть"},
        {"a changed byte", badChecksum, "часть не сходится с контрольной суммой: лист 1"},
        {"the archive cut", good.substr(0, good.size() / 2), "нет оглавления архива"},
        {"nothing", "", "книга пуста или обрезана"},
        {"no parts", storedZip({}), "в архиве нет частей"},
    };
    for (const auto& c : cases) {
        // An empty result means the package is whole. Otherwise the reason comes back in brackets
        // inside a fixed sentence, which the table leaves out.
        const std::string told = checkPackage(c.bytes);
        if (*c.told == '\0')
            EXPECT_EQ(told, "") << c.name;
        else
            EXPECT_EQ(told, std::string("собранная книга повреждена (") + c.told + ")") << c.name;
    }
}

TEST(PackageCheck, ASavedWorkbookIsWhole)
{
    testing::TempDir dir;
    Workbook wb;
    // Two sheets, so the package has more than one sheet part. The new one stands in front and
    // gets the rows; the other stays empty and has to pass as well.
    wb.addSheet();
    for (int r = 1; r <= 200; ++r)
        wb.sheet(1).cell(r, 1).setValue("строка " + std::to_string(r));
    FileError error;
    const auto target = dir.path() / "book.xlsx";
    ASSERT_TRUE(saveXlsx(wb, target, &error)) << error.message;
    EXPECT_EQ(checkPackage(testing::readFile(target)), "");
}

}  // namespace
}  // namespace tabulon::book
