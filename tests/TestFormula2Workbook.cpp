/*
 * Checks the workbook that writeFormula2Workbook produces: a styled summary on sheet 1 and a plain
 * copy of the standings grid on sheet 2. The helpers turn a list of headers and players into a
 * Grid, wrap it in a RunState, and write it through a frame over a recording host; the tests then
 * read values, styles, merges and column widths back from the sheets. Grid cells are addressed
 * column first and from zero, sheet cells row first and from one, so a player at grid row r stands
 * on detail row r + 1 and summary row r + 3. The last test compares formula2ForumCode with the
 * forum code column of the same run.
 */
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace tabulon;
using book::Edge;
using book::Value;

namespace {

// The forum code expectations below spell this host out in full, so changing it here means
// changing those strings too.
const char* const kSite = "https://race.example";

// One player of the final standings grid.
struct Player {
    // The kThree and kSolo initialisers are positional, so the order of these fields matters.
    // Speed comes before total here, while the summary shows the total's points first.
    std::string place, rank, id, nick;
    std::string normalPoints, normalSpeed, noErrorPoints, noErrorSpeed, speed, total;
    std::string mileage;
};

// Picks a player's cell by header text rather than by position, so a test can drop or append
// headers and the grid still gets matching data. The strings must match those in standardHeaders
// exactly; a misspelt one would fall through to the filler value at the end.
std::string field(const Player& p, const std::string& header)
{
    // The place column is the one with an empty header.
    if (header.empty())
        return p.place;
    // These two cells hold a single space, not an empty string.
    if (header == "МЕСТО" || header == "Рекорд")
        return " ";
    if (header == "Ранг")
        return p.rank;
    if (header == "ID")
        return p.id;
    if (header == "Ник")
        return p.nick;
    if (header == "обычный очки")
        return p.normalPoints;
    if (header == "обычный ср.ск")
        return p.normalSpeed;
    if (header == "безошибочный очки")
        return p.noErrorPoints;
    if (header == "безошибочный ср.ск")
        return p.noErrorSpeed;
    if (header == "ср.ск")
        return p.speed;
    if (header == "Итог очки")
        return p.total;
    if (header == "Пробег обычного")
        return p.mileage;
    return "7";  // race cells and race counts, which the summary never shows
}

// The headers of a run with one race and all options on.
std::vector<std::string> standardHeaders(bool mileage = false)
{
    // The order fixes the detail sheet's columns: index i lands in column i + 1, so "обычный очки"
    // at index 10 is column 11 and "Итог очки" at index 16 is column 17.
    std::vector<std::string> headers{"",
                                     "МЕСТО",
                                     "Рекорд",
                                     "Ранг",
                                     "ID",
                                     "Ник",
                                     "Позиция",
                                     "ск",
                                     "очки",
                                     "заезды обычного",
                                     "обычный очки",
                                     "обычный ср.ск",
                                     "заезды безошибочного",
                                     "безошибочный очки",
                                     "безошибочный ср.ск",
                                     "ср.ск",
                                     "Итог очки"};
    // Appended last so that no other column shifts; it becomes detail column 18.
    if (mileage)
        headers.push_back("Пробег обычного");
    return headers;
}

Grid standings(const std::vector<std::string>& headers, const std::vector<Player>& players)
{
    // Columns come first in the constructor, and the extra row is the header row 0. Three players
    // give four rows.
    Grid grid(static_cast<int>(headers.size()), static_cast<int>(players.size()) + 1);
    for (int c = 0; c < grid.colCount(); ++c) {
        grid.setCell(c, 0, headers[c]);
        // Grid row r holds player r - 1, because row 0 is taken by the headers.
        for (int r = 1; r < grid.rowCount(); ++r)
            grid.setCell(c, r, field(players[r - 1], headers[c]));
    }
    return grid;
}

// Each player covers a different conversion. The first has a known rank, a zero-padded total and a
// mileage. The second has no rank, a comma in the nick and a decimal comma in "754,5". The third
// has a nick that starts like a formula and single spaces in place of the normal race values.
const std::vector<Player> kThree{
    {"1", "Экстракибер", "895143", "Zebra", "180", "997", "120", "1004", "1000", "0300", "5120"},
    {"2", "", "878766", "max,min", "144", "725", "102", "754,5", "737", "0246", "4100"},
    {"3", "Маньяк", "1474321", "=Stalker=", " ", " ", "80", "609", "618", "0080", ""},
};

const Player kSolo{"1", "Профи", "47980", "solo", "60", "500", "60", "510", "505", "0120", ""};

// Takes the grid by value and moves it in, so a test that still needs its grid passes a copy.
// Authors are added in the order given, which the author block test relies on.
RunState state(Grid grid, const std::vector<std::pair<std::string, std::string>>& authors = {})
{
    RunState s;
    s.results = std::move(grid);
    for (const auto& [author, title] : authors)
        s.authors.add(author, title);
    return s;
}

// A layout written into a frame over a recording host.
struct Written {
    // The namespace is written out because plain "testing" would be ambiguous with GoogleTest's
    // own. The host must stay declared before the frame: members are initialised in declaration
    // order, and the frame is constructed from it.
    tabulon::testing::RecordingHost host;
    exporting::ExportFrame frame{host};

    // The layout runs to its end inside the constructor, so tests can pass a temporary RunState
    // and afterwards read the sheets from the frame.
    explicit Written(const RunState& s)
    {
        RunInput input;
        input.site = kSite;
        writeFormula2Workbook(frame, s, input);
    }
    book::Sheet& summary() { return frame.sheet(1); }
    book::Sheet& detail() { return frame.sheet(2); }
};

// Checks the kind as well as the number, so digits left as text fail. The failure message shows
// the cell's text.
void expectNumber(const book::Sheet& sheet, int r, int c, double number)
{
    const Value& v = sheet.value(r, c);
    EXPECT_EQ(v.kind, Value::Kind::Number) << "(" << r << "," << c << ") holds \"" << v.text << "\"";
    EXPECT_DOUBLE_EQ(v.number, number) << "(" << r << "," << c << ")";
}

// The kind is checked too, so a text that was turned into a number or a formula fails even if it
// looks the same.
void expectText(const book::Sheet& sheet, int r, int c, const std::string& text)
{
    const Value& v = sheet.value(r, c);
    EXPECT_EQ(v.kind, Value::Kind::Text) << "(" << r << "," << c << ")";
    EXPECT_EQ(v.text, text) << "(" << r << "," << c << ")";
}

// Looks for the exact rectangle; a larger merge that merely covers it does not count.
bool merged(const book::Sheet& sheet, book::Rect rect)
{
    return std::ranges::find(sheet.merges(), rect) != sheet.merges().end();
}

// Rows 2 and 3 hold the captions, so player i of the list stands on row 4 + i and three players
// end on row 6. Row 7 is the black closing row.
TEST(Formula2Workbook, ThreePlayersFillRowsFourToSixUnderTheGroupCaptions)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();
    EXPECT_EQ(sheet.name(), "Итоговая таблица");
    EXPECT_EQ(out.detail().name(), "Подробная таблица");
    // The third sheet still has its plain numbered name, which shows that the layout renames the
    // first two and not this one.
    EXPECT_EQ(out.frame.sheet(3).name(), "Лист3");

    expectText(sheet, 2, 3, "НИК");
    expectText(sheet, 2, 4, "Обычный");
    expectText(sheet, 2, 6, "Безошибочный");
    expectText(sheet, 2, 8, "ИТОГ");
    // Rectangles read as first row, first column, last row, last column: the nick spans two rows,
    // and each group caption spans two columns.
    for (const book::Rect& area :
         {book::Rect{2, 3, 3, 3}, book::Rect{2, 4, 2, 5}, book::Rect{2, 6, 2, 7}, book::Rect{2, 8, 2, 9}})
        EXPECT_TRUE(merged(sheet, area)) << area.row1 << "," << area.col1;
    const char* const captions[] = {"очки", "ср.ск", "очки", "ср.ск", "очки", "ср.ск"};
    for (int c = 4; c <= 9; ++c)
        expectText(sheet, 3, c, captions[c - 4]);
    expectText(sheet, 3, 11, "ССЫЛКИ");
    expectText(sheet, 3, 12, "КОД ДЛЯ ФОРУМА");

    // Row by row: place, nick, then the six group values in sheet order.
    expectNumber(sheet, 4, 2, 1);
    expectText(sheet, 4, 3, "Zebra");
    // The grid has the overall speed before the total, but the sheet shows points first: "0300"
    // comes out as 300 in column 8, and "1000" follows in column 9.
    const double first[] = {180, 997, 120, 1004, 300, 1000};
    for (int c = 4; c <= 9; ++c)
        expectNumber(sheet, 4, c, first[c - 4]);
    expectNumber(sheet, 5, 2, 2);
    // The comma in "max,min" becomes a point here, by the same replacement that lets "754,5" be
    // read as 754.5 below.
    expectText(sheet, 5, 3, "max.min");
    expectNumber(sheet, 5, 7, 754.5);
    expectNumber(sheet, 6, 2, 3);
    // A nick with a leading equals sign has to stay text and not become a formula.
    expectText(sheet, 6, 3, "=Stalker=");
    // A single space stays text, not a number or a blank cell, while "0080" in the same row
    // becomes 80.
    expectText(sheet, 6, 4, " ");
    expectNumber(sheet, 6, 8, 80);

    // Nothing is written past the last player but the black row.
    for (int c = 2; c <= 12; ++c)
        EXPECT_EQ(sheet.value(7, c).kind, Value::Kind::Blank) << c;
}

TEST(Formula2Workbook, FillsMarkTheGroupsAndABlackFrameRunsRoundThem)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();

    struct Column {
        int col;
        std::optional<int> valueFill;
    };
    // The normal and error-free groups use one fill for both of their columns, but the totals do
    // not: points in column 8 have 38 and speed in column 9 has 7. Columns 2 and 10 carry the
    // frame's index 1 down both sides.
    const Column columns[] = {{2, 1}, {4, 8}, {5, 8}, {6, 34}, {7, 34}, {8, 38}, {9, 7}, {10, 1}};
    for (const auto& [col, valueFill] : columns)
        for (int r = 4; r <= 6; ++r)
            EXPECT_EQ(sheet.style(r, col).fillIndex, valueFill) << "row " << r << " col " << col;
    // The nick is filled by rank, and not at all for an unknown one.
    EXPECT_EQ(sheet.style(4, 3).fillIndex, 47);
    // The second player's rank is empty, so the nick cell has no fill at all rather than a default
    // one.
    EXPECT_EQ(sheet.style(5, 3).fillIndex, std::nullopt);
    EXPECT_EQ(sheet.style(6, 3).fillIndex, 38);

    // The frame closes on row 7, directly under the last player, and row 8 must be untouched.
    for (int c = 2; c <= 10; ++c) {
        EXPECT_EQ(sheet.style(2, c).fillIndex, 1) << "row 2 col " << c;
        EXPECT_EQ(sheet.style(3, c).fillIndex, 1) << "row 3 col " << c;
        EXPECT_EQ(sheet.style(7, c).fillIndex, 1) << "row 7 col " << c;
        EXPECT_EQ(sheet.style(8, c).fillIndex, std::nullopt) << "row 8 col " << c;
    }
    // The margin column and the link and forum code columns lie outside the frame, so they stay
    // unfilled even on the caption rows.
    for (int c : {1, 11, 12})
        for (int r = 1; r <= 8; ++r)
            EXPECT_EQ(sheet.style(r, c).fillIndex, std::nullopt) << "row " << r << " col " << c;
}

TEST(Formula2Workbook, CellLooksOfEachColumn)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();

    const auto& corner = sheet.style(2, 2);
    EXPECT_TRUE(corner.bold);
    EXPECT_EQ(corner.horizontal, book::HAlign::Center);
    EXPECT_EQ(corner.vertical, book::VAlign::Middle);

    // The nick caption is merged over rows 2 and 3, and the covered cell has to carry the same
    // font as the one that shows the text.
    for (int r = 2; r <= 3; ++r) {
        const auto& nickCaption = sheet.style(r, 3);
        EXPECT_TRUE(nickCaption.bold);
        EXPECT_EQ(nickCaption.fontRgb, 0xFFFFFFu);
    }
    for (int c : {4, 8}) {
        const auto& caption = sheet.style(2, c);
        EXPECT_TRUE(caption.bold);
        EXPECT_EQ(caption.fontRgb, 0xFFFFFFu);
        EXPECT_EQ(caption.horizontal, book::HAlign::Center);
        const auto& sub = sheet.style(3, c);
        EXPECT_TRUE(sub.bold);
        EXPECT_EQ(sub.fontRgb, 0xFFFFFFu);
        EXPECT_EQ(sub.edge(Edge::Top).weight, book::Weight::Medium);
        EXPECT_EQ(sub.edge(Edge::Left).lineStyle, book::LineStyle::Continuous);
    }

    for (int r = 4; r <= 6; ++r) {
        // Row 6 is the last of three players. It alone gets a medium bottom edge; on the rows
        // above, the weight stays unset.
        const bool last = r == 6;
        const auto& place = sheet.style(r, 2);
        EXPECT_EQ(place.fontRgb, 0xFFFFFFu);
        EXPECT_EQ(place.fontName, "Calibri");
        EXPECT_EQ(place.horizontal, book::HAlign::Center);
        EXPECT_EQ(place.edge(Edge::Left).lineStyle, book::LineStyle::Continuous);
        EXPECT_EQ(place.edge(Edge::Bottom).weight, last ? std::optional(book::Weight::Medium) : std::nullopt);

        const auto& nick = sheet.style(r, 3);
        // The dashed line style holds on the last row as well, so the closing edge differs in
        // weight and not in style.
        EXPECT_EQ(nick.edge(Edge::Bottom).lineStyle, book::LineStyle::Dashed);
        EXPECT_EQ(nick.edge(Edge::Right).weight, book::Weight::Medium);
        EXPECT_EQ(nick.edge(Edge::Bottom).weight, last ? std::optional(book::Weight::Medium) : std::nullopt);
        EXPECT_FALSE(nick.bold);

        for (int c = 4; c <= 9; ++c) {
            const auto& value = sheet.style(r, c);
            EXPECT_EQ(value.horizontal, book::HAlign::Center) << r << "," << c;
            EXPECT_EQ(value.edge(Edge::Left).weight, book::Weight::Thin) << r << "," << c;
            EXPECT_EQ(value.edge(Edge::Bottom).lineStyle, book::LineStyle::Dashed) << r << "," << c;
            EXPECT_EQ(value.edge(Edge::Bottom).weight, last ? std::optional(book::Weight::Medium) : std::nullopt)
                << r << "," << c;
            // Only the series' average speed closes the groups on the right.
            EXPECT_EQ(value.edge(Edge::Right).weight, c == 9 ? std::optional(book::Weight::Medium) : std::nullopt)
                << r << "," << c;
        }
    }

    // Pairs of column and width. These positions hold for the full set of groups; when a group is
    // missing, the widths move along with their columns.
    const std::pair<int, double> widths[] = {{1, 2}, {2, 3}, {3, 18}, {4, 6},  {5, 6},   {6, 6},
                                             {7, 6}, {8, 6}, {9, 6},  {10, 2}, {11, 21}, {12, 120}};
    for (const auto& [col, width] : widths)
        EXPECT_EQ(sheet.columnWidths().at(col), width) << col;
    EXPECT_EQ(sheet.style(3, 11).vertical, book::VAlign::Middle);
    EXPECT_EQ(sheet.style(3, 12).vertical, book::VAlign::Middle);
}

// "НИК" stands over two rows: a bottom alignment would leave it under the
// captions beside it.
TEST(Formula2Workbook, HeaderCellsAreCentredBothWays)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();
    struct Header {
        int row, col;
        const char* text;
    };
    // Cells covered by a merge are listed with an empty text: they must hold nothing, yet be
    // aligned like the cell that shows the caption.
    const Header headers[] = {
        // The black corner over the places, and the nick's two rows.
        {2, 2, ""},
        {2, 3, "НИК"},
        {3, 3, ""},
        // The group captions over two columns each.
        {2, 4, "Обычный"},
        {2, 5, ""},
        {2, 6, "Безошибочный"},
        {2, 7, ""},
        {2, 8, "ИТОГ"},
        {2, 9, ""},
        // Their sub-headers.
        {3, 4, "очки"},
        {3, 5, "ср.ск"},
        {3, 6, "очки"},
        {3, 7, "ср.ск"},
        {3, 8, "очки"},
        {3, 9, "ср.ск"},
    };
    for (const auto& [row, col, text] : headers) {
        EXPECT_EQ(sheet.value(row, col).text, text) << row << "," << col;
        EXPECT_EQ(sheet.style(row, col).horizontal, book::HAlign::Center) << row << "," << col;
        EXPECT_EQ(sheet.style(row, col).vertical, book::VAlign::Middle) << row << "," << col;
    }
}

TEST(Formula2Workbook, LinksAndForumCodeUseTheGridTextsUnchanged)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();

    for (int r = 4; r <= 6; ++r) {
        const Value& link = sheet.value(r, 11);
        // Built from the id as it stands in the grid, so the row-to-player mapping r - 4 is tested
        // together with the link itself.
        EXPECT_EQ(link.formula(), exporting::commentLinkFormula(kSite, kThree[r - 4].id));
        EXPECT_EQ(link.text, "Написать комментарий");
    }
    // The colour differs between the first and the third player, whose ranks differ. The nick
    // appears in its grid form, so "=Stalker=" keeps its equals signs below.
    expectText(
        sheet, 4, 12,
        "[url=\"https://race.example/profile/895143/stats/\"][color=\"#061956\"][b][u]Zebra[/u][/b][/color][/url]");
    // No rank, no forum code; the link is written all the same.
    EXPECT_EQ(sheet.value(5, 12).kind, Value::Kind::Blank);
    expectText(sheet, 6, 12,
               "[url=\"https://race.example/profile/1474321/stats/\"][color=\"#BC0143\"][b][u]=Stalker=[/u][/b][/color]"
               "[/url]");
}

TEST(Formula2Workbook, ForumCodeKeepsTheCommaOfANick)
{
    std::vector<Player> players{kThree[1]};
    // The player has no rank in kThree and would get no forum code at all, so the copy is given
    // one.
    players[0].rank = "Таксист";
    Written out(state(standings(standardHeaders(), players)));
    auto& sheet = out.summary();
    // The same nick appears in two forms on one row: with a point in the nick cell, and with its
    // comma in the forum code.
    expectText(sheet, 4, 3, "max.min");
    EXPECT_NE(sheet.value(4, 12).text.find("[b][u]max,min[/u]"), std::string::npos) << sheet.value(4, 12).text;
}

TEST(Formula2Workbook, BlackBandBesideTheTotals)
{
    // For n players the band reaches down to row 4 + n, the black closing row: row 5 for one
    // player, 6 for two and 7 for three.
    struct Case {
        const char* name;
        std::vector<Player> players;
        std::vector<int> blackRows;  // rows 1..12 of the band column that are black
    };
    const Case cases[] = {
        // A single player leaves row 3 of the band open.
        {"one player", {kSolo}, {2, 4, 5}},
        {"two players", {kThree[0], kThree[1]}, {2, 3, 4, 5, 6}},
        {"three players", kThree, {2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        Written out(state(standings(standardHeaders(), c.players)));
        auto& sheet = out.summary();
        for (int r = 1; r <= 12; ++r) {
            // Each row from 1 to 12 is compared both ways, so a black cell too many fails just
            // like a missing one.
            const bool black = std::ranges::find(c.blackRows, r) != c.blackRows.end();
            EXPECT_EQ(sheet.style(r, 10).fillIndex, black ? std::optional(1) : std::nullopt) << c.name << ", row " << r;
        }
    }
}

TEST(Formula2Workbook, TotalSpeedCaptionIsClosedOnlyWithoutMileage)
{
    for (const bool mileage : {false, true}) {
        Written out(state(standings(standardHeaders(mileage), kThree)));
        auto& sheet = out.summary();
        // This concerns the caption cell on row 3. With a mileage column in the grid its right
        // edge has no weight, while the player rows below keep their medium edge in both cases.
        EXPECT_EQ(sheet.style(3, 9).edge(Edge::Right).weight,
                  mileage ? std::nullopt : std::optional(book::Weight::Medium))
            << "mileage " << mileage;
        for (int r = 4; r <= 6; ++r)
            EXPECT_EQ(sheet.style(r, 9).edge(Edge::Right).weight, book::Weight::Medium) << r;
        // The links stay where they were; the mileage shows on the second sheet only.
        EXPECT_EQ(sheet.value(4, 11).text, "Написать комментарий");
        // Looks for the first player's mileage across the summary row, going two columns past the
        // forum code in column 12.
        for (int c = 1; c <= 14; ++c)
            EXPECT_NE(sheet.value(4, c).text, "5120") << c;
        // The first player is grid row 1 and the mileage is header index 17, which gives detail
        // row 2, column 18.
        if (mileage)
            expectNumber(out.detail(), 2, 18, 5120);
    }
}

TEST(Formula2Workbook, AGroupMissingFromTheGridMovesTheLaterColumnsLeft)
{
    std::vector<std::string> headers = standardHeaders();
    // Only the points and speed headers go; the race count "заезды безошибочного" stays in the
    // grid and must not bring the group back by itself.
    std::erase(headers, "безошибочный очки");
    std::erase(headers, "безошибочный ср.ск");
    Written out(state(standings(headers, kThree)));
    auto& sheet = out.summary();

    expectText(sheet, 2, 4, "Обычный");
    // Two columns fewer means that everything after the normal group moves by two: the total from
    // 8 to 6, the black band from 10 to 8, the links from 11 to 9 and the forum code from 12 to
    // 10.
    expectText(sheet, 2, 6, "ИТОГ");
    EXPECT_TRUE(merged(sheet, {2, 6, 2, 7}));
    expectNumber(sheet, 4, 6, 300);
    expectNumber(sheet, 4, 7, 1000);
    EXPECT_EQ(sheet.style(4, 7).fillIndex, 7);
    EXPECT_EQ(sheet.style(4, 8).fillIndex, 1);
    EXPECT_EQ(sheet.columnWidths().at(8), 2);
    EXPECT_EQ(sheet.value(4, 9).text, "Написать комментарий");
    EXPECT_EQ(sheet.columnWidths().at(10), 120);
}

TEST(Formula2Workbook, AuthorBlockSitsFiveRowsBelowTheGridRowCount)
{
    Written out(
        state(standings(standardHeaders(), kThree), {{"Лев Толстой", "Война и мир"}, {"Jack London", "White Fang"}}));
    auto& sheet = out.summary();
    // Three players and the header make a grid of four rows, and 4 + 5 = 9. The authors follow
    // from row 10, one row each.
    expectText(sheet, 9, 2, "Автор");
    expectText(sheet, 9, 4, "Название");
    EXPECT_TRUE(merged(sheet, {9, 4, 9, 7}));
    // The authors keep the order in which they were added; sorted by their bytes, "Jack London"
    // would come first.
    expectText(sheet, 10, 2, "Лев Толстой");
    expectText(sheet, 11, 4, "White Fang");
    EXPECT_EQ(sheet.style(9, 7).edge(Edge::Right).weight, book::Weight::Medium);
    // Row 8 stays blank between the black row 7 and the author header.
    EXPECT_EQ(sheet.value(8, 2).kind, Value::Kind::Blank);
}

TEST(Formula2Workbook, NoAuthorsNoAuthorHeader)
{
    Written out(state(standings(standardHeaders(), kThree)));
    auto& sheet = out.summary();
    // The last row used is the black one under the three players, so no empty author block is left
    // behind.
    EXPECT_EQ(sheet.lastRow(), 7);
    // The four merges are the nick caption and the three group captions; an author header would
    // add one for the title.
    EXPECT_EQ(sheet.merges().size(), 4u);
}

TEST(Formula2Workbook, DetailSheetIsThePlainGrid)
{
    // Kept in a variable because the expected values are computed from the same grid after the
    // run; state gets a copy.
    const Grid grid = standings(standardHeaders(true), kThree);
    Written out(state(grid));
    auto& detail = out.detail();
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) {
            // Expected cells go through the same two steps as the layout's values: pointed
            // replaces the decimal comma, then typed decides between number and text. The spot
            // checks below use literal values, because this loop alone would not notice a change
            // inside those two functions.
            const Value expected = Value::typed(exporting::pointed(grid.cell(c, r)));
            const Value& got = detail.value(r + 1, c + 1);
            EXPECT_EQ(got.kind, expected.kind) << r << "," << c;
            EXPECT_EQ(got.text, expected.text) << r << "," << c;
            // The detail sheet carries values and nothing else: no cell styles here, and no merges
            // or column widths below.
            EXPECT_TRUE(detail.style(r + 1, c + 1).isDefault()) << r << "," << c;
        }
    // Spot checks of the conversion itself.
    expectText(detail, 1, 11, "обычный очки");
    expectText(detail, 3, 6, "max.min");
    expectNumber(detail, 3, 15, 754.5);
    expectNumber(detail, 2, 17, 300);
    EXPECT_TRUE(detail.merges().empty());
    EXPECT_TRUE(detail.columnWidths().empty());
}

TEST(Formula2Workbook, OpensTheFrameAndLeavesTheGaugeForTheClosing)
{
    Written out(state(standings(standardHeaders(), kThree)));
    EXPECT_EQ(out.host.logLines, std::vector<std::string>{"Сохраняем результат в эксель"});
    // The gauge stops at 70 of 80, so the layout must not fill it up itself; the remainder is left
    // for closing the frame.
    EXPECT_EQ(out.host.gaugeMax, 80);
    EXPECT_EQ(out.host.gauge, 70);
    EXPECT_EQ(out.frame.workbook().sheetCount(), 5);
    EXPECT_TRUE(out.host.captions.empty());
}

}  // namespace

// What the window copies for the forum is the summary's forum code column,
// line by line, without the cells left empty (a rank without a colour).
TEST(Formula2Workbook, ForumCodeLinesAreTheForumCodeColumn)
{
    // One RunState feeds both the workbook and formula2ForumCode, so a difference between them
    // can't come from the input.
    const RunState s = state(standings(standardHeaders(), kThree));
    Written out(s);
    std::vector<std::string> column;
    // Forum codes stand in column 12 from row 4 on, one per player; skipping the empty ones
    // mirrors what the function is expected to return.
    for (int r = 4; r < 4 + static_cast<int>(kThree.size()); ++r)
        if (const std::string& code = out.summary().value(r, 12).text; !code.empty())
            column.push_back(code);
    RunInput input;
    input.site = kSite;
    EXPECT_EQ(formula2ForumCode(s, input), column);
    // Two lines from three players, since the second has no rank. The count also keeps the
    // comparison above from passing on two empty lists.
    EXPECT_EQ(column.size(), 2u);
    EXPECT_NE(column.front().find("[url="), std::string::npos) << column.front();
}
