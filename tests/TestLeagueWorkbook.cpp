/*
 * Checks the workbook that writeLeagueWorkbook builds from a run's results grid. A test fills a
 * Grid with a header row and players, moves it into a LeagueExport, calls write() and then reads
 * the finished sheets back through the frame. Sheet 1 holds three ranking tables side by side,
 * with links, forum code, record lines and the author block around them; sheet 2 holds the grid
 * itself. Grid cells are addressed column first from 0, sheet cells row first from 1, so a player
 * in grid row r starts out in summary row r + 2.
 */
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using book::Edge;
using book::Value;
using exporting::ExportFrame;
using testing::RecordingHost;

// The captions matter as much as the order: the export finds its columns by caption, while the
// tests fill player rows by position and replace captions by index. Moving an entry means moving
// the matching cell in every player row below.
const std::vector<std::string> kHeaders{"",
                                        "Рекорд",
                                        "ID",
                                        "Ник",
                                        "заезды безошибочного",
                                        "безошибочный очки",
                                        "безошибочный ср.ск",
                                        "заезды обычный",
                                        "обычный очки",
                                        "обычный ср.ск",
                                        "Лучшая скорость",
                                        "Итог очки",
                                        "Пробег обычного"};

// Builds the results grid as a run leaves it, captions in row 0 and players from row 1 on. A row
// may be shorter than the header list, which leaves its last cells unset, but should not be
// longer, because the grid is sized by the headers.
Grid gridOf(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& players)
{
    Grid g(static_cast<int>(headers.size()), static_cast<int>(players.size()) + 1);
    for (int c = 0; c < static_cast<int>(headers.size()); ++c)
        g.setCell(c, 0, headers[c]);
    for (int r = 0; r < static_cast<int>(players.size()); ++r)
        for (int c = 0; c < static_cast<int>(players[r].size()); ++c)
            g.setCell(c, r + 1, players[r][c]);
    return g;
}

// Three players in overall order. "a,b" leads the error-free points, Slow
// rode no error-free race and leads the normal points.
Grid threePlayers()
{
    // The values are picked so that each table gets another order: total points give Zebra, a,b,
    // Slow; error-free points give a,b (0120), Zebra (0108); normal points give Slow (0150), Zebra
    // (0100), a,b (0050). Mileage sits on both sides of the limit with 999 and 1000, and is empty
    // for Slow. Many tests rely on these numbers.
    return gridOf(kHeaders,
                  {
                      {"1", "3|12|", "101", "Zebra", "2", "0108", "990", "3", "0100", "890", "1100", "0208", "999"},
                      {"2", " ", "102", "a,b", "1", "0120", "1023,5", "1", "0050", "800", "1023", "0170", "1000"},
                      {"3", "1|", "103", "Slow", "0", " ", " ", "2", "0150", "700", "900", "0150", ""},
                  });
}

// Everything one export needs, built afresh for each test or case so that no sheet, log line or
// gauge value carries over. The host is declared before the frame because members are built in
// that order and the frame is constructed from the host.
struct LeagueExport {
    RecordingHost host;
    ExportFrame frame{host};
    RunState state;
    RunInput input;

    explicit LeagueExport(Grid grid)
    {
        state.results = std::move(grid);
        // The site has no slash at its end; the expected links continue it directly with
        // "/profile/".
        input.site = "https://race.example";
    }
    book::Sheet& summary() { return frame.sheet(1); }
    void write() { writeLeagueWorkbook(frame, state, input); }
};

// Reads the text of a cell, which a number cell has too: points written as 0208 have the number
// 208 but keep the text "0208".
std::string text(const book::Sheet& sheet, int r, int c)
{
    return sheet.value(r, c).text;
}

// The non-empty texts of one sheet column from row 3 down.
std::vector<std::string> column(const book::Sheet& sheet, int c)
{
    std::vector<std::string> out;
    // Reading stops at the first blank cell, so a gap inside a table would shorten the list and
    // fail the comparison. It also keeps apart blocks lower in the same column, such as the author
    // block under the places.
    for (int r = 3; r <= sheet.lastRow() && sheet.value(r, c).kind != Value::Kind::Blank; ++r)
        out.push_back(sheet.value(r, c).text);
    return out;
}

// Looks for exactly this rectangle, given as top row, left column, bottom row, right column. A
// larger merge that covers it does not count.
bool hasMerge(const book::Sheet& sheet, book::Rect rect)
{
    for (const auto& m : sheet.merges())
        if (m == rect)
            return true;
    return false;
}

// The second sheet shifts the grid by one in both directions, so grid column 3 of player row 2 is
// read at sheet row 3, column 4. Slow's "1|" in row 4 shows that the run's order is kept.
TEST(LeagueWorkbook, DetailedSheetIsTheGridBeforeAnySortWithPoints)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& detail = run.frame.sheet(2);
    EXPECT_EQ(detail.name(), "Подробная таблица");
    EXPECT_EQ(text(detail, 1, 5), "заезды безошибочного");
    EXPECT_EQ(text(detail, 2, 4), "Zebra");
    EXPECT_EQ(text(detail, 3, 4), "a.b");
    EXPECT_EQ(detail.value(3, 7).kind, Value::Kind::Number);
    // The decimal comma of "1023,5" is turned into a point, and the cell becomes a number instead
    // of text.
    EXPECT_DOUBLE_EQ(detail.value(3, 7).number, 1023.5);
    EXPECT_EQ(text(detail, 4, 2), "1|");
    // Zebra's mileage of 999 greys the summary rows, but this sheet carries no styling even for
    // that player.
    EXPECT_TRUE(detail.style(2, 4).isDefault());
    EXPECT_EQ(detail.lastRow(), 4);
}

TEST(LeagueWorkbook, HeaderRowOfTheThreeTables)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(s.name(), "Итоговая таблица");

    // An entry has to give a width, since the check in the loop dereferences it without asking.
    // Columns whose width is left unset are checked separately below.
    struct Header {
        int col;
        const char* caption;
        std::optional<double> width;
    };
    for (const Header& h : std::initializer_list<Header>{{2, "МЕСТО", 8},
                                                         {5, "лучш. ск", 7},
                                                         {6, "ОЧКИ", 7},
                                                         {10, "МЕСТО", 8},
                                                         {13, "ЗАЕЗДОВ", 8},
                                                         {14, "ср. ск", 7},
                                                         {15, "ОЧКИ", 7},
                                                         {17, "МЕСТО", 8},
                                                         {20, "ЗАЕЗДОВ", 8},
                                                         {21, "ср. ск", 7},
                                                         {22, "ОЧКИ", 7}}) {
        SCOPED_TRACE(h.caption);
        EXPECT_EQ(text(s, 2, h.col), h.caption);
        const book::Style& st = s.style(2, h.col);
        EXPECT_EQ(st.fontName, "Calibri");
        EXPECT_EQ(st.fontSize, 10);
        EXPECT_TRUE(st.bold);
        EXPECT_EQ(st.fillIndex, 39);
        EXPECT_EQ(st.horizontal, book::horizontalFromCode(3));
        EXPECT_EQ(st.vertical, book::verticalFromCode(2));
        for (Edge e : {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom})
            EXPECT_EQ(st.edge(e), (book::BorderLine{book::LineStyle::Continuous, book::Weight::Medium}));
        EXPECT_EQ(s.columnWidths().at(h.col), *h.width);
    }

    // The ID and nick columns share one merged caption in each table. The first pair fixes the
    // element type, and the braced ones after it are converted to that type.
    for (auto [col, caption] : {std::pair{3, "ОБЩИЙ ЗАЧЕТ"}, {11, "БЕЗОШИБОЧНЫЙ"}, {18, "ОБЫЧНЫЙ"}}) {
        SCOPED_TRACE(caption);
        EXPECT_TRUE(hasMerge(s, {2, col, 2, col + 1}));
        EXPECT_EQ(text(s, 2, col), caption);
        EXPECT_EQ(s.style(2, col).fillIndex, 39);
        // The text is in the left cell only, but the style has to reach both cells of the merge,
        // or the right border of the caption would be missing.
        EXPECT_TRUE(s.style(2, col + 1).bold);
        EXPECT_EQ(s.style(2, col).edge(Edge::Left).weight, book::weightFromCode(3));
        EXPECT_EQ(s.style(2, col + 1).edge(Edge::Right).weight, book::weightFromCode(3));
        EXPECT_EQ(s.columnWidths().count(col), 0u);  // the spreadsheet's own width
        EXPECT_EQ(s.columnWidths().at(col + 1), 17);
    }

    EXPECT_EQ(s.columnWidths().at(1), 2);
    EXPECT_EQ(s.columnWidths().at(7), 2);
    EXPECT_EQ(s.columnWidths().count(16), 0u);
    EXPECT_EQ(text(s, 2, 8), "ССЫЛКИ");
    EXPECT_EQ(text(s, 2, 9), "КОД ДЛЯ ФОРУМА");
    EXPECT_EQ(s.columnWidths().at(8), 21);
    EXPECT_EQ(s.columnWidths().at(9), 90);
    EXPECT_EQ(s.style(2, 9).vertical, book::verticalFromCode(2));
    EXPECT_FALSE(s.style(2, 9).bold);
    EXPECT_FALSE(s.style(2, 9).fillIndex);
    EXPECT_EQ(s.zoom(), 50);
}

TEST(LeagueWorkbook, OverallTableInRunOrderWithCellStyles)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(column(s, 2), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(s, 3), (std::vector<std::string>{"101", "102", "103"}));
    EXPECT_EQ(column(s, 4), (std::vector<std::string>{"Zebra", "a.b", "Slow"}));
    EXPECT_EQ(column(s, 5), (std::vector<std::string>{"1100", "1023", "900"}));
    EXPECT_EQ(column(s, 6), (std::vector<std::string>{"0208", "0170", "0150"}));
    // The points are stored as a number although their text keeps the leading zero, so both sides
    // are checked.
    EXPECT_EQ(s.value(3, 6).kind, Value::Kind::Number);
    EXPECT_EQ(s.value(3, 6).number, 208);

    // Row 5 (Slow, no mileage) keeps the table fill; row 4 is the middle row.
    const book::Style place = s.style(4, 2);
    EXPECT_EQ(place.fontSize, 10);
    EXPECT_EQ(place.horizontal, book::horizontalFromCode(3));
    EXPECT_EQ(place.fillIndex, 40);
    EXPECT_EQ(place.edge(Edge::Left), (book::BorderLine{book::LineStyle::Continuous, book::Weight::Medium}));
    // The place cell draws its row line at the top and leaves the bottom without a weight, while
    // the ID and number cells below draw theirs at the bottom. The middle row is used because the
    // last row has its own closing line.
    EXPECT_EQ(place.edge(Edge::Top).lineStyle, book::lineStyleFromCode(1));
    EXPECT_FALSE(place.edge(Edge::Bottom).weight);

    const book::Style id = s.style(4, 3);
    EXPECT_EQ(id.horizontal, book::horizontalFromCode(2));
    EXPECT_EQ(id.fontName, "Calibri");
    EXPECT_FALSE(id.fontSize);
    EXPECT_FALSE(id.bold);
    EXPECT_EQ(id.edge(Edge::Bottom).lineStyle, book::lineStyleFromCode(1));
    EXPECT_EQ(id.edge(Edge::Right).lineStyle, book::lineStyleFromCode(1));
    EXPECT_FALSE(id.edge(Edge::Left).lineStyle);

    const book::Style nick = s.style(4, 4);
    EXPECT_TRUE(nick.bold);
    EXPECT_EQ(nick.horizontal, book::horizontalFromCode(2));
    EXPECT_EQ(nick.edge(Edge::Right).weight, book::weightFromCode(3));

    const book::Style number = s.style(4, 5);
    EXPECT_EQ(number.horizontal, book::horizontalFromCode(3));
    EXPECT_FALSE(number.bold);
    EXPECT_EQ(number.edge(Edge::Bottom).lineStyle, book::lineStyleFromCode(1));
    EXPECT_EQ(number.edge(Edge::Right).weight, book::weightFromCode(3));

    // The last row closes the table with a medium line.
    for (int c = 2; c <= 6; ++c) {
        EXPECT_EQ(s.style(5, c).edge(Edge::Bottom).weight, book::weightFromCode(3)) << c;
        EXPECT_EQ(s.style(5, c).fillIndex, 40) << c;
    }
    // The gauge has to end at its maximum, and comparing the whole list means that exactly one log
    // line is written.
    EXPECT_EQ(run.host.gaugeMax, 85);
    EXPECT_EQ(run.host.gauge, 85);
    EXPECT_EQ(run.host.logLines, (std::vector<std::string>{"Сохраняем результат в эксель"}));
}

// Each table is sorted by its own points and then loses the players without a race of that kind,
// so the tables may differ in length. The closing line follows the length: row 4 for the two
// error-free players, row 5 for the three normal ones.
TEST(LeagueWorkbook, ErrorFreeAndNormalTablesAreResortedAndFiltered)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();

    // Slow rode no error-free race: missing from that table only.
    EXPECT_EQ(column(s, 12), (std::vector<std::string>{"a.b", "Zebra"}));
    EXPECT_EQ(column(s, 10), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(s, 11), (std::vector<std::string>{"102", "101"}));
    EXPECT_EQ(column(s, 13), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(s, 14), (std::vector<std::string>{"1023.5", "990"}));
    EXPECT_EQ(column(s, 15), (std::vector<std::string>{"0120", "0108"}));
    EXPECT_EQ(s.style(4, 15).edge(Edge::Bottom).weight, book::weightFromCode(3));
    EXPECT_EQ(s.style(3, 12).fillIndex, 34);

    EXPECT_EQ(column(s, 19), (std::vector<std::string>{"Slow", "Zebra", "a.b"}));
    EXPECT_EQ(column(s, 17), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(s, 20), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(column(s, 22), (std::vector<std::string>{"0150", "0100", "0050"}));
    EXPECT_EQ(s.style(3, 19).fillIndex, 36);
    EXPECT_EQ(s.style(5, 22).edge(Edge::Bottom).weight, book::weightFromCode(3));

    // The run's own grid is untouched.
    EXPECT_EQ(run.state.results.rowCount(), 4);
    // With the error-free order left behind in the shared grid, row 1 would hold "a,b" here.
    EXPECT_EQ(run.state.results.cell(3, 1), "Zebra");
}

TEST(LeagueWorkbook, PlacesAreNotRenumberedAfterDroppingPlayers)
{
    // A "0" count above a scoring player leaves a gap in the places.
    LeagueExport run(gridOf(kHeaders, {
                                          {"1", " ", "1", "A", "0", "0200", " ", "1", "0010", "1", "1", "1", "5000"},
                                          {"2", " ", "2", "B", "1", "0100", "1", "1", "0020", "1", "1", "1", "5000"},
                                      }));
    run.write();
    // A sorts first with 0200 and takes place 1 before being dropped, so B keeps place 2. B still
    // stands in row 3: the row closes up and only the number shows the gap.
    EXPECT_EQ(column(run.summary(), 10), (std::vector<std::string>{"2"}));
    EXPECT_EQ(column(run.summary(), 12), (std::vector<std::string>{"B"}));
}

// A row turns grey when its normal mileage reads as a number below 1000. Spaces around it are
// ignored and the decimal sign is a comma, so "999,5" greys the row, while "999.5" counts as no
// number, like an empty cell or plain words, and leaves the fill alone.
TEST(LeagueWorkbook, LowMileageGreysTheRowInEveryTable)
{
    struct Case {
        const char* mileage;
        bool grey;
    };
    for (const Case& k :
         {Case{"999", true}, Case{"1000", false}, Case{" 999 ", true}, Case{"999,5", true}, Case{"1000,0", false},
          Case{"0", true}, Case{"", false}, Case{" ", false}, Case{"н/д", false}, Case{"999.5", false}}) {
        SCOPED_TRACE(std::string("mileage '") + k.mileage + "'");
        LeagueExport run(
            gridOf(kHeaders, {{"1", " ", "7", "P", "1", "0060", "700", "1", "0060", "700", "700", "0120", k.mileage}}));
        // Mileage that is not a number must not end the export with an exception.
        ASSERT_NO_THROW(run.write());
        const book::Sheet& s = run.summary();
        struct Table {
            int first;
            int fill;
        };
        // The overall table has five columns, 2 to 6, and the others six, 10 to 15 and 17 to 22.
        // The spacer columns 7 and 16 must stay without fill whatever the mileage.
        for (Table t : {Table{2, 40}, Table{10, 34}, Table{17, 36}})
            for (int c = t.first; c <= t.first + (t.first == 2 ? 4 : 5); ++c)
                EXPECT_EQ(s.style(3, c).fillIndex, k.grey ? 15 : t.fill) << "column " << c;
        EXPECT_FALSE(s.style(3, 7).fillIndex);
        EXPECT_FALSE(s.style(3, 16).fillIndex);
    }
}

TEST(LeagueWorkbook, MileageFollowsThePlayerIntoEachTable)
{
    // Zebra (999) is row 3 overall, row 4 error-free and normal.
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    // Grey must move with the player: were mileage taken by row position in the run's order, row 3
    // would be grey in all three tables instead of only here.
    EXPECT_EQ(s.style(3, 4).fillIndex, 15);
    EXPECT_EQ(s.style(4, 4).fillIndex, 40);
    EXPECT_EQ(s.style(3, 12).fillIndex, 34);
    EXPECT_EQ(s.style(4, 12).fillIndex, 15);
    EXPECT_EQ(s.style(3, 19).fillIndex, 36);
    EXPECT_EQ(s.style(4, 19).fillIndex, 15);
}

TEST(LeagueWorkbook, RecordsOfTheErrorFreeTableOnly)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    // Zebra's "3|12|" gives two lines in order; Slow's "1|" is dropped with
    // him; " " gives none.
    EXPECT_EQ(column(s, 24), (std::vector<std::string>{"в 3-м заезде рекорд у Zebra", "в 12-м заезде рекорд у Zebra"}));
    EXPECT_EQ(text(s, 2, 24), "РЕКОРДЫ");
    // The title and the two record lines are each merged over columns 24 to 27, and the merging
    // stops with the last line.
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(hasMerge(s, {r, 24, r, 27})) << r;
    EXPECT_FALSE(hasMerge(s, {5, 24, 5, 27}));

    const book::Style head = s.style(2, 24);
    EXPECT_EQ(head.fillIndex, 3);
    EXPECT_EQ(head.horizontal, book::horizontalFromCode(3));
    EXPECT_EQ(head.fontRgb, 0xFFFFFFu);
    EXPECT_TRUE(head.bold && head.wrap);
    EXPECT_FALSE(head.fontSize);

    const book::Style line = s.style(3, 24);
    EXPECT_EQ(line.fillIndex, 1);
    EXPECT_EQ(line.horizontal, book::horizontalFromCode(2));
    EXPECT_EQ(line.fontRgb, 0xFFFFFFu);
    EXPECT_TRUE(line.bold && line.wrap);
    EXPECT_EQ(s.style(3, 27).fillIndex, 1);
}

// A race number counts only when a bar follows it: "4|7" gives race 4 alone and "5" gives nothing.
// Without any race even the title in row 2 is left out.
TEST(LeagueWorkbook, RecordsCellIsReadUpToItsLastBar)
{
    struct Case {
        const char* records;
        std::vector<std::string> races;
    };
    for (const Case& k : {Case{"3|12|", {"3", "12"}}, Case{" ", {}}, Case{"", {}}, Case{"5", {}}, Case{"4|7", {"4"}}}) {
        SCOPED_TRACE(std::string("records '") + k.records + "'");
        LeagueExport run(gridOf(
            kHeaders, {{"1", k.records, "7", "P", "1", "0060", "700", "1", "0060", "700", "700", "0120", "5000"}}));
        run.write();
        std::vector<std::string> expected;
        for (const auto& race : k.races)
            expected.push_back("в " + race + "-м заезде рекорд у P");
        EXPECT_EQ(column(run.summary(), 24), expected);
        EXPECT_EQ(run.summary().value(2, 24).kind, k.races.empty() ? Value::Kind::Blank : Value::Kind::Text);
    }
}

// Tables show the comma of a nick as a point, but the forum code and the record lines keep the
// nick as the player wrote it.
TEST(LeagueWorkbook, NickWithCommaIsPointedOnlyInTheTables)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(text(s, 4, 4), "a.b");
    EXPECT_EQ(text(s, 3, 12), "a.b");
    EXPECT_EQ(text(s, 5, 19), "a.b");
    EXPECT_EQ(text(s, 4, 9),
              "[url=\"https://race.example/profile/102/stats/\"][color=\"#BC0143\"][b][u]a,b[/u][/b][/color][/url]");

    LeagueExport withRecord(
        gridOf(kHeaders, {{"1", "2|", "7", "x,y", "1", "0060", "700", "1", "0060", "700", "700", "0120", "5000"}}));
    withRecord.write();
    EXPECT_EQ(text(withRecord.summary(), 3, 24), "в 2-м заезде рекорд у x,y");
    EXPECT_EQ(text(withRecord.summary(), 3, 12), "x.y");
}

TEST(LeagueWorkbook, LinksForEveryPlayerWhateverTheRank)
{
    LeagueExport run(threePlayers());
    run.write();
    const book::Sheet& s = run.summary();
    for (int r = 3; r <= 5; ++r) {
        // Rows 3 to 5 map to the IDs 101 to 103, the overall order. Slow is included, though
        // missing from the error-free table.
        const std::string id = std::to_string(98 + r);
        const Value& link = s.value(r, 8);
        EXPECT_EQ(link.formula(),
                  "=HYPERLINK(\"https://race.example/profile/" + id + "/comments/#write\",\"Написать комментарий\")");
        EXPECT_EQ(link.text, "Написать комментарий");
        EXPECT_TRUE(s.style(r, 8).isDefault());
        EXPECT_NE(text(s, r, 9).find("/profile/" + id + "/stats/\"][color=\"#BC0143\"]"), std::string::npos);
        EXPECT_TRUE(s.style(r, 9).isDefault());
    }
}

TEST(LeagueWorkbook, HeaderRowOnlyGridStillShowsTablesAndAuthors)
{
    LeagueExport run(gridOf(kHeaders, {}));
    run.state.authors.grid.setCell(0, 0, "Антон Чехов");
    run.state.authors.grid.setCell(1, 0, "Дама с собачкой");
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(text(s, 2, 2), "МЕСТО");
    EXPECT_EQ(text(s, 2, 18), "ОБЫЧНЫЙ");
    // A cell that does not exist and one that exists but is blank both count as empty here.
    for (int c : {2, 4, 8, 9, 10, 17, 24})
        EXPECT_FALSE(s.find(3, c) && s.value(3, c).kind != Value::Kind::Blank) << c;
    EXPECT_EQ(s.value(2, 24).kind, Value::Kind::Blank);
    // Author header at row count (1) + 4, the author below it.
    EXPECT_EQ(text(s, 5, 2), "Автор");
    EXPECT_EQ(text(s, 6, 2), "Антон Чехов");
    EXPECT_EQ(text(s, 6, 4), "Дама с собачкой");
    EXPECT_TRUE(hasMerge(s, {6, 4, 6, 5}));
}

// The author header stands four rows below the grid's row count, header row included: 4 + 4 = 8
// for three players. The first author row of the grid is already data and lands in row 9.
TEST(LeagueWorkbook, AuthorBlockSitsUnderTheOverallTable)
{
    LeagueExport run(threePlayers());
    run.state.authors.grid.setCell(0, 0, "Jack London");
    run.state.authors.grid.setCell(1, 0, "White Fang, chapter 1");
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(text(s, 8, 2), "Автор");
    EXPECT_EQ(text(s, 8, 4), "Название");
    // Unlike a nick in the tables, a title keeps its comma.
    EXPECT_EQ(text(s, 9, 4), "White Fang, chapter 1");
}

// A caption that is not found blanks only its own cells: the sheet caption stays and the columns
// after it do not shift. The mileage of 10 would grey the row if its caption were recognised.
TEST(LeagueWorkbook, MissingColumnLeavesItsSheetColumnEmpty)
{
    std::vector<std::string> headers = kHeaders;
    headers[10] = "что-то другое";         // no "Лучшая скорость"
    headers[12] = "Пробег безошибочного";  // no normal mileage: nobody greyed
    LeagueExport run(
        gridOf(headers, {{"1", " ", "7", "P", "1", "0060", "700", "1", "0060", "700", "700", "0120", "10"}}));
    run.write();
    const book::Sheet& s = run.summary();
    EXPECT_EQ(text(s, 2, 5), "лучш. ск");
    EXPECT_EQ(s.value(3, 5).kind, Value::Kind::Blank);
    EXPECT_EQ(text(s, 3, 6), "0120");
    EXPECT_EQ(s.style(3, 4).fillIndex, 40);
}

// When a caption occurs twice the later column wins, so 0999 from the added fourteenth column
// replaces 0120.
TEST(LeagueWorkbook, RepeatedHeaderShowsTheRightmostColumn)
{
    std::vector<std::string> headers = kHeaders;
    headers.push_back("Итог очки");
    LeagueExport run(
        gridOf(headers, {{"1", " ", "7", "P", "1", "0060", "700", "1", "0060", "700", "700", "0120", "5000", "0999"}}));
    run.write();
    EXPECT_EQ(text(run.summary(), 3, 6), "0999");
}

}  // namespace
}  // namespace tabulon
