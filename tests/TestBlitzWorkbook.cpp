/*
 * Checks the workbook made from finished Blitz results, cell by cell in memory and once as a saved
 * file. blitzState supplies a results grid of the same six columns that a Blitz run leaves, cut to
 * the wanted number of players. writeBlitzWorkbook turns it into a table with profile links and
 * congratulation texts beside it, and the tests read these back from the first sheet. saveBlitz is
 * checked for its result and for the file's existence, not for the contents.
 */
#include "export/Exports.h"
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using book::Value;
using testing::gridOf;

// Takes 0 to 4 players, since the slice keeps the heading row and the first `players` rows after
// it. The rows carry the awkward values on purpose: a comma and a leading "=" in nicks, a
// zero-padded speed, and record cells both filled and holding a single space.
RunState blitzState(int players)
{
    const std::vector<std::vector<std::string>> rows = {
        {"", "Рекорд", "Ранг", "ID", "Ник", "Скорость"}, {"1", "5", "Гонщик", "100", "A,b", "402"},
        {"2", " ", "Чемпион", "200", "=B", "399"},       {"3", "2, 3", "Новичок", "300", "C", "0380"},
        {"4", " ", "Профи", "400", "D", "200"},
    };
    RunState state;
    state.results = gridOf({rows.begin(), rows.begin() + players + 1});
    state.raceOrdinal = "двадцать второй";
    state.forumLink = "https://forum.example/t/9";
    return state;
}

const exporting::Sites kSites{"https://race.example", "https://stats.example"};

TEST(BlitzWorkbook, TableOnTheFirstSheet)
{
    book::Workbook wb;
    writeBlitzWorkbook(wb, blitzState(4), kSites, "https://forum.example/t/9");
    const book::Sheet& s = wb.sheet(1);
    // The number in the name does not follow the position: the first of the five sheets is the one
    // called "Лист5".
    EXPECT_EQ(s.name(), "Лист5");
    EXPECT_EQ(wb.sheetCount(), 5);

    // The headings sit in sheet row 2, so the player in grid row r is found in sheet row r + 2.
    for (int c = 2; c <= 4; ++c) {
        const book::Style& h = s.style(2, c);
        EXPECT_EQ(h.fillIndex, 1);
        EXPECT_EQ(h.fontRgb, 0xFFFFFFu);
        EXPECT_TRUE(h.bold);
        EXPECT_EQ(h.fontSize, 11);
        EXPECT_EQ(h.horizontal, book::horizontalFromCode(3));
    }
    EXPECT_EQ(s.value(2, 2).text, "Место");
    EXPECT_EQ(s.value(2, 3).text, "Ник");
    EXPECT_EQ(s.value(2, 4).text, "Скорость");
    EXPECT_EQ(s.style(2, 6).vertical, book::verticalFromCode(2));
    // The whole map is compared, so a width set on one more column fails the test too.
    const std::map<int, double> widths{{1, 2}, {2, 7}, {3, 14.86}, {4, 9.71}, {5, 2}, {6, 48}, {7, 48}};
    EXPECT_EQ(s.columnWidths(), widths);
    for (int r = 2; r <= 6; ++r)
        EXPECT_EQ(s.rowHeights().at(r), 15) << r;

    // Values as the grid holds them: the comma stays, "0380" shows 380.
    EXPECT_EQ(s.value(3, 3).text, "A,b");
    EXPECT_EQ(s.value(4, 3).text, "=B");
    EXPECT_FALSE(s.value(4, 3).isFormula());
    EXPECT_EQ(s.value(5, 4).kind, Value::Kind::Number);
    EXPECT_EQ(s.value(5, 4).number, 380);

    EXPECT_EQ(s.style(3, 2).fillIndex, 48);
    EXPECT_EQ(s.style(3, 2).fontRgb, 0xFFFFFFu);
    EXPECT_EQ(s.style(3, 3).fillIndex, 40);
    EXPECT_FALSE(s.style(4, 3).fillIndex);  // no such rank
    EXPECT_EQ(s.style(3, 4).fillIndex, 34);
    // A record list other than " " makes the speed red and bold.
    EXPECT_EQ(s.style(3, 4).fontRgb, 0xFF0000u);
    EXPECT_TRUE(s.style(3, 4).bold);
    EXPECT_FALSE(s.style(4, 4).fontRgb);
    EXPECT_FALSE(s.style(4, 4).bold);
    EXPECT_TRUE(s.style(5, 4).bold);

    // Row 6 is the fourth player, and the 400 in the address is that player's ID from the grid,
    // not the place or the speed.
    EXPECT_EQ(s.value(6, 6).text, "https://race.example/profile/400/comments/#write");
    EXPECT_FALSE(s.value(6, 6).isFormula());
    // The picture number follows the place, and the greeting differs between the winner and the
    // third place. The fourth player gets no text, hence the blank cell in row 6.
    EXPECT_EQ(s.value(3, 7).text,
              "[img]https://stats.example/outsiders/blitz/blitz1.png[/img]\r\n[b]Победителю "
              "[url=https://forum.example/t/9]двадцать второй Блиц-гонки Аутсайдеров[/url]! Поздравляем![/b]");
    EXPECT_EQ(s.value(5, 7).text,
              "[img]https://stats.example/outsiders/blitz/blitz3.png[/img]\r\n[b]Призеру "
              "[url=https://forum.example/t/9]двадцать второй Блиц-гонки Аутсайдеров[/url]! Поздравляем![/b]");
    EXPECT_EQ(s.value(6, 7).kind, Value::Kind::Blank);
}

// The state still holds a forum link here, yet the text shows "[url=]": the link passed as an
// argument is used even when it is empty. With two players the table ends at row 4, and no text
// for a third place is written below it.
TEST(BlitzWorkbook, FewerThanThreePlayers)
{
    book::Workbook wb;
    writeBlitzWorkbook(wb, blitzState(2), kSites, "");
    const book::Sheet& s = wb.sheet(1);
    EXPECT_NE(s.value(4, 7).text.find("blitz2.png"), std::string::npos);
    EXPECT_NE(s.value(4, 7).text.find("[url=]"), std::string::npos);  // the field was still empty
    EXPECT_EQ(s.lastRow(), 4);
}

TEST(BlitzWorkbook, SavedWithTheRunsLinkFirst)
{
    testing::TempDir dir;
    const auto target = dir.path() / "blitz.xlsx";
    // The input gets no forum link; the only one at hand is in the state from blitzState.
    RunInput input;
    input.site = kSites.site;
    input.statsSite = kSites.stats;
    testing::RecordingHost host;
    const ExportResult result = saveBlitz(blitzState(3), input, host, target);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(host.logLines.empty());  // no progress lines for Blitz
}

}  // namespace
}  // namespace tabulon
