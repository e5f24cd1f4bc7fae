/*
 * Runs two race-series modes end to end, Big Races and Survival, on generated race pages and
 * checks the grids, removal lists, messages, captions and log lines they leave. A test describes
 * its races as Page entries, and runMode writes them to disk and starts one of the modes, which
 * fills the state and host held in an Outcome. Survival also asks the host for profiles, so its
 * tests set the fake's answers before the run and read the requests it recorded afterwards.
 */
#include "competitions/BigRaces.h"
#include "competitions/Survival.h"
#include "webstats/ProfileSource.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <map>

namespace tabulon {
namespace {

using testing::row;

using testing::Entry;
using testing::Page;
using testing::RecordingHost;
using testing::TempDir;

// Best error-free speeds by ID; an ID without one fails as a dropped
// request would.
class FakeProfiles : public testing::FakeProfileSource {
public:
    // Keyed by the full ID that result() builds, such as "id-Stays", not by the bare nick. A value
    // of "0" still yields a page, which is a different case from having no entry at all.
    std::map<std::string, std::string> bestSpeeds;

    // Answers with just the one table row holding the best speed, label and unit included, instead
    // of a whole profile page. The game type in the request does not affect the answer.
    std::optional<std::string> page(const ProfileRequest& request) const override
    {
        const auto it = bestSpeeds.find(request.id);
        if (it == bestSpeeds.end())
            return std::nullopt;
        return "<tr><th>Лучшая скорость:</th>\r\n<td>" + it->second + " зн/мин</td></tr>\r\n";
    }
};

// Owns the fake, so the pointer from profiles() stays valid as long as the host does, and tests
// can reach the fake directly through the public field.
class Host : public RecordingHost {
public:
    FakeProfiles fake;
    ProfileSource* profiles() override { return &fake; }
};

// The ID is derived from the nick, so entries with the same nick also share an ID. Numbers are
// passed as page text, with a decimal comma in the percentage.
Entry result(const std::string& nick, const std::string& speed, const std::string& errors = "1",
             const std::string& pct = "0,5")
{
    Entry e;
    e.nick = nick;
    e.id = "id-" + nick;
    e.speed = speed;
    e.errors = errors;
    e.errorPct = pct;
    return e;
}

struct Outcome {
    Host host;
    RunState state;
};

// The race count is passed separately from the pages so that a test can ask for more races than
// there are files. Pages are numbered from 1: pages[0] becomes 1.html, the only file named in the
// input. The directory is local to this call, so checks made afterwards rely on what is in the
// outcome.
void runMode(Outcome& o, bool bigRaces, const std::vector<Page>& pages, int races)
{
    TempDir dir;
    testing::writeSeries(dir.path(), pages);
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts["races"] = std::to_string(races);
    if (bigRaces)
        runBigRaces(input, o.host, o.state);
    else
        runSurvival(input, o.host, o.state);
}

// Collects a column from top to bottom without its header, so the result also shows the row order.
// Grid cells are addressed column first, then row.
std::vector<std::string> column(const Grid& g, const std::string& header)
{
    const int c = g.findColumn(header);
    std::vector<std::string> out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(g.cell(c, r));
    return out;
}

TEST(BigRaces, FinalLayoutOfBothTables)
{
    std::vector<Page> pages;
    for (int n = 1; n <= 5; ++n) {
        Entry fast = result("Fast", "503");
        fast.record = n == 2 || n == 5;
        fast.rankDigit = "6";
        // Slow averages (95 + 4 * 96) / 5 = 95,8. The percentages mix "3" and "3,0" to show that
        // both spellings count as the same number.
        pages.push_back(Page{{fast, result("Slow", n == 1 ? "95" : "96", "2", n <= 3 ? "3" : "3,0")}});
    }
    Outcome o;
    runMode(o, true, pages, 5);
    const Grid& g = o.state.results;
    // Five leading columns, three for each race and three totals: 5 + 15 + 3 = 23.
    EXPECT_EQ(g.colCount(), 3 * 5 + 8);
    EXPECT_EQ(row(g, 0), (std::vector<std::string>{"Место", "Рекорд", "Ник", "ID",  "Ранг",  "ск",     "ош",     "%ош",
                                                   "ск",    "ош",     "%ош", "ск",  "ош",    "%ош",    "ск",     "ош",
                                                   "%ош",   "ск",     "ош",  "%ош", "cр.ск", "ошибок", "ср % ош"}));
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"1",   "2|5|", "Fast", "id-Fast", "Маньяк", "503", "1",   "0,5",
                                                   "503", "1",    "0,5",  "503",     "1",      "0,5", "503", "1",
                                                   "0,5", "503",  "1",    "0,5",     "503",    "5",   "0,5"}));
    // A player without records gets a single space here, not an empty cell.
    EXPECT_EQ(g.cell(1, 2), " ");
    // Column 20 is the first one after the five leading and fifteen race columns. The whole part
    // is padded to three digits.
    EXPECT_EQ(g.cell(20, 2), "095,8");
    EXPECT_EQ(g.cell(22, 2), "3,00");

    const Grid& a = accuracyStandings(o.state);
    // The speeds and their average are gone: 5 + 2 * 5 + 2 = 17.
    EXPECT_EQ(a.colCount(), 2 * 5 + 7);
    EXPECT_EQ(row(a, 0), (std::vector<std::string>{"Место", "Рекорд", "Ник", "ID", "Ранг", "ош", "%ош", "ош", "%ош",
                                                   "ош", "%ош", "ош", "%ош", "ош", "%ош", "ошибок", "ср % ош"}));
    EXPECT_EQ(column(a, "Ник"), (std::vector<std::string>{"Fast", "Slow"}));
    EXPECT_EQ(column(a, "Место"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(o.state.authors.counter, 5);
}

// A averages 95,5. Compared as text, "95,5" would come before "503" in descending order; the
// leading zero in "095,5" puts it last.
TEST(BigRaces, AverageSpeedsSortAsText)
{
    std::vector<Page> pages;
    for (int n = 1; n <= 6; ++n)
        pages.push_back(Page{{result("A", n % 2 ? "95" : "96"), result("B", "503"), result("C", "403")}});
    Outcome o;
    runMode(o, true, pages, 6);
    EXPECT_EQ(column(o.state.results, "cр.ск"), (std::vector<std::string>{"503", "403", "095,5"}));
    EXPECT_EQ(column(o.state.results, "Ник"), (std::vector<std::string>{"B", "C", "A"}));
}

TEST(BigRaces, FewerThanFiveRacesLeaveTheStandings)
{
    // Four races: nobody is ranked.
    std::vector<Page> four(4, Page{{result("A", "300"), result("B", "200")}});
    Outcome o;
    runMode(o, true, four, 4);
    EXPECT_EQ(o.state.results.rowCount(), 1);
    EXPECT_EQ(accuracyStandings(o.state).rowCount(), 1);

    // Five races, one missed: the divisor is 4 and the player is out.
    std::vector<Page> five;
    for (int n = 1; n <= 5; ++n) {
        Page p{{result("All", "300")}};
        if (n != 3)
            p.entries.push_back(result("Missed", "400"));
        // Missed has the higher speed, so its absence from the standings comes from the skipped
        // third race and not from its result.
        five.push_back(p);
    }
    Outcome m;
    runMode(m, true, five, 5);
    EXPECT_EQ(column(m.state.results, "Ник"), std::vector<std::string>{"All"});
}

TEST(BigRaces, NicksMatchExactly)
{
    std::vector<Page> pages(5, Page{{result("Zebra", "300"), result("zebra", "310"), result("Zebra", "320")}});
    Outcome o;
    runMode(o, true, pages, 5);
    // The second "Zebra" of each page overwrites the first one's cells.
    EXPECT_EQ(column(o.state.results, "Ник"), (std::vector<std::string>{"Zebra", "zebra"}));
    EXPECT_EQ(column(o.state.results, "cр.ск"), (std::vector<std::string>{"320", "310"}));
}

// Each value is the same in all five races, so the average equals the input and only its
// formatting is tested. "3", "0" and "10" gain two decimals, while "12" stays as it is, so the
// padding does not apply to every whole number.
TEST(BigRaces, AveragePercentages)
{
    const struct {
        const char* pct;
        const char* average;
    } cases[] = {{"3", "3,00"}, {"0", "0,00"}, {"10", "10,00"}, {"0,5", "0,5"}, {"1,25", "1,25"}, {"12", "12"}};
    for (const auto& c : cases) {
        std::vector<Page> pages(5, Page{{result("A", "300", "1", c.pct)}});
        Outcome o;
        runMode(o, true, pages, 5);
        EXPECT_EQ(column(o.state.results, "ср % ош"), std::vector<std::string>{c.average}) << c.pct;
    }
}

TEST(BigRaces, LogLines)
{
    std::vector<Page> pages(1, Page{{result("A", "300")}});
    Outcome o;
    runMode(o, true, pages, 1);
    // Skips the first six lines, of which only the very first is checked, and pins the exact order
    // of the rest.
    const std::vector<std::string> tail(o.host.logLines.begin() + 6, o.host.logLines.end());
    EXPECT_EQ(o.host.logLines[0], "Выбран режим БГ");
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  "Закончили заполнять игроков", "Подсчитываем средние", "Удаляем лишние столбцы вначале",
                  "Закончили удалять столбцы вначале", "Закончили подсчитывать средние",
                  "Удаляем дубляжи столбцов Время и Позиция", "Закончили удалять дубляжи столбцов Время и Позиция",
                  "Удаляем дубляжи столбцов Ник ИД и Ранг", "Закончили удалять дубляжи столбцов Ник ИД и Ранг",
                  "Удаляем дубляжи столбцов Ошибок и ош", "Закончили удалять дубляжи столбцов Ошибок и ош"}));
    EXPECT_EQ(o.host.captions.front(), "Tabulon [Режим Большие Гонки]");
}

TEST(BigRaces, SpeedThatIsNoNumberEndsTheRunNamingWhere)
{
    std::vector<Page> pages(2, Page{{result("A", "300")}});
    // The second page is written as 2.html, the file name the error has to contain along with the
    // nick and the bad value.
    pages[1].entries[0].speed = "fast";
    try {
        Outcome o;
        runMode(o, true, pages, 2);
        FAIL() << "no error";
    } catch (const RunError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("2.html"), std::string::npos) << what;
        EXPECT_NE(what.find("\"A\""), std::string::npos) << what;
        EXPECT_NE(what.find("fast"), std::string::npos) << what;
    }
}

TEST(BigRaces, MissingRaceFilesLeaveHeaderlessColumns)
{
    std::vector<Page> pages(5, Page{{result("A", "300")}});
    Outcome o;
    // Only the first absent file, 6.html, is named in the messages, although 7.html is absent too.
    runMode(o, true, pages, 7);
    const Grid& g = o.state.results;
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(o.host.messages,
              (std::vector<std::string>{"Выбрано 7 заездов, но файлов только 5!", "Не найден файл заезда: 6.html."}));
    // Races 6 and 7 never got headers: their columns stay between the last
    // read race and the totals.
    const int average = g.findColumn("cр.ск");
    EXPECT_EQ(g.cell(average - 1, 0), "");
    EXPECT_EQ(g.cell(average, 1), "300");  // the missing races count as not driven: 1500 / (7 - 2)
}

// Errors and percentages keep their defaults, so players on these pages differ in speed and in the
// number of races driven.
Page survivalPage(const std::vector<std::pair<std::string, std::string>>& players)
{
    Page p;
    for (const auto& [nick, speed] : players)
        p.entries.push_back(result(nick, speed));
    return p;
}

TEST(Survival, CreditedSpeedsDecideWhoStays)
{
    // Averages: Stays 401,5; Out 401,5; Nomile 300; Failed 250.
    std::vector<Page> pages = {
        survivalPage({{"Stays", "401"}, {"Out", "401"}, {"Nomile", "300"}, {"Failed", "250"}}),
        survivalPage({{"Stays", "402"}, {"Out", "402"}, {"Nomile", "300"}, {"Failed", "250"}}),
    };
    Outcome o;
    // The credited speed is 70% of the best one: 500 gives 350, which an average of 401,5 meets,
    // while 600 gives 420, which it does not. Failed has no entry, so its request fails; Nomile's
    // zero counts as no mileage.
    o.host.fake.bestSpeeds = {{"id-Stays", "500"}, {"id-Out", "600"}, {"id-Nomile", "0"}};
    runMode(o, false, pages, 2);
    const Grid& g = o.state.results;
    EXPECT_EQ(g.cell(g.colCount() - 1, 0), "зачетная ск");
    // Equal race counts: the descending sort reverses the order the errors
    // sort left in the place column.
    EXPECT_EQ(column(g, "Ник"), (std::vector<std::string>{"Failed", "Stays"}));
    // A failed request does not remove the player; the credited speed is left as a space.
    EXPECT_EQ(column(g, "зачетная ск"), (std::vector<std::string>{" ", "350"}));
    EXPECT_EQ(column(g, "заездов"), (std::vector<std::string>{"02", "02"}));
    EXPECT_EQ(o.state.removed,
              (std::vector<std::string>{"Nomile ср.ск = 300 нет пробега ", "Out ср.ск = 401,5    з.ск = 420"}));
    EXPECT_EQ(o.host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 1 из 4 запросов."});
    EXPECT_NE(std::find(o.host.logLines.begin(), o.host.logLines.end(), "Нет данных профиля: Failed"),
              o.host.logLines.end());
    EXPECT_EQ(o.host.fake.asked.size(), 4u);
    EXPECT_EQ(o.host.fake.asked[0].gameType, "noerror");
    EXPECT_EQ(o.host.captions.back(), "Tabulon [Режим Гонки на Выживание]");
}

// Without a site address nobody can be judged by credited speed, so both players stay.
TEST(Survival, NoSiteAddressNoRequestsOneMessage)
{
    std::vector<Page> pages = {survivalPage({{"A", "300"}, {"B", "200"}})};
    Outcome o;
    o.host.fake.site = false;
    runMode(o, false, pages, 1);
    EXPECT_TRUE(o.host.fake.asked.empty());
    EXPECT_EQ(o.host.messages, std::vector<std::string>{"Адрес сайта не задан: данные профилей не загружены."});
    EXPECT_EQ(column(o.state.results, "Ник"), (std::vector<std::string>{"A", "B"}));
}

// Ten comes first with 300 against 500 because it drove more races. Both pass the credited speed,
// 280 and 350, so neither is removed. The counts are padded to two digits, "10" and "03", which
// also keeps their order right as text.
TEST(Survival, RacesDrivenOrderTheStandings)
{
    std::vector<Page> pages;
    for (int n = 1; n <= 10; ++n) {
        Page p = survivalPage({{"Ten", "300"}});
        if (n <= 3)
            p.entries.push_back(result("Three", "500"));
        pages.push_back(p);
    }
    Outcome o;
    o.host.fake.bestSpeeds = {{"id-Ten", "400"}, {"id-Three", "500"}};
    runMode(o, false, pages, 10);
    EXPECT_EQ(column(o.state.results, "заездов"), (std::vector<std::string>{"10", "03"}));
    EXPECT_EQ(column(o.state.results, "Ник"), (std::vector<std::string>{"Ten", "Three"}));
    // One column more than the Big Races layout for the same number of races: 30 + 9 = 39.
    EXPECT_EQ(o.state.results.colCount(), 3 * 10 + 9);
    EXPECT_EQ(o.state.results.cell(0, 0), "");
}

}  // namespace
}  // namespace tabulon
