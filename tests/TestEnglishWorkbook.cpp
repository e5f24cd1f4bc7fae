/*
 * Runs the English workbook export on small grids built in memory and reads the result back cell
 * by cell: texts, merges, widths, borders and fills. A test takes englishState(), changes the
 * cells or the stage 2 grid it is about, passes the state to write(), then inspects the frame
 * inside Written. The recording host behind that frame keeps the gauge values. Two address orders
 * meet here: Grid::setCell takes column, then row, from 0, while sheet calls take row, then
 * column, from 1. Expected places and numbers follow from the fixtures, so a changed fixture row
 * or column moves expectations in several tests.
 */
#include "competitions/English.h"
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using book::Edge;
using book::Value;
using exporting::ExportFrame;
using testing::gridOf;
using testing::RecordingHost;

constexpr const char* kSite = "https://race.example";

// Stage 1 as the run leaves it: the totals without race columns, which the
// sheet never reads. The second player is a "Маньяк" with a comma in his nick
// and records in races 2 and 5; the third has no rank at all.
Grid stageOneGrid()
{
    // A single space stands for a missing value. Numbers are texts with decimal commas, and the
    // total is padded to four digits: 60 + 54 gives "0114", which the sheet must show as 114.
    return gridOf({
        {"", "Рекорд", "Ранг", "ID", "Ник", "Short Text очки", "Обычка очки", "Итог очки", "ср.ск.м", "ср %ош м",
         "ср.ск.s", "ср.ск.о"},
        {"1", " ", "Профи", "11", "alpha", "60", "54", "0114", "400", "1,5", "512,5", "480"},
        {"2", "2|5|", "Маньяк", "22", "max,min", "48", "43", "0091", "390", "0,5", "501", "470,25"},
        {"3", " ", "", "33", "nobody", " ", "40", "0040", " ", " ", " ", "455"},
    });
}

// One mini-marathon result, held as the grid holds it: text with a decimal comma.
struct MiniRace {
    std::string speed, errorShare;
};

// The averages are given, not computed from minis, so a fixture must keep them consistent by hand.
// The short-text pair serves as a decoy: its values must not turn up on the stage 2 sheets.
struct StageTwoPlayer {
    std::string rank, id, nick, shortSpeed, shortShare;
    std::vector<MiniRace> minis;
    std::string averageSpeed, averageShare;
};

// Stage 2 with one short-text race before the mini-marathons: each race is a
// six-column block from column 5, the averages after the last block.
Grid stageTwoGrid(const std::vector<StageTwoPlayer>& players, int miniBlocks)
{
    // These five columns take grid indexes 0 to 4, which puts the first race block at 5. With
    // three mini-marathons the short race fills 5 to 10, the mini-marathons 11 to 28, and the
    // averages stand at 29 and 30.
    std::vector<std::string> header{"", "Рекорд", "Ранг", "ID", "Ник"};
    // The extra block is the short-text race. The six header texts repeat in each block, so only
    // position tells one race from another.
    for (int race = 0; race < 1 + miniBlocks; ++race)
        for (const char* h : {"Позиция", "ск", "ош", "%ош", "время", "очки"})
            header.push_back(h);
    header.push_back("ср.ск.м");
    header.push_back("ср %ош м");

    // The header goes in first, so an empty player list still gives a grid of one row.
    std::vector<std::vector<std::string>> rows{header};
    for (std::size_t i = 0; i < players.size(); ++i) {
        const StageTwoPlayer& p = players[i];
        // The cells after the nick follow the header order of a block: position, speed, errors,
        // error share, time, points. They make up the short race's block and must stay six, or the
        // later blocks shift against their headers.
        std::vector<std::string> row{std::to_string(i + 1), " ", p.rank,       p.id,    p.nick, "1",
                                     p.shortSpeed,          "0", p.shortShare, "00:30", "60"};
        for (int k = 0; k < miniBlocks; ++k) {
            // A player with fewer races than blocks gets spaces, which keeps the averages under
            // their headers. Races beyond miniBlocks are dropped, which lets one player list serve
            // grids of two and of three blocks.
            const MiniRace race = k < static_cast<int>(p.minis.size()) ? p.minis[k] : MiniRace{" ", " "};
            for (const std::string& cell : {std::string("2"), race.speed, std::string("1"), race.errorShare,
                                            std::string("01:00"), std::string("54")})
                row.push_back(cell);
        }
        row.push_back(p.averageSpeed);
        row.push_back(p.averageShare);
        rows.push_back(row);
    }
    return gridOf(rows);
}

// Ordered by average speed, as the run leaves it; by error share the order
// is max,min, nobody, alpha.
std::vector<StageTwoPlayer> stageTwoPlayers()
{
    // The averages agree with the three races: alpha has (410 + 400 + 390) / 3 = 400 and (2.5 + 3
    // + 2) / 3 = 2.5. Speeds fall from 400 to 370, while the shares 0.5, 1 and 2.5 put the same
    // players in another order.
    return {
        {"Профи", "11", "alpha", "999", "9,9", {{"410", "2,5"}, {"400", "3"}, {"390", "2"}}, "400", "2,5"},
        {"Маньяк", "22", "max,min", "998", "9,8", {{"395", "0,25"}, {"390", "0,5"}, {"385", "0,75"}}, "390", "0,5"},
        {"", "33", "nobody", "997", "9,7", {{"380", "1"}, {"370", "1"}, {"360", "1"}}, "370", "1,00"},
    };
}

RunState englishState()
{
    RunState state;
    state.results = stageOneGrid();
    // Three blocks match the default count in englishInput(); a test that wants them to differ
    // replaces this grid or passes another count.
    stageTwoStandings(state) = stageTwoGrid(stageTwoPlayers(), 3);
    // In the authors' grid column 0 is the author and column 1 the title, with one row per text.
    state.authors.grid.setCell(0, 0, "Jane Austen");
    state.authors.grid.setCell(1, 0, "Emma");
    state.authors.grid.setCell(0, 1, "Jack London");
    state.authors.grid.setCell(1, 1, "White Fang");
    return state;
}

// The count is passed as text because it stands for what was typed, which also lets a test pass
// something that is not a number.
RunInput englishInput(const std::string& mini = "3")
{
    RunInput input;
    input.site = kSite;
    input.counts = {{"short", "1"}, {"normal", "0"}, {"mini", mini}};
    return input;
}

// The host has to be declared before the frame: members are initialised in declaration order, and
// the frame is built on the host and reports to it.
struct Written {
    RecordingHost host;
    ExportFrame frame{host};
};

// Fills the frame in memory and saves nothing. Expectations therefore see the workbook as the
// layout leaves it, before any finishing step of the save.
void write(Written& w, const RunState& state, const RunInput& input = englishInput())
{
    writeEnglishWorkbook(w.frame, state, input);
}

using testing::hasMerge;
using testing::shown;

// The arguments are one row and a span of columns; columnTexts() below takes one column and a span
// of rows. The two are easy to swap, since they are plain ints.
std::vector<std::string> rowTexts(const book::Sheet& s, int row, int col1, int col2)
{
    return testing::shownRange(s, row, col1, row, col2);
}

std::vector<std::string> columnTexts(const book::Sheet& s, int col, int row1, int row2)
{
    return testing::shownRange(s, row1, col, row2, col);
}

using Texts = std::vector<std::string>;

TEST(EnglishWorkbook, SheetNamesAndStageOneTable)
{
    Written w;
    write(w, englishState());
    Texts names;
    for (int i = 1; i <= w.frame.workbook().sheetCount(); ++i)
        names.push_back(w.frame.sheet(i).name());
    // The export names the first four sheets; the fifth keeps the name it had when the frame was
    // opened.
    EXPECT_EQ(names,
              (Texts{"Stage 1 - sprint", "Stage 2 - speed", "Stage 2 - accuracy", "Подробная таблица", "Лист1"}));
    EXPECT_EQ(w.host.gaugeMax, 160);
    EXPECT_EQ(w.host.gauge, 150);  // the driver fills it once the file is saved

    const book::Sheet& s = w.frame.sheet(1);
    // Comparing whole maps also proves that no other row or column was given a size. Column 9 is
    // the narrow gap between the table and the links.
    EXPECT_EQ(s.rowHeights(), (std::map<int, double>{{2, 33}, {3, 33}}));
    EXPECT_EQ(
        s.columnWidths(),
        (std::map<int, double>{
            {1, 2}, {2, 7}, {3, 18}, {4, 25}, {5, 14}, {6, 14}, {7, 12.5}, {8, 12.5}, {9, 2}, {10, 21}, {11, 120}}));

    // The title: one merged area with a medium outline.
    EXPECT_TRUE(hasMerge(s, {2, 2, 2, 8}));
    EXPECT_EQ(shown(s.value(2, 2)), "Stage 1: sprint");
    const book::Style& title = s.style(2, 2);
    EXPECT_EQ(title.fontName, "Calibri");
    EXPECT_EQ(title.fontSize, 22);
    EXPECT_FALSE(title.bold);
    EXPECT_EQ(title.fillIndex, 15);
    EXPECT_EQ(title.horizontal, book::horizontalFromCode(3));
    EXPECT_EQ(title.vertical, book::verticalFromCode(2));
    // The outline of a merged area is spread over its cells: the left edge sits on the first, the
    // right edge on the last, and top and bottom on each cell from 2 to 8.
    EXPECT_EQ(s.style(2, 2).edge(Edge::Left).weight, book::weightFromCode(3));
    EXPECT_EQ(s.style(2, 8).edge(Edge::Right).weight, book::weightFromCode(3));
    for (int c = 2; c <= 8; ++c) {
        EXPECT_EQ(s.style(2, c).edge(Edge::Top).weight, book::weightFromCode(3)) << c;
        EXPECT_EQ(s.style(2, c).edge(Edge::Bottom).weight, book::weightFromCode(3)) << c;
    }

    EXPECT_EQ(rowTexts(s, 3, 2, 11),
              (Texts{"Место", "Ник", "Сумма очков", "очки Short texts in English", "ср.ск Short texts in English",
                     "очки Обычный in English", "ср.ск Обычный in English", "", "ССЫЛКИ", "КОД ДЛЯ ФОРУМА"}));
    // The columns that differ from one another: the race columns 5 to 8 have smaller, wrapped
    // headers, and only 7 and 8 carry a right edge of their own. For columns 2 to 6 the line on
    // that side is the left edge of the next column.
    const struct {
        int col;
        double size;
        bool wrap;
        bool mediumRight;
    } headers[] = {{2, 11, false, false}, {3, 11, false, false}, {4, 11, false, false}, {5, 10, true, false},
                   {6, 10, true, false},  {7, 10, true, true},   {8, 10, true, true}};
    for (const auto& h : headers) {
        const book::Style& st = s.style(3, h.col);
        EXPECT_EQ(st.fontSize, h.size) << h.col;
        EXPECT_EQ(st.wrap, h.wrap) << h.col;
        EXPECT_TRUE(st.bold) << h.col;
        EXPECT_EQ(st.fillIndex, 15) << h.col;
        EXPECT_EQ(st.edge(Edge::Left).weight, book::weightFromCode(3)) << h.col;
        EXPECT_EQ(st.edge(Edge::Top).weight, book::weightFromCode(3)) << h.col;
        EXPECT_EQ(st.edge(Edge::Right).weight, h.mediumRight ? std::optional(book::Weight::Medium) : std::nullopt)
            << h.col;
        EXPECT_EQ(st.edge(Edge::Bottom).lineStyle, book::lineStyleFromCode(1)) << h.col;
    }
    // The link headers carry their text and vertical centring only.
    book::Style linkHeader;
    // Starting from a default style and comparing the whole struct makes a stray font, fill or
    // border on these headers fail too.
    linkHeader.vertical = book::verticalFromCode(2);
    EXPECT_EQ(s.style(3, 10), linkHeader);
    EXPECT_EQ(s.style(3, 11), linkHeader);

    // Values come over with points for commas, padded totals as numbers.
    EXPECT_EQ(rowTexts(s, 4, 2, 8), (Texts{"1", "alpha", "114", "60", "512.5", "54", "480"}));
    // The comma replacement reaches the nick as well, so max,min is shown as max.min in the table.
    // It still has to be text, as the kind check on column 3 confirms.
    EXPECT_EQ(rowTexts(s, 5, 2, 8), (Texts{"2", "max.min", "91", "48", "501", "43", "470.25"}));
    EXPECT_EQ(s.value(4, 4).kind, Value::Kind::Number);
    EXPECT_EQ(s.value(5, 3).kind, Value::Kind::Text);

    const book::Style& place = s.style(4, 2);
    EXPECT_EQ(place.horizontal, book::horizontalFromCode(4));
    EXPECT_EQ(place.indent, 1);
    EXPECT_FALSE(place.bold);
    const book::Style& nick = s.style(4, 3);
    EXPECT_EQ(nick.horizontal, book::horizontalFromCode(2));
    EXPECT_EQ(nick.indent, 1);
    EXPECT_TRUE(nick.bold);
    for (int c = 2; c <= 8; ++c) {
        const book::Style& st = s.style(4, c);
        EXPECT_EQ(st.fontName, "Calibri") << c;
        EXPECT_EQ(st.fontSize, 11) << c;
        EXPECT_EQ(st.edge(Edge::Left).weight, book::weightFromCode(3)) << c;
        EXPECT_EQ(st.edge(Edge::Top).lineStyle, book::lineStyleFromCode(1)) << c;
        // An absent weight means the edge was left unset, which differs from a thin line.
        EXPECT_EQ(st.edge(Edge::Right).weight, c >= 7 ? std::optional(book::Weight::Medium) : std::nullopt) << c;
        if (c >= 4) {
            EXPECT_EQ(st.horizontal, book::horizontalFromCode(3)) << c;
        }
        // Only the last player's row closes the table.
        EXPECT_EQ(s.style(5, c).edge(Edge::Bottom).weight, std::nullopt) << c;
        EXPECT_EQ(s.style(6, c).edge(Edge::Bottom).weight, book::weightFromCode(3)) << c;
    }

    // A link cell holds both the formula and the text it shows, so both are checked.
    const Value& link = s.value(4, 10);
    EXPECT_EQ(link.formula(),
              "=HYPERLINK(\"https://race.example/profile/11/comments/#write\",\"Написать комментарий\")");
    EXPECT_EQ(link.text, "Написать комментарий");
    EXPECT_EQ(shown(s.value(4, 11)),
              "[url=\"https://race.example/profile/11/stats/\"][color=\"#8C8100\"][b][u]alpha[/u][/b][/color][/url]");
    EXPECT_TRUE(s.style(4, 11).isDefault());
}

TEST(EnglishWorkbook, RankFillsRowsAndColoursForumCode)
{
    Written w;
    write(w, englishState());
    // Sheets 1 and 2 keep the grid order, so max,min, the second player, is in row 3 + 2 = 5. On
    // sheet 3 the lowest error share comes first, which moves him to row 4 and the rankless player
    // to row 5.
    const struct {
        int sheet;
        int lastCol;  // of the table
        int forumCol;
        int maniacRow;  // the "Маньяк" player
        int rankless;   // the player without a rank
    } sheets[] = {
        {1, 8, 11, 5, 6}, {2, 7, 10, 5, 6}, {3, 7, 10, 4, 5},  // re-sorted by error share
    };
    // The forum code uses the nick as the grid has it, comma included, although the table beside
    // it shows max.min.
    const std::string maniacCode =
        "[url=\"https://race.example/profile/22/stats/\"][color=\"#BC0143\"][b][u]max,min[/u][/b][/color][/url]";
    for (const auto& c : sheets) {
        const book::Sheet& s = w.frame.sheet(c.sheet);
        for (int col = 2; col <= c.lastCol; ++col) {
            EXPECT_EQ(s.style(c.maniacRow, col).fillIndex, 38) << c.sheet << " col " << col;
            // No fill at all is expected here, not a white one.
            EXPECT_EQ(s.style(c.rankless, col).fillIndex, std::nullopt) << c.sheet << " col " << col;
        }
        EXPECT_EQ(shown(s.value(c.maniacRow, c.forumCol)), maniacCode) << c.sheet;
        // The rankless player keeps his link but gets no forum code.
        EXPECT_EQ(s.value(c.rankless, c.forumCol).kind, Value::Kind::Blank) << c.sheet;
        // The link stands one column left of the forum code on each of the three sheets.
        EXPECT_EQ(s.value(c.rankless, c.forumCol - 1).formula(),
                  "=HYPERLINK(\"https://race.example/profile/33/comments/#write\",\"Написать комментарий\")")
            << c.sheet;
    }
}

TEST(EnglishWorkbook, StageTwoRaceColumnsAndWidths)
{
    // The title follows the typed count, the table the blocks the grid holds.
    const struct {
        // The title starts in column 2 and ends at 4 + typed, so "3" gives 7 and "2" gives 6. Race
        // columns start at 5, so the spacer is at 5 + blocks: three blocks give 8, two give 7.
        // Cases where the two counts differ show which one each part follows.
        const char* typed;
        int blocks;
        int titleLast;
        int spacer;
    } cases[] = {
        {"3", 3, 7, 8},
        {"3", 2, 7, 7},
        {"2", 3, 6, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed + ", blocks " + std::to_string(c.blocks));
        RunState state = englishState();
        // The grid has to be replaced before write(), because the layout takes the number of race
        // columns from it.
        stageTwoStandings(state) = stageTwoGrid(stageTwoPlayers(), c.blocks);
        Written w;
        write(w, state, englishInput(c.typed));
        for (int sheet : {2, 3}) {
            const book::Sheet& s = w.frame.sheet(sheet);
            EXPECT_TRUE(hasMerge(s, {2, 2, 2, c.titleLast})) << sheet;
            // The two sheets differ in the ending of this header: one averages speed, the other
            // error share.
            Texts headers{"Место", "Ник", sheet == 2 ? "Средняя" : "Средний"};
            for (int k = 1; k <= c.blocks; ++k)
                headers.push_back("#" + std::to_string(k));
            // The empty text is the spacer column, so the row read runs without a break from
            // column 2 to the forum code at spacer + 2.
            headers.insert(headers.end(), {"", "ССЫЛКИ", "КОД ДЛЯ ФОРУМА"});
            EXPECT_EQ(rowTexts(s, 3, 2, c.spacer + 2), headers) << sheet;
            // The expected map is rebuilt for each case, so a width left on a column past the last
            // block would be noticed.
            std::map<int, double> widths{{1, 2}, {2, 7}, {3, 18}, {4, 25}};
            for (int col = 5; col < c.spacer; ++col)
                widths[col] = 9;
            widths[c.spacer] = 2;
            widths[c.spacer + 1] = 21;
            widths[c.spacer + 2] = 120;
            EXPECT_EQ(s.columnWidths(), widths) << sheet;
            for (int col = 5; col < c.spacer; ++col) {
                EXPECT_EQ(s.style(3, col).fontSize, 10) << sheet << " col " << col;
                EXPECT_TRUE(s.style(3, col).wrap) << sheet << " col " << col;
                EXPECT_EQ(s.style(3, col).edge(Edge::Right).weight, book::weightFromCode(3)) << sheet << " col " << col;
                EXPECT_EQ(s.style(4, col).edge(Edge::Right).weight, book::weightFromCode(3)) << sheet << " col " << col;
            }
            // With two blocks the links move left together with the spacer, from column 9 to
            // column 8.
            EXPECT_EQ(s.value(4, c.spacer + 1).text, "Написать комментарий") << sheet;
        }
    }
}

TEST(EnglishWorkbook, SpeedSheetTakesSpeedsAndAccuracySheetShares)
{
    Written w;
    write(w, englishState());
    const book::Sheet& speed = w.frame.sheet(2);
    const book::Sheet& accuracy = w.frame.sheet(3);
    EXPECT_EQ(shown(speed.value(2, 2)), "Stage 2: speed");
    EXPECT_EQ(shown(accuracy.value(2, 2)), "Stage 2: accuracy");

    // The short-text race's "ск" and "%ош" columns come before the
    // mini-marathons and are left out.
    EXPECT_EQ(rowTexts(speed, 4, 2, 7), (Texts{"1", "alpha", "400", "410", "400", "390"}));
    EXPECT_EQ(rowTexts(speed, 5, 2, 7), (Texts{"2", "max.min", "390", "395", "390", "385"}));
    EXPECT_EQ(rowTexts(speed, 6, 2, 7), (Texts{"3", "nobody", "370", "380", "370", "360"}));

    // Lowest error share first, the places numbered again.
    EXPECT_EQ(rowTexts(accuracy, 4, 2, 7), (Texts{"1", "max.min", "0.5", "0.25", "0.5", "0.75"}));
    // The average "1,00" becomes the number 1, so its trailing zeros are gone.
    EXPECT_EQ(rowTexts(accuracy, 5, 2, 7), (Texts{"2", "nobody", "1", "1", "1", "1"}));
    EXPECT_EQ(rowTexts(accuracy, 6, 2, 7), (Texts{"3", "alpha", "2.5", "2.5", "3", "2"}));
    // The link must move with its player when the rows are sorted: row 4 now belongs to ID 22, not
    // to alpha's 11.
    EXPECT_EQ(accuracy.value(4, 9).formula(),
              "=HYPERLINK(\"https://race.example/profile/22/comments/#write\",\"Написать комментарий\")");
    // The closing line belongs to the last row after sorting. A border moved along with its player
    // would end up in the middle of the table.
    for (int col = 2; col <= 7; ++col) {
        EXPECT_EQ(accuracy.style(5, col).edge(Edge::Bottom).weight, std::nullopt) << col;
        EXPECT_EQ(accuracy.style(6, col).edge(Edge::Bottom).weight, book::weightFromCode(3)) << col;
    }
}

TEST(EnglishWorkbook, RecordsBlock)
{
    Written w;
    write(w, englishState());
    const book::Sheet& s = w.frame.sheet(1);
    // The block starts at column 12, right after the forum code, with its header in the title row
    // and one merged line per record from row 3 down.
    EXPECT_TRUE(hasMerge(s, {2, 12, 2, 15}));
    EXPECT_EQ(shown(s.value(2, 12)), "РЕКОРДЫ");
    const book::Style& header = s.style(2, 12);
    EXPECT_EQ(header.fillIndex, 3);
    EXPECT_EQ(header.fontRgb, 0xFFFFFFu);
    EXPECT_TRUE(header.bold);
    EXPECT_TRUE(header.wrap);
    EXPECT_EQ(header.horizontal, book::horizontalFromCode(3));

    // The nick keeps its comma in the records lines.
    EXPECT_EQ(columnTexts(s, 12, 3, 5), (Texts{"в 2-м заезде рекорд у max,min", "в 5-м заезде рекорд у max,min", ""}));
    for (int r : {3, 4}) {
        EXPECT_TRUE(hasMerge(s, {r, 12, r, 15})) << r;
        const book::Style& line = s.style(r, 12);
        EXPECT_EQ(line.fillIndex, 1) << r;
        EXPECT_EQ(line.fontRgb, 0xFFFFFFu) << r;
        EXPECT_TRUE(line.bold) << r;
        EXPECT_EQ(line.horizontal, book::horizontalFromCode(2)) << r;
    }

    // A list without a bar, or none at all, gives no lines and no header.
    RunState quiet = englishState();
    // Column 1 holds the record lists. The player with two records loses his, and alpha gets a "7"
    // without a bar, so no player has a usable list left.
    quiet.results.setCell(1, 2, "");
    quiet.results.setCell(1, 1, "7");
    Written none;
    write(none, quiet);
    EXPECT_EQ(none.frame.sheet(1).value(2, 12).kind, Value::Kind::Blank);
    EXPECT_EQ(none.frame.sheet(1).value(3, 12).kind, Value::Kind::Blank);
    // A blank value alone would not reveal an empty merged header, so the merge is checked
    // separately.
    EXPECT_FALSE(hasMerge(none.frame.sheet(1), {2, 12, 2, 15}));
}

TEST(EnglishWorkbook, AuthorBlockBelowStageOneOnly)
{
    Written w;
    write(w, englishState());
    // Four grid rows: the header row of the authors is row 4 + 4.
    const book::Sheet& s = w.frame.sheet(1);
    // The block sits two rows below the last player in row 6. Column 3 reads empty because the
    // author spans columns 2 and 3, which puts the title in column 4.
    EXPECT_EQ(rowTexts(s, 8, 2, 4), (Texts{"Автор", "", "Название"}));
    EXPECT_EQ(rowTexts(s, 9, 2, 4), (Texts{"Jane Austen", "", "Emma"}));
    EXPECT_EQ(rowTexts(s, 10, 2, 4), (Texts{"Jack London", "", "White Fang"}));
    EXPECT_TRUE(hasMerge(s, {9, 4, 9, 5}));
    EXPECT_EQ(s.value(7, 2).kind, Value::Kind::Blank);
    // Rows 7 to 12 cover the place the block would take under a table of three players, with a
    // margin on both sides.
    for (int sheet : {2, 3})
        for (int r = 7; r <= 12; ++r)
            EXPECT_EQ(w.frame.sheet(sheet).value(r, 2).kind, Value::Kind::Blank) << sheet << " row " << r;
}

TEST(EnglishWorkbook, DetailedSheetIsAPlainCopyOfStageOne)
{
    Written w;
    const RunState state = englishState();
    write(w, state);
    // A grid cell at column c, row r lands at sheet row r + 1, column c + 1, header row included,
    // so max,min from grid row 2 is in sheet row 3.
    const book::Sheet& s = w.frame.sheet(4);
    EXPECT_EQ(rowTexts(s, 1, 1, 12), (Texts{"", "Рекорд", "Ранг", "ID", "Ник", "Short Text очки", "Обычка очки",
                                            "Итог очки", "ср.ск.м", "ср %ош м", "ср.ск.s", "ср.ск.о"}));
    EXPECT_EQ(rowTexts(s, 3, 1, 12),
              (Texts{"2", "2|5|", "Маньяк", "22", "max.min", "48", "43", "91", "390", "0.5", "501", "470.25"}));
    // Four rows by twelve columns is the entire grid. Unlike on the first three sheets, rank gives
    // no fill here.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 12; ++c)
            EXPECT_TRUE(s.style(r, c).isDefault()) << r << ", " << c;
    EXPECT_TRUE(s.merges().empty());
    EXPECT_TRUE(s.columnWidths().empty());
}

TEST(EnglishWorkbook, MissingHeaderLeavesItsColumnEmpty)
{
    RunState state = englishState();
    // Columns are found by header text, so renaming the header hides the data under it although
    // the cells are still there.
    state.results.setCell(11, 0, "другое");             // no "ср.ск.о"
    stageTwoStandings(state).setCell(3, 0, "Профиль");  // no "ID": no links on stage 2
    Written w;
    write(w, state);
    const book::Sheet& s = w.frame.sheet(1);
    // The heading on the sheet is the layout's own text and stays, as does the border, so the
    // table keeps its shape around the empty column.
    EXPECT_EQ(shown(s.value(3, 8)), "ср.ск Обычный in English");
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(s.value(r, 8).kind, Value::Kind::Blank) << r;
        EXPECT_EQ(s.style(r, 8).edge(Edge::Right).weight, book::weightFromCode(3)) << r;
    }
    EXPECT_EQ(rowTexts(w.frame.sheet(2), 3, 9, 10), (Texts{"ССЫЛКИ", "КОД ДЛЯ ФОРУМА"}));
    // Both addresses contain the profile ID. Without that column neither a link nor a forum code
    // can be built, even for players with a rank.
    EXPECT_EQ(w.frame.sheet(2).value(4, 9).kind, Value::Kind::Blank);
    EXPECT_EQ(w.frame.sheet(2).value(4, 10).kind, Value::Kind::Blank);
}

TEST(EnglishWorkbook, EmptyStageTwoKeepsItsFrame)
{
    RunState state = englishState();
    // A grid with a header row only: the two race blocks are still known from it, so #1 and #2
    // appear without any player.
    stageTwoStandings(state) = stageTwoGrid({}, 2);
    Written w;
    write(w, state, englishInput("2"));
    for (int sheet : {2, 3}) {
        const book::Sheet& s = w.frame.sheet(sheet);
        EXPECT_TRUE(hasMerge(s, {2, 2, 2, 6})) << sheet;
        EXPECT_EQ(rowTexts(s, 3, 2, 9), (Texts{"Место", "Ник", sheet == 2 ? "Средняя" : "Средний", "#1", "#2", "",
                                               "ССЫЛКИ", "КОД ДЛЯ ФОРУМА"}))
            << sheet;
        // Row 3 is the header row, so nothing may be written below it, not even a closing border.
        EXPECT_EQ(s.lastRow(), 3) << sheet;
    }
}

TEST(EnglishWorkbook, CountThatIsNoNumberStopsTheExport)
{
    Written w;
    // The exception is caught by hand because its message matters: it has to name the field and
    // quote the typed text, so the user can find the mistake. FAIL() covers the case where nothing
    // is thrown.
    try {
        write(w, englishState(), englishInput("три"));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("мини-марафонов"), std::string::npos) << what;
        EXPECT_NE(what.find("три"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace tabulon
