/*
 * Runs the Blitz competition over small series of generated result pages and checks the results
 * grid, messages and log lines it leaves behind. A run test builds entries with racer(), and
 * runBlitzPages writes them out as numbered pages and calls runBlitz. The assertions then read the
 * host and state held in a BlitzRun. Each run test makes its own BlitzRun, so nothing carries over
 * from one run to the next. The wording of the race ordinal is checked on its own, without any
 * pages.
 */
#include "competitions/Blitz.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;
using testing::RecordingHost;
using testing::row;

// Numbers outside 10 to 50 take the nearest end of the range: 9 reads as the tenth and 51 as the
// fiftieth. In compound numbers only the last word is an ordinal, while round tens have a single
// word of their own.
TEST(RaceOrdinalWord, EveryDecadeSpelledRight)
{
    const struct {
        int number;
        const char* word;
    } cases[] = {
        {10, "десятой"},          {11, "одиннадцатой"},       {19, "девятнадцатой"},
        {20, "двадцатой"},        {21, "двадцать первой"},    {22, "двадцать второй"},
        {23, "двадцать третьей"}, {26, "двадцать шестой"},    {29, "двадцать девятой"},
        {30, "тридцатой"},        {34, "тридцать четвертой"}, {40, "сороковой"},
        {47, "сорок седьмой"},    {50, "пятидесятой"},        {9, "десятой"},
        {51, "пятидесятой"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raceOrdinalWord(c.number), c.word) << c.number;
}

// An empty position stands for a racer who has no place in that race. The id is derived from the
// nick, so the same nick on several pages is the same player, and "Ace" shows up in the grid as
// "id-Ace".
Entry racer(const std::string& nick, const std::string& position, const std::string& speed, bool record = false)
{
    Entry e;
    e.nick = nick;
    e.id = "id-" + nick;
    e.position = position;
    e.speed = speed;
    e.record = record;
    return e;
}

// Owned by the test rather than by runBlitzPages, so that what the run recorded can still be read
// after the helper has returned and its temporary directory object is gone.
struct BlitzRun {
    RecordingHost host;
    RunState state;
};

// The number of races may exceed the number of pages, which is how a test gets a missing file. A
// null speedLimit leaves the default of RunInput in force.
void runBlitzPages(BlitzRun& b, const std::vector<Page>& pages, int races, const char* speedLimit = nullptr)
{
    testing::TempDir dir;
    testing::writeSeries(dir.path(), pages);
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts["races"] = std::to_string(races);
    // Ends up as the ordinal "двадцать второй" in the state, which the first run test expects.
    input.counts["race-number"] = "22";
    input.forumLink = "https://forum.example/t/1";
    if (speedLimit)
        input.speedLimit = speedLimit;
    runBlitz(input, b.host, b.state);
}

// Starts at row 1 because row 0 holds the headings. Grid::cell takes the column first, then the
// row.
std::vector<std::string> column(const Grid& g, int c)
{
    std::vector<std::string> out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(g.cell(c, r));
    return out;
}

TEST(Blitz, BestSpeedOfTheScoredRacesAndRecords)
{
    // Ace's 900 has no position and is passed over, so the best of 512 and 505 remains, and the
    // records come from races 1 and 3. Two has 480, 700 and 520, so 700 wins and puts Two first. A
    // player without records gets a single space, not an empty cell.
    const std::vector<Page> pages = {
        Page{{racer("Ace", "1", "512", true), racer("Two", "2", "480")}},
        Page{{racer("Two", "1", "700"), racer("Ace", "", "900")}},  // no position: no points cell
        Page{{racer("Two", "1", "520"), racer("Ace", "2", "505", true)}},
    };
    BlitzRun b;
    runBlitzPages(b, pages, 3);
    const Grid& g = b.state.results;
    EXPECT_EQ(row(g, 0), (std::vector<std::string>{"", "Рекорд", "Ранг", "ID", "Ник", "Скорость"}));
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"1", " ", "Любитель", "id-Two", "Two", "700"}));
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"2", "1, 3", "Любитель", "id-Ace", "Ace", "512"}));
    EXPECT_EQ(b.state.raceOrdinal, "двадцать второй");
    EXPECT_EQ(b.state.forumLink, "https://forum.example/t/1");
    EXPECT_TRUE(b.state.resultsShown);
}

// The order is descending by text, so "480" stands before "1005" because '4' is greater than '1'.
// Without the padding "95" would come first of all; as "095" it goes last.
TEST(Blitz, SpeedsSortAsTextWithTwoDigitsPadded)
{
    const std::vector<Page> pages = {
        Page{{racer("Slow", "3", "95"), racer("Mid", "2", "480"), racer("Fast", "1", "1005")}},
    };
    BlitzRun b;
    runBlitzPages(b, pages, 1, "0");
    EXPECT_EQ(column(b.state.results, 5), (std::vector<std::string>{"480", "1005", "095"}));
}

TEST(Blitz, RacesBelowTheLimitStillCountForTheBestSpeed)
{
    // 300 is below the default limit of 350: the points cell is "0", and the
    // race counts all the same.
    const std::vector<Page> pages = {Page{{racer("Slow", "1", "300")}}};
    BlitzRun b;
    runBlitzPages(b, pages, 1);
    EXPECT_EQ(column(b.state.results, 5), std::vector<std::string>{"300"});
}

// A racer who never had a position stays in the table with a speed of "0", not the 250 on the
// page, and so sorts below the winner.
TEST(Blitz, NoPositionAnywhereLeavesBestSpeedZero)
{
    const std::vector<Page> pages = {Page{{racer("Left", "", "250"), racer("Won", "1", "400")}}};
    BlitzRun b;
    runBlitzPages(b, pages, 1);
    EXPECT_EQ(column(b.state.results, 4), (std::vector<std::string>{"Won", "Left"}));
    EXPECT_EQ(column(b.state.results, 5), (std::vector<std::string>{"400", "0"}));
}

TEST(Blitz, LogLinesAndMissingFile)
{
    BlitzRun b;
    runBlitzPages(b, {Page{{racer("A", "1", "400")}}}, 2);
    EXPECT_EQ(b.host.messages,
              (std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1! Расчеты будут неверны!",
                                        "Не найден файл заезда: 2.html."}));
    EXPECT_EQ(b.host.captions.front(), "Tabulon [Blitz]");
    // The order matters as much as the wording: the total and the best speed are worked out before
    // the columns are removed. The points column has an opening line but no closing one. Only the
    // end of the log is compared, so lines logged earlier may vary, apart from the very first one
    // checked below.
    const std::vector<std::string> expected = {
        "Закончили заполнять игроков",
        "Выводим итоговую колонку",
        "Закончили выводить итоговую колонку",
        "Считаем лучшую скорость",
        "Закончили считать лучшую скорость",
        "удаляем лишние столбцы вначале",
        "Закончили удалять лишние столбцы вначале",
        "Удаляем дубликаты столбца Время",
        "Закончили удалять дубликаты столбца Время",
        "Удаляем дубликаты столбцов Ник ИД Ранг Рекорд",
        "Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд",
        "При необходимости удаляем столбец очки",
        "При необходимости удаляем столбец %ош",
        "Закончили удалять столбец %ош",
        "При необходимости удаляем столбец ош",
        "Закончили удалять столбец ош",
        "При необходимости удаляем столбец ск",
        "Закончили удалять столбец ск",
        "При необходимости удаляем столбец ПОЗИЦИЯ",
        "Закончили удалять столбец ПОЗИЦИЯ",
    };
    const std::vector<std::string> tail(b.host.logLines.end() - static_cast<long>(expected.size()),
                                        b.host.logLines.end());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(b.host.logLines[0], "Выбран режим Blitz");
}

// The error has to name both the page and the quoted nick, so that the user can find the bad entry
// in a series of many files.
TEST(Blitz, PositionThatIsNoNumberEndsTheRun)
{
    BlitzRun b;
    try {
        runBlitzPages(b, {Page{{racer("A", "first", "400")}}}, 1);
        FAIL() << "no error";
    } catch (const RunError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("1.html"), std::string::npos) << what;
        EXPECT_NE(what.find("\"A\""), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace tabulon
