/*
 * Checks the workbook that writeSurvivalWorkbook lays out from the state and input of a finished
 * run. Each test writes into a new Written and reads values, styles and merges back from the
 * sheets of its frame. Most start from survivalState, whose grid order differs from the sorted
 * order, so a row that loses its formats or links in the sort shows up. Sheet rows and columns
 * count from 1, row first; grid cells count from 0, column first. On the first sheet the players
 * begin at row 4, under two header rows.
 */
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulon {
namespace {

using book::Edge;
using book::Rect;
using book::Value;
using exporting::ExportFrame;
using testing::gridOf;
using testing::RecordingHost;

// Five leading columns, three per race and four totals: 18 columns for three races, 15 for two.
// Each player row in a test grid must have the same width, or its totals fall under the wrong
// headers.
std::vector<std::string> raceHeaders(int races)
{
    std::vector<std::string> h{"Место", "Рекорд", "Ник", "ID", "Ранг"};
    for (int r = 0; r < races; ++r)
        h.insert(h.end(), {"ск", "ош", "%ош"});
    h.insert(h.end(), {"заездов", "ошибок", "cр.ск", "зачетная ск"});
    return h;
}

// In grid order; B drove races 1 and 3 and holds the record of race 3; C has
// no known rank.
RunState survivalState()
{
    // Made to tell the sort keys apart: C, D and A drove three races with 0, 3 and 6 errors, while
    // B has just 1 error and the highest speed but only two races, and so must come last.
    RunState state;
    state.results = gridOf({
        raceHeaders(3),
        {"1", " ", "A", "1", "Маньяк", "500", "1", "0,2", "510", "2", "0,4", "520", "3", "0,6", "03", "6", "510",
         "510"},
        {"2", "3|", "B", "2", "Профи", "600", "0", "0", " ", " ", " ", "700", "1", "0,1", "02", "1", "650", "650"},
        {"3", " ", "C,x", "3", "Гость", "400", "0", "0", "410", "0", "0", "420", "0", "0", "03", "0", "410", "410"},
        {"4", " ", "D", "4", "Новичок", "450", "1", "0,2", "460", "1", "0,2", "470", "1", "0,2", "03", "3", "460,5",
         "460,5"},
    });
    // The second nick begins with an equals sign to show that it is not taken for a formula.
    state.removed = {"X", "=Y"};
    return state;
}

// The race count is what the user typed, and may differ from the number of races in the grid.
RunInput survivalInput(const char* races = "3")
{
    RunInput input;
    input.site = "https://race.example";
    input.counts["races"] = races;
    return input;
}

// The frame is built on the host, and members are initialised in declaration order, so host must
// stay first.
struct Written {
    RecordingHost host;
    ExportFrame frame{host};
};

// Returns the shown texts row by row, left to right, so one list can cover several rows.
std::vector<std::string> cells(const book::Sheet& s, int row1, int col1, int row2, int col2)
{
    return testing::shownRange(s, row1, col1, row2, col2);
}

bool merged(const book::Sheet& s, Rect rect)
{
    return testing::hasMerge(s, rect);
}

TEST(SurvivalWorkbook, HeadersOnBlack)
{
    Written w;
    writeSurvivalWorkbook(w.frame, survivalState(), survivalInput());
    const book::Sheet& s = w.frame.sheet(1);
    EXPECT_EQ(s.name(), "Гонки на выживание");
    EXPECT_EQ(w.frame.sheet(2).name(), "Подробная таблица");
    EXPECT_EQ(w.frame.sheet(3).name(), "Лист3");

    // Merged cells have their text in the first cell and read as empty in the rest.
    EXPECT_EQ(cells(s, 2, 3, 2, 17),
              (std::vector<std::string>{"НИК", "1 заезд", "", "2 заезд", "", "3 заезд", "", "ИТОГИ", "", "",
                                        "Зачетная скорость", "", "", "", "не попавшие"}));
    EXPECT_EQ(cells(s, 3, 4, 3, 16), (std::vector<std::string>{"ск", "ош", "ск", "ош", "ск", "ош", "заездов", "ошибок",
                                                               "ср.ск", "", "", "ССЫЛКИ", "КОД ДЛЯ ФОРУМА"}));
    // A race takes two columns here, not three as in the grid, since the error percentage is left
    // out. Race r starts at column 2 + 2r, so race 3 is at 8 and the totals follow at 10.
    for (const Rect& m : {Rect{2, 3, 3, 3}, Rect{2, 4, 2, 5}, Rect{2, 8, 2, 9}, Rect{2, 10, 2, 12}, Rect{2, 13, 3, 13},
                          Rect{2, 17, 2, 21}})
        EXPECT_TRUE(merged(s, m)) << m.row1 << "," << m.col1;

    // Only the first pair names its type; the element type of the list is deduced from it.
    for (const auto& [r, c] : {std::pair{2, 3}, {2, 4}, {3, 4}, {3, 10}, {2, 13}, {2, 17}}) {
        const book::Style& h = s.style(r, c);
        EXPECT_EQ(h.fillIndex, 1) << r << "," << c;
        EXPECT_EQ(h.fontRgb, 0xFFFFFFu) << r << "," << c;
        EXPECT_TRUE(h.bold) << r << "," << c;
        EXPECT_EQ(h.horizontal, book::horizontalFromCode(3)) << r << "," << c;
    }
    EXPECT_EQ(s.style(3, 4).edge(Edge::Top).weight, book::weightFromCode(3));  // "ск" and "ош" only
    EXPECT_FALSE(s.style(3, 10).edge(Edge::Top).weight);
    EXPECT_TRUE(s.style(2, 13).wrap);
    EXPECT_EQ(s.style(3, 2).fillIndex, 1);
    EXPECT_EQ(s.style(3, 15).vertical, book::verticalFromCode(2));
    EXPECT_FALSE(s.style(3, 15).fillIndex);

    const std::map<int, double> widths{{1, 2}, {2, 3},  {3, 18}, {4, 4},  {5, 4},  {6, 4},  {7, 4},   {8, 4},
                                       {9, 4}, {10, 7}, {11, 7}, {12, 7}, {13, 8}, {14, 2}, {15, 21}, {16, 120}};
    // The whole map is compared, so a width set on any further column fails as well.
    EXPECT_EQ(s.columnWidths(), widths);
}

// Expected order is C, D, A, B: more races first, then fewer errors. The place, link, code and
// formats are checked on the moved rows.
TEST(SurvivalWorkbook, SortedByRacesErrorsSpeed)
{
    Written w;
    writeSurvivalWorkbook(w.frame, survivalState(), survivalInput());
    const book::Sheet& s = w.frame.sheet(1);
    // Three races before two; among equals fewer errors first.
    EXPECT_EQ(cells(s, 4, 3, 7, 3), (std::vector<std::string>{"C.x", "D", "A", "B"}));
    // Places run from 1 to 4 in sorted order, whatever place the grid gave.
    EXPECT_EQ(cells(s, 4, 2, 7, 2), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Grid texts arrive as numbers: "03" shows as 3 and "460,5" as 460.5.
    EXPECT_EQ(cells(s, 4, 10, 7, 12),
              (std::vector<std::string>{"3", "0", "410", "3", "3", "460.5", "3", "6", "510", "2", "1", "650"}));
    // B's row moved with its blanks, its red record of race 3, its link and code.
    EXPECT_EQ(cells(s, 7, 6, 7, 7), (std::vector<std::string>{" ", " "}));
    // Race 3 has its speed in column 8. Its errors in column 9 and the speed of race 1 in column 4
    // must stay uncoloured.
    EXPECT_EQ(s.style(7, 8).fontRgb, 0xFF0000u);
    EXPECT_FALSE(s.style(7, 9).fontRgb);
    EXPECT_FALSE(s.style(7, 4).fontRgb);
    EXPECT_NE(s.value(7, 15).formula().find("/profile/2/"), std::string::npos);
    EXPECT_NE(s.value(7, 16).text.find("gametype=noerror"), std::string::npos);
    EXPECT_EQ(s.style(7, 3).fillIndex, 36);
    // C: no rank fill, no forum code.
    EXPECT_FALSE(s.style(4, 3).fillIndex);
    EXPECT_EQ(s.value(4, 16).kind, Value::Kind::Blank);
    EXPECT_TRUE(s.value(4, 15).isFormula());
}

TEST(SurvivalWorkbook, CellFormats)
{
    Written w;
    writeSurvivalWorkbook(w.frame, survivalState(), survivalInput());
    const book::Sheet& s = w.frame.sheet(1);
    // Places white on black; a black cell under every column of the table.
    EXPECT_EQ(s.style(5, 2).fillIndex, 1);
    EXPECT_EQ(s.style(5, 2).fontRgb, 0xFFFFFFu);
    // Four players fill rows 4 to 7, so row 8 is the first one below the table.
    for (int c = 2; c <= 13; ++c)
        EXPECT_EQ(s.style(8, c).fillIndex, 1) << c;
    EXPECT_FALSE(s.style(8, 14).fillIndex);
    // Dashed bottoms, medium dashed on the grid's last row, which the sort
    // moved up with its formats (D, now second).
    EXPECT_EQ(s.style(7, 3).edge(Edge::Bottom), (book::BorderLine{book::LineStyle::Dashed, std::nullopt}));
    EXPECT_EQ(s.style(5, 3).edge(Edge::Bottom), (book::BorderLine{book::LineStyle::Dashed, book::Weight::Medium}));
    // The lines enclose a race's pair of columns: left of the speed, right of the errors.
    EXPECT_EQ(s.style(5, 4).edge(Edge::Left).weight, book::weightFromCode(2));
    EXPECT_EQ(s.style(5, 5).edge(Edge::Right).weight, book::weightFromCode(2));
    EXPECT_EQ(s.style(5, 10).edge(Edge::Right).weight, book::weightFromCode(2));
    EXPECT_EQ(s.style(5, 12).edge(Edge::Right).weight, book::weightFromCode(3));
    // Totals fills and formats; the credited speed white on black.
    EXPECT_EQ(s.style(5, 10).fillIndex, 35);
    EXPECT_EQ(s.style(5, 11).fillIndex, 34);
    EXPECT_EQ(s.style(5, 12).fillIndex, 40);
    EXPECT_EQ(s.style(5, 12).numberFormat, "0.00");
    EXPECT_EQ(s.style(5, 13).numberFormat, "0.00");
    EXPECT_EQ(s.style(5, 13).fillIndex, 1);
    EXPECT_EQ(s.style(5, 13).fontRgb, 0xFFFFFFu);
    EXPECT_EQ(s.style(5, 3).fontName, "Calibri");
    EXPECT_FALSE(s.style(5, 3).fontSize);
    // The players left out, one merged black line each, as texts.
    EXPECT_TRUE(merged(s, Rect{3, 17, 3, 21}));
    EXPECT_TRUE(merged(s, Rect{4, 17, 4, 21}));
    EXPECT_EQ(s.value(4, 17).text, "=Y");
    EXPECT_FALSE(s.value(4, 17).isFormula());
    // Column 21 is the last of the merged range: the fill covers the whole range, not just its
    // first cell.
    EXPECT_EQ(s.style(3, 21).fillIndex, 1);
    EXPECT_TRUE(s.style(3, 17).bold);
    EXPECT_EQ(s.style(3, 17).horizontal, book::horizontalFromCode(2));
}

// This sheet keeps the grid's order and all its columns: grid row r lands on sheet row r + 1, so C
// is still third, on row 4.
TEST(SurvivalWorkbook, DetailSheetIsTheGridWithPoints)
{
    Written w;
    writeSurvivalWorkbook(w.frame, survivalState(), survivalInput());
    const book::Sheet& s = w.frame.sheet(2);
    EXPECT_EQ(cells(s, 1, 1, 1, 3), (std::vector<std::string>{"Место", "Рекорд", "Ник"}));
    EXPECT_EQ(cells(s, 4, 1, 4, 3), (std::vector<std::string>{"3", " ", "C.x"}));
    // Column 17 is the average speed, after 5 leading and 9 race columns and two totals. The
    // decimal comma has become a point and the cell holds a real number.
    EXPECT_EQ(s.value(5, 17).number, 460.5);
    EXPECT_TRUE(s.style(5, 17).isDefault());
    EXPECT_TRUE(s.merges().empty());
}

TEST(SurvivalWorkbook, MissingRaceFileKeepsTheKeysOnTheTotals)
{
    // Two race files were read while three were typed: the sort still uses
    // the totals, not the columns three races would give.
    RunState state;
    state.results = gridOf({
        raceHeaders(2),
        {"1", " ", "A", "1", "Маньяк", "500", "1", "0", "510", "2", "0", "02", "3", "505", "505"},
        {"2", " ", "B", "2", "Маньяк", "600", "0", "0", " ", " ", " ", "01", "0", "600", "600"},
        {"3", " ", "C", "3", "Маньяк", "400", "0", "0", "410", "0", "0", "02", "0", "405", "405"},
    });
    Written w;
    // Three races typed against two in the grid.
    writeSurvivalWorkbook(w.frame, state, survivalInput("3"));
    const book::Sheet& s = w.frame.sheet(1);
    // C and A both drove two races, and C has 0 errors against 3; B drove one.
    EXPECT_EQ(cells(s, 4, 3, 6, 3), (std::vector<std::string>{"C", "A", "B"}));
    // Two races end at column 7, so the totals start at 8; with three they would start at 10.
    EXPECT_EQ(s.value(3, 8).text, "заездов");
}

TEST(SurvivalWorkbook, EmptyListStillHasItsHeader)
{
    RunState state = survivalState();
    // No player is left out, so only the list's header may remain.
    state.removed.clear();
    // Just two header cells with no author below them, which is enough for the author block to be
    // written.
    state.authors.grid.setCell(0, 0, "Автор страницы");
    state.authors.grid.setCell(1, 0, "Текст");
    Written w;
    writeSurvivalWorkbook(w.frame, state, survivalInput());
    const book::Sheet& s = w.frame.sheet(1);
    EXPECT_EQ(s.value(2, 17).text, "не попавшие");
    EXPECT_EQ(s.value(3, 17).kind, Value::Kind::Blank);
    // Author header at 5 grid rows + 5, titles over columns 4 to 9.
    EXPECT_EQ(s.value(10, 2).text, "Автор");
    EXPECT_TRUE(merged(s, Rect{11, 4, 11, 9}));
    EXPECT_EQ(s.style(11, 9).edge(Edge::Right).weight, book::weightFromCode(3));
}

}  // namespace
}  // namespace tabulon
