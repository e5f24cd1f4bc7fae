/*
 * Checks the English run end to end: small race series are written as pages to a temporary folder,
 * runEnglish reads them back, and the tests compare both stages' grids, the log, messages,
 * captions and profile requests. A test fills a Series with entries, sets options, speed limit and
 * fake profile pages on an Outcome, and then calls run, which must come last because it copies the
 * race counts into the input and starts the run. Stage one is read from state.results and stage
 * two through stageTwoStandings. Expected cells are worked out by hand from place, speed and error
 * percentage. The final test uses sample pages from the test data folder instead of generated
 * ones.
 */
#include "competitions/English.h"
#include "reading/PageText.h"
#include "webstats/ProfileSource.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

namespace tabulon {
namespace {

using testing::Entry;
using testing::goldenLines;
using testing::linesDiff;
using testing::Page;
using testing::RecordingHost;
using testing::row;
using testing::TempDir;

namespace fs = std::filesystem;

// Expected log lines, one a line; "{picked}" stands for the picked file.
const std::filesystem::path kGolden = std::filesystem::path(TABULON_TEST_DATA) / "golden";

using FakeProfiles = testing::ProfilePages;

class Host : public RecordingHost {
public:
    // Keyed by game type and player id. It also records each request in asked, so tests can check
    // the order of lookups as well as their results.
    FakeProfiles fake;
    // When false, profiles() returns null, which stands for a program that has no way to fetch
    // profiles at all.
    bool hasSource = true;
    ProfileSource* profiles() override { return hasSource ? &fake : nullptr; }
};

// A profile popup as the site lays it out, line breaks as the page buffer
// leaves them; a figure that is nothing leaves its row out.
std::string profilePage(const std::optional<std::string>& mileage, const std::optional<std::string>& best,
                        const std::optional<std::string>& total)
{
    std::string s = "<div class=\"popup-profile\">\r\n";
    // The total sits outside the table, so a page can carry it while both table rows are absent;
    // the NoMarkers player relies on that.
    if (total)
        s += "<div class=\"popup-total\" style=\"max-width:400px;\">" + *total + " текста во всех режимах</div>\r\n";
    s += "<table class=\"popup-stats\">\r\n";
    if (mileage)
        s += "<tr><th>Пробег:</th>\r\n<td>" + *mileage + " текстов</td></tr>\r\n";
    // The figure goes in as given, without a check, so a test can serve a best speed such as
    // "fast".
    if (best)
        s += "<tr><th>Лучшая скорость:</th>\r\n<td>" + *best + " зн/мин</td></tr>\r\n";
    return s + "</table>\r\n</div>\r\n";
}

// The id is derived from the nick, "Ace" giving "id-Ace", and servePages files its profiles under
// the same ids. Errors and time are fixed at "2" and "01:00", which raceBlock repeats, so the two
// must change together.
Entry racer(const std::string& nick, const std::string& position, const std::string& speed,
            const std::string& pct = "1")
{
    Entry e;
    e.nick = nick;
    e.id = "id-" + nick;
    e.position = position;
    e.speed = speed;
    e.errors = "2";
    e.errorPct = pct;
    e.time = "01:00";
    return e;
}

// Races 1 … S short texts, then O normal races, then M mini-marathons.
struct Series {
    int shortRaces;
    int normal;
    int mini;
    // One page per race, in race order. A race nobody entered still has its page, so the file
    // numbering has no holes.
    std::vector<Page> pages;

    Series(int s, int o, int m) : shortRaces(s), normal(o), mini(m), pages(static_cast<std::size_t>(s + o + m)) {}
    // Races count from 1 as the file names do, so race must lie between 1 and the sum of the three
    // counts.
    void add(int race, const Entry& e) { pages[static_cast<std::size_t>(race - 1)].entries.push_back(e); }
};

// Input, host and state of a single run. Whatever a test wants to influence is set here before run
// is called; afterwards the same object holds the results.
struct Outcome {
    Host host;
    RunState state;
    RunInput input;

    Outcome()
    {
        // Most cases look at the standings only.
        input.options = {{"normal", false}, {"no_error", false}, {"summ", false}};
    }
    // Replaces the whole option map, so the last call decides. The three switches govern the
    // columns "Пробег обычки", "Пробег Short" and "Суммарный пробег" in that order.
    void lookups(bool normal, bool shortTexts, bool total)
    {
        input.options = {{"normal", normal}, {"no_error", shortTexts}, {"summ", total}};
    }
};

// With filesWritten left at -1 every race gets its file. A smaller number cuts races off the end
// while the counts still name all of them, which is how a missing file is staged.
void run(Outcome& o, const Series& s, int filesWritten = -1)
{
    // The folder belongs to this call, so everything runEnglish needs from the pages has to end up
    // in the state or the host before it returns.
    TempDir dir;
    std::vector<Page> pages = s.pages;
    if (filesWritten >= 0)
        pages.resize(static_cast<std::size_t>(filesWritten));
    testing::writeSeries(dir.path(), pages);
    o.input.firstRaceFile = dir.path() / "1.html";
    // Counts are handed over as text, since turning them into numbers, and refusing bad ones, is
    // part of the run under test.
    o.input.counts["short"] = std::to_string(s.shortRaces);
    o.input.counts["normal"] = std::to_string(s.normal);
    o.input.counts["mini"] = std::to_string(s.mini);
    runEnglish(o.input, o.host, o.state);
}

// Skips the header in row 0. An absent column gives "<no column>" for each player, so a comparison
// fails with a readable reason; a grid holding only its header gives an empty list whether or not
// the column is there.
std::vector<std::string> column(const Grid& g, const std::string& header)
{
    const int c = g.findColumn(header);
    std::vector<std::string> out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(c < 0 ? "<no column>" : g.cell(c, r));
    return out;
}

// The six cells of a race somebody drove. Callers pass the place with its trailing blank, "1 ",
// because that is how the grid stores it.
std::vector<std::string> raceBlock(const char* position, const char* speed, const char* pct, const char* points)
{
    return {position, speed, "2", pct, "01:00", points};
}

// A race the player did not enter is six single blanks, not six empty strings.
std::vector<std::string> blankBlock()
{
    return std::vector<std::string>(6, " ");
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Two short-text races, one normal race, three mini-marathons.
Series layoutSeries()
{
    // Ace drives all six races, Bee only the first three and Cat only the mini-marathons, so Bee
    // lacks what stage two asks for and Cat what stage one asks for, while Ace appears in both.
    Series s(2, 1, 3);
    for (int n = 1; n <= 6; ++n) {
        Entry ace = racer("Ace", "1", "500");
        // One record in a short race and one in a mini-marathon: the record cell lists race
        // numbers from both parts, each closed by a bar, giving "2|5|".
        ace.record = n == 2 || n == 5;
        ace.rankDigit = "6";
        s.add(n, ace);
        if (n <= 3)
            s.add(n, racer("Bee", "2", "400"));
        else
            s.add(n, racer("Cat", "2", "450"));
    }
    return s;
}

TEST(English, FinalLayoutOfBothStages)
{
    Outcome o;
    run(o, layoutSeries());
    const Grid& g1 = o.state.results;
    const Grid& g2 = stageTwoStandings(o.state);

    std::vector<std::string> headers = {"", "Рекорд", "Ранг", "ID", "Ник"};
    for (int k = 1; k <= 6; ++k)
        headers.insert(headers.end(), {"Позиция", "ск", "ош", "%ош", "время", "очки"});
    // These seven closing columns follow the race blocks. With five leading ones and six per race,
    // six races make 5 + 36 + 7 = 48 columns.
    headers.insert(headers.end(),
                   {"Short Text очки", "Обычка очки", "Итог очки", "ср.ск.м", "ср %ош м", "ср.ск.s", "ср.ск.о"});
    EXPECT_EQ(row(g1, 0), headers);
    EXPECT_EQ(row(g2, 0), headers);
    EXPECT_EQ(g1.colCount(), 6 * 6 + 12);
    // Race k's block starts at column 6k - 1: race 4, the first mini-marathon, at 23.
    EXPECT_EQ(g1.cell(23, 0), "Позиция");
    // Speed is the second cell of a block, hence 23 + 1.
    EXPECT_EQ(g1.cell(23 + 1, 1), "500");

    const auto ace = raceBlock("1 ", "500", "1", "60");
    ASSERT_EQ(g1.rowCount(), 3);
    // First place is worth 60, so two short races give 120 and the normal race 60. Their sum is
    // written with four digits, "0180"; the 180 points from the mini-marathons are not in it.
    EXPECT_EQ(row(g1, 1), joined({{"1", "2|5|", "Маньяк", "id-Ace", "Ace"},
                                  ace,
                                  ace,
                                  ace,
                                  ace,
                                  ace,
                                  ace,
                                  {"120", "60", "0180", "500", "1,00", "500", "500"}}));
    const auto bee = raceBlock("2 ", "400", "1", "54");
    // Second place is worth 54: 54 + 54 = 108 for the short texts, plus 54 makes "0162". With no
    // mini-marathon driven, the two averages for them stay blank instead of becoming zero.
    EXPECT_EQ(row(g1, 2), joined({{"2", " ", "Любитель", "id-Bee", "Bee"},
                                  bee,
                                  bee,
                                  bee,
                                  blankBlock(),
                                  blankBlock(),
                                  blankBlock(),
                                  {"108", "54", "0162", " ", " ", "400", "400"}}));

    // Cat scored only in mini-marathons: no stage 1 total, but stage 2.
    const auto cat = raceBlock("2 ", "450", "1", "54");
    ASSERT_EQ(g2.rowCount(), 3);
    EXPECT_EQ(row(g2, 1)[4], "Ace");
    // The speed average is 1350 / 3 = 450. The total is a plain "0" without padding, and the
    // average columns of the short and normal races are blank.
    EXPECT_EQ(row(g2, 2), joined({{"2", " ", "Любитель", "id-Cat", "Cat"},
                                  blankBlock(),
                                  blankBlock(),
                                  blankBlock(),
                                  cat,
                                  cat,
                                  cat,
                                  {" ", " ", "0", "450", "1,00", " ", " "}}));
    EXPECT_EQ(o.state.authors.counter, 6);
    EXPECT_TRUE(o.host.resultsShown);
    EXPECT_TRUE(o.state.resultsShown);
    EXPECT_TRUE(o.host.messages.empty());
}

TEST(English, StageOneKeepsItsLastPlacedPlayer)
{
    // Known players close the second page, where a lookup that appends before
    // it searches would leave an unused row behind.
    Series s(2, 0, 0);
    s.add(1, racer("First", "1", "500"));
    s.add(1, racer("Second", "2", "450"));
    s.add(1, racer("Slow", "3", "150"));  // below the limit of 200: "0"
    s.add(2, racer("Third", "3", "300"));
    s.add(2, racer("Second", "1", "460"));
    s.add(2, racer("First", "2", "455"));
    Outcome o;
    o.lookups(true, false, false);
    run(o, s);
    const Grid& g = o.state.results;
    // Second has 54 + 60 and First 60 + 54, so both reach 114; Third has 48 for a third place.
    // Slow scored nothing and is left out, yet is still looked up, which is why four requests are
    // expected below for three rows.
    EXPECT_EQ(column(g, "Ник"), (std::vector<std::string>{"Second", "First", "Third"}));
    EXPECT_EQ(column(g, "Итог очки"), (std::vector<std::string>{"0114", "0114", "0048"}));
    EXPECT_EQ(column(g, ""), (std::vector<std::string>{"1", "2", "3"}));
    // One row per player and no other: one request each.
    EXPECT_EQ(o.host.fake.asked.size(), 4u);
}

// Neither player earns a stage one point: MiniOnly never drove a short or normal race, and Slow's
// 100 is under the default limit of 200. Both still enter stage two, as a slow mini-marathon
// counts as driven, and their averages of 500 and 100 set the order.
TEST(English, ZeroTotalIsWrittenPlainly)
{
    Series s(1, 1, 3);
    for (int n = 3; n <= 5; ++n)
        s.add(n, racer("MiniOnly", "1", "500"));
    s.add(1, racer("Slow", "1", "100"));
    for (int n = 3; n <= 5; ++n)
        s.add(n, racer("Slow", "2", "100"));
    Outcome o;
    run(o, s);
    EXPECT_EQ(o.state.results.rowCount(), 1);
    EXPECT_EQ(column(stageTwoStandings(o.state), "Ник"), (std::vector<std::string>{"MiniOnly", "Slow"}));
    EXPECT_EQ(column(stageTwoStandings(o.state), "Итог очки"), (std::vector<std::string>{"0", "0"}));
}

// The number needed is three whatever M is. TwoOfThree skips race 3 and Zero does not finish race
// 2, so each has two finished mini-marathons when M is 3 but three when M is 4. With M at 2 even
// All, who drove every one, falls short.
TEST(English, StageTwoNeedsThreeMiniMarathons)
{
    const struct {
        int mini;
        std::vector<std::string> stageTwo;
    } cases[] = {{3, {"All"}}, {4, {"All", "TwoOfThree", "Zero"}}, {2, {}}};
    // Race 1 is the empty short race, so the mini-marathons are races 2 to 1 + M.
    for (const auto& c : cases) {
        Series s(1, 0, c.mini);
        for (int n = 2; n <= 1 + c.mini; ++n) {
            s.add(n, racer("All", "1", "500"));
            if (n <= 3)
                s.add(n, racer("Two", "2", "400"));
            if (n != 3)
                s.add(n, racer("TwoOfThree", "3", "300"));
            // A "0" speed is a race not finished.
            s.add(n, racer("Zero", "4", n == 2 ? "0" : "250"));
        }
        Outcome o;
        run(o, s);
        EXPECT_EQ(column(stageTwoStandings(o.state), "Ник"), c.stageTwo) << "M = " << c.mini;
    }
}

TEST(English, MiniMarathonAverages)
{
    // Speeds show decimals only when needed: 1537 / 3 gives "512,33", 961 / 2 gives "480,5". Error
    // averages are less even: over three races "3,00" and "10,00" keep two decimals while 12 stays
    // plain, and over two races 3 / 2 gives "1,5". Input percentages use the decimal comma: (3 +
    // 3,5 + 3,25) / 3 = 3,25. In the "нет" case the divisor stays 3, so the speeds give 600 / 3 =
    // 200 and the errors 1 / 3 = 0,33.
    const struct {
        std::vector<std::string> speeds;  // "-": not in that race
        std::vector<std::string> pcts;
        const char* speed;
        const char* errors;
    } cases[] = {
        {{"500", "500", "500"}, {"3", "3", "3"}, "500", "3,00"},
        {{"500", "500", "500"}, {"3", "3,5", "3,25"}, "500", "3,25"},
        {{"512", "512", "513"}, {"0", "0", "0"}, "512,33", "0,00"},
        {{"480", "481", "-"}, {"1", "2", ""}, "480,5", "1,5"},
        {{"10", "10", "10"}, {"10", "10", "10"}, "10", "10,00"},
        {{"10", "10", "10"}, {"12", "12", "12"}, "10", "12"},
        // "нет" ends the walk after that race's speed.
        {{"300", "300", "300"}, {"1", "нет", "5"}, "200", "0,33"},
        // A "0" speed costs two races and ends the walk.
        {{"400", "0", "500"}, {"2", "2", "2"}, "400", "2,00"},
    };
    for (const auto& c : cases) {
        Series s(1, 0, 3);
        // The averages are read from the stage one grid, which only lists players with stage one
        // points, so P needs this short race.
        s.add(1, racer("P", "1", "300"));
        for (int i = 0; i < 3; ++i)
            if (c.speeds[static_cast<std::size_t>(i)] != "-")
                s.add(2 + i,
                      racer("P", "1", c.speeds[static_cast<std::size_t>(i)], c.pcts[static_cast<std::size_t>(i)]));
        // A fresh Outcome per case keeps one run's grids and messages out of the next.
        Outcome o;
        o.input.speedLimit = "0";
        run(o, s);
        EXPECT_EQ(column(o.state.results, "ср.ск.м"), std::vector<std::string>{c.speed}) << c.speed;
        EXPECT_EQ(column(o.state.results, "ср %ош м"), std::vector<std::string>{c.errors}) << c.errors;
    }
}

TEST(English, StageOneSpeedAverages)
{
    // The divisor is the number of short races less those not driven: 851 / 2 = 425,5 where two
    // were skipped, 902 / 3 = 300,67 where none was. In the last case it is 1 - 2 = -1, and the
    // result must still read "0".
    const struct {
        int shortRaces;
        std::vector<std::string> speeds;  // "-": not in that race
        const char* average;
    } cases[] = {
        {4, {"400", "0", "500", "450"}, "200"},  // 400 / (4 - 2)
        {4, {"400", "-", "451", "-"}, "425,5"},
        {3, {"300", "301", "301"}, "300,67"},
        {1, {"0"}, "0"},  // the divisor turns negative; the sum is 0
    };
    for (const auto& c : cases) {
        Series s(c.shortRaces, 1, 0);
        for (int i = 0; i < c.shortRaces; ++i)
            if (c.speeds[static_cast<std::size_t>(i)] != "-")
                s.add(1 + i, racer("P", "1", c.speeds[static_cast<std::size_t>(i)]));
        // The normal race keeps P in the standings even when no short race scores. Its own average
        // must stay 333 in each case, which shows that the two averages do not mix.
        s.add(c.shortRaces + 1, racer("P", "1", "333"));
        Outcome o;
        o.input.speedLimit = "0";
        run(o, s);
        EXPECT_EQ(column(o.state.results, "ср.ск.s"), std::vector<std::string>{c.average}) << c.average;
        EXPECT_EQ(column(o.state.results, "ср.ск.о"), std::vector<std::string>{"333"});
    }
}

// The limit is inclusive: 200 scores and 199 does not. Place 41 earns nothing however fast the
// race, so Below has no points from either race.
TEST(English, PointsAndTheSpeedLimit)
{
    Series s(1, 1, 1);
    s.add(1, racer("AtLimit", "1", "200"));
    s.add(1, racer("Below", "2", "199"));
    s.add(2, racer("Below", "41", "500"));
    s.add(3, racer("AtLimit", "10", "300"));
    Outcome o;
    run(o, s);
    const Grid& g = o.state.results;
    EXPECT_EQ(column(g, "Ник"), std::vector<std::string>{"AtLimit"});
    // Race k's block starts at 6k - 1 and its points are the sixth cell: 5 + 5 = 10 for race 1, 17
    // + 5 = 22 for race 3.
    EXPECT_EQ(g.cell(10, 1), "60");
    EXPECT_EQ(g.cell(22, 1), "31");  // mini-marathon points enter no total
    EXPECT_EQ(column(g, "Итог очки"), std::vector<std::string>{"0060"});
    // Below's 41st place and the speed under the limit both give "0".
    EXPECT_EQ(column(stageTwoStandings(o.state), "Ник"), std::vector<std::string>{});

    // The limit of section "English" in the settings file.
    Outcome strict;
    // With no limit set in the input, the one from the settings applies. AtLimit's 200 is now
    // under 250, so only the header row is left.
    strict.input.settings.writeString("English", "speed", "250");
    run(strict, s);
    EXPECT_EQ(strict.state.results.rowCount(), 1);
}

TEST(English, LogLinesInOrder)
{
    Series s(1, 1, 1);
    for (int n = 1; n <= 3; ++n)
        s.add(n, racer("A", "1", "300"));
    Outcome o;
    run(o, s);
    const auto& log = o.host.logLines;
    // The lines below index the first two entries, so the test has to stop here if they are
    // absent.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Выбран режим English Express");
    ASSERT_EQ(log[1].rfind("Выбран файл ", 0), 0u);
    // The length is tested first because size() - 6 is unsigned and would wrap on a shorter line.
    EXPECT_TRUE(log[1].size() > 12 && log[1].substr(log[1].size() - 6) == "1.html") << log[1];
    // The picked path depends on the temporary folder, so it is cut out of the log itself and put
    // in place of the marker in the golden file.
    const std::string picked = log[1].substr(std::string("Выбран файл ").size());
    EXPECT_EQ(linesDiff(goldenLines(kGolden / "english-log.txt", {{"picked", picked}}), log), "");
    EXPECT_EQ(o.host.captions, std::vector<std::string>{"Tabulon [English Express]"});
    EXPECT_EQ(o.host.gaugeMax, 3);
}

TEST(English, MissingRaceFileWarnsAndTheRunGoesOn)
{
    Series s(1, 1, 1);
    for (int n = 1; n <= 3; ++n)
        s.add(n, racer("A", "1", "300"));
    Outcome o;
    run(o, s, 2);
    // Two separate messages: one compares the count with the files present, the other names the
    // file that could not be read. Neither stops the run, and the first two races still total 60 +
    // 60 = 120.
    EXPECT_EQ(o.host.messages,
              (std::vector<std::string>{"Выбрано 3 заездов, но файлов только 2! Расчеты будут неверны!",
                                        "Не найден файл заезда: 3.html."}));
    EXPECT_EQ(column(o.state.results, "Итог очки"), std::vector<std::string>{"0120"});
    // The unread mini-marathon counts as not driven.
    EXPECT_EQ(column(o.state.results, "ср.ск.м"), std::vector<std::string>{" "});
    EXPECT_TRUE(o.host.resultsShown);
}

// Compared as text, "95" would stand above "1000" and "999,67". All five share fifth place in each
// race, so points cannot influence the order.
TEST(English, StageTwoOrdersAveragesAsNumbers)
{
    Series s(1, 0, 3);
    const struct {
        const char* nick;
        std::vector<const char*> speeds;
    } players[] = {
        {"Ninety", {"95", "95", "95"}},        {"Thousand", {"1000", "1000", "1000"}}, {"Alpha", {"500", "500", "500"}},
        {"NineNine", {"999", "1000", "1000"}}, {"Beta", {"500", "500", "500"}},
    };
    for (const auto& p : players)
        for (int i = 0; i < 3; ++i)
            s.add(2 + i, racer(p.nick, "5", p.speeds[static_cast<std::size_t>(i)]));
    Outcome o;
    o.input.speedLimit = "0";
    run(o, s);
    const Grid& g = stageTwoStandings(o.state);
    EXPECT_EQ(column(g, "ср.ск.м"), (std::vector<std::string>{"1000", "999,67", "500", "500", "95"}));
    // Equal averages: the row texts decide, highest first ("id-Beta" after "id-Alpha").
    EXPECT_EQ(column(g, "Ник"), (std::vector<std::string>{"Thousand", "NineNine", "Beta", "Alpha", "Ninety"}));
    EXPECT_EQ(column(g, ""), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// Five players placed 1 to 5 in one short race, so that both stages keep
// the order in which the lookups ran.
Series lookupSeries()
{
    Series s(1, 0, 0);
    int place = 1;
    for (const char* nick : {"Full", "NoMarkers", "Failed", "NoTotal", "Odd"})
        s.add(1, racer(nick, std::to_string(place++), "300"));
    return s;
}

// Each player is a case of its own: Full has every figure, NoMarkers no table rows, NoTotal no
// total, and Odd a best speed that is no number. Failed has no entry at all, so its requests go
// unanswered.
void servePages(FakeProfiles& fake)
{
    fake.pages = {
        {{"voc-5539", "id-Full"}, profilePage("1520", "612", "99")},
        {{"voc-14878", "id-Full"}, profilePage("843", "300", "18422")},
        {{"voc-5539", "id-NoMarkers"}, profilePage(std::nullopt, std::nullopt, "5")},
        {{"voc-14878", "id-NoMarkers"}, profilePage(std::nullopt, std::nullopt, "77")},
        {{"voc-5539", "id-NoTotal"}, profilePage("3", "0", std::nullopt)},
        {{"voc-14878", "id-NoTotal"}, profilePage("15", "100", std::nullopt)},
        {{"voc-5539", "id-Odd"}, profilePage("40", "fast", "3")},
        {{"voc-14878", "id-Odd"}, profilePage("41", "1", "4")},
    };
}

TEST(English, ProfileColumns)
{
    Outcome o;
    o.lookups(true, true, true);
    servePages(o.host.fake);
    run(o, lookupSeries());
    // Both grids have to end in the same three columns, since the lookups serve both stages.
    for (const Grid* g : {&o.state.results, &stageTwoStandings(o.state)}) {
        const int n = g->colCount();
        EXPECT_EQ(g->cell(n - 3, 0), "Пробег обычки");
        EXPECT_EQ(g->cell(n - 2, 0), "Пробег Short");
        EXPECT_EQ(g->cell(n - 1, 0), "Суммарный пробег");
    }
    const Grid& g = o.state.results;
    EXPECT_EQ(g.colCount(), 6 + 12 + 3);
    EXPECT_EQ(column(g, "Ник"), (std::vector<std::string>{"Full", "NoMarkers", "Failed", "NoTotal", "Odd"}));
    // A page without a best speed, or with one that is no whole number, fails
    // the row like a lost request: "0" for the mileage, the rank from the race page.
    EXPECT_EQ(column(g, "Ранг"), (std::vector<std::string>{"Супермен", "Любитель", "Любитель", "Новичок", "Любитель"}));
    // NoTotal's best speed of "0" is a valid number, so its mileage is kept and its rank falls to
    // the lowest. Odd loses the 40 its page does carry, because the best speed cannot be read.
    EXPECT_EQ(column(g, "Пробег обычки"), (std::vector<std::string>{"1520", "0", "0", "3", "0"}));
    // Without its mileage row a short-texts page gives "0"; its total still
    // counts. A lost request leaves "0" in the last column only.
    EXPECT_EQ(column(g, "Пробег Short"), (std::vector<std::string>{"843 ", "0", " ", "15 ", "41 "}));
    EXPECT_EQ(column(g, "Суммарный пробег"), (std::vector<std::string>{"18422", "77", "0", " ", "4"}));

    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& r : o.host.fake.asked)
        asked.emplace_back(r.gameType, r.id);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const char* type : {"voc-5539", "voc-14878"})
        for (const char* nick : {"Full", "NoMarkers", "Failed", "NoTotal", "Odd"})
            expected.emplace_back(type, std::string("id-") + nick);
    // The phases do not interleave: all players are asked for the normal mileage first, then all
    // for the short texts. One request of the second phase serves both the mileage and the total.
    EXPECT_EQ(asked, expected);
    // Only Failed's two unanswered requests count. Pages that arrived but lacked a figure, such as
    // those of NoMarkers and Odd, are not reported as failures.
    EXPECT_EQ(o.host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 2 из 10 запросов."});

    // The expected order is the opening caption, one per player for the normal mileage, a reset, a
    // phase caption, one per player for the short texts, and a final reset.
    std::vector<std::string> captions = {"Tabulon [English Express]"};
    for (const char* nick : {"Full", "NoMarkers", "Failed", "NoTotal", "Odd"})
        captions.push_back(std::string("Tabulon [Режим English Xpress] (определение пробега в Обычный in English [") +
                           nick + "])");
    captions.push_back("Tabulon [Режим English Xpress]");
    captions.push_back("Tabulon [Режим English Xpress] (определение пробега в Short Texts in English)");
    for (const char* nick : {"Full", "NoMarkers", "Failed", "NoTotal", "Odd"})
        captions.push_back(
            std::string(
                "Tabulon [Режим English Xpress] (определение суммарного пробега и пробега в Short Texts in English [") +
            nick + "])");
    captions.push_back("Tabulon [Режим English Xpress]");
    EXPECT_EQ(o.host.captions, captions);
}

// Ranks change at each full hundred, the lower bound included: 99 is still "Новичок", 100 is
// "Любитель". From 800 upward there is no further step.
TEST(English, SpeedRanksFromTheBestSpeed)
{
    const struct {
        const char* best;
        const char* rank;
    } cases[] = {{"0", "Новичок"},       {"99", "Новичок"},   {"100", "Любитель"},    {"199", "Любитель"},
                 {"200", "Таксист"},     {"299", "Таксист"},  {"300", "Профи"},       {"450", "Гонщик"},
                 {"500", "Маньяк"},      {"699", "Супермен"}, {"799", "Кибергонщик"}, {"800", "Экстракибер"},
                 {"1250", "Экстракибер"}};
    Series s(1, 0, 0);
    Outcome o;
    o.lookups(true, false, false);
    int place = 1;
    for (const auto& c : cases) {
        Entry e = racer(std::string("p") + c.best, std::to_string(place++), "300");
        // The race page claims a different rank from the ones expected, so a case passes only if
        // the profile's best speed has replaced it.
        e.rankDigit = "9";
        s.add(1, e);
        o.host.fake.pages[{"voc-5539", e.id}] = profilePage("7", c.best, std::nullopt);
    }
    run(o, s);
    const Grid& g = o.state.results;
    // Places rise with the case number, so case i stands in row i + 1, below the header.
    ASSERT_EQ(g.rowCount(), static_cast<int>(std::size(cases)) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g.cell(2, static_cast<int>(i) + 1), cases[i].rank) << cases[i].best;
        EXPECT_EQ(g.cell(g.colCount() - 1, static_cast<int>(i) + 1), "7") << cases[i].best;
    }
    EXPECT_TRUE(o.host.messages.empty());
}

TEST(English, ShortTextLookupsWithOrWithoutTheTotal)
{
    // Mileage alone: a failed lookup writes "0" into it, the last column.
    Outcome mileage;
    mileage.lookups(false, true, false);
    servePages(mileage.host.fake);
    run(mileage, lookupSeries());
    const Grid& m = mileage.state.results;
    EXPECT_EQ(m.cell(m.colCount() - 1, 0), "Пробег Short");
    EXPECT_EQ(m.findColumn("Суммарный пробег"), -1);
    EXPECT_EQ(column(m, "Пробег Short"), (std::vector<std::string>{"843 ", "0", "0", "15 ", "41 "}));
    // Opening caption, phase caption, five players and the reset.
    EXPECT_EQ(mileage.host.captions.size(), 1u + 1 + 5 + 1);

    // The total alone: its own phase caption, no caption per player.
    Outcome total;
    total.lookups(false, false, true);
    servePages(total.host.fake);
    run(total, lookupSeries());
    const Grid& t = total.state.results;
    EXPECT_EQ(t.cell(t.colCount() - 1, 0), "Суммарный пробег");
    EXPECT_EQ(t.findColumn("Пробег Short"), -1);
    EXPECT_EQ(column(t, "Суммарный пробег"), (std::vector<std::string>{"18422", "77", "0", " ", "4"}));
    EXPECT_EQ(total.host.captions,
              (std::vector<std::string>{"Tabulon [English Express]",
                                        "Tabulon [Режим English Xpress] (определение суммарного пробега)",
                                        "Tabulon [Режим English Xpress]"}));
    // The total needs only the short-text page, so there is one request per player and none for
    // the normal mileage.
    ASSERT_EQ(total.host.fake.asked.size(), 5u);
    EXPECT_EQ(total.host.fake.asked[0].gameType, "voc-14878");
    EXPECT_EQ(total.host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 1 из 5 запросов."});
}

// The address is unset in both rounds; in the second there is no source either. Pages are served
// all the same, so a request made by mistake would show up in the columns as well as in asked.
TEST(English, NoSiteAddressMeansOneMessageAndNoRequest)
{
    for (const bool hasSource : {true, false}) {
        Outcome o;
        o.lookups(true, true, true);
        o.host.fake.site = false;
        o.host.hasSource = hasSource;
        servePages(o.host.fake);
        run(o, lookupSeries());
        EXPECT_TRUE(o.host.fake.asked.empty());
        EXPECT_EQ(o.host.messages, std::vector<std::string>{"Адрес сайта не задан: данные профилей не загружены."});
        // As for failed lookups: "0" in the last column of each phase.
        const Grid& g = o.state.results;
        // Ranks stay as the race page gave them, and the single message replaces the usual tally
        // of failed requests.
        EXPECT_EQ(column(g, "Пробег обычки"), std::vector<std::string>(5, "0"));
        EXPECT_EQ(column(g, "Пробег Short"), std::vector<std::string>(5, " "));
        EXPECT_EQ(column(g, "Суммарный пробег"), std::vector<std::string>(5, "0"));
        EXPECT_EQ(column(g, "Ранг"), std::vector<std::string>(5, "Любитель"));
    }
}

// Looks for fragments, not the whole message, so the wording may change as long as the facts a
// user needs remain. An exception of another type is not caught here and fails the test by itself.
void expectRunError(Outcome& o, const Series& s, std::initializer_list<const char*> parts)
{
    try {
        run(o, s);
        FAIL() << "no error";
    } catch (const RunError& e) {
        const std::string what = e.what();
        for (const char* part : parts)
            EXPECT_NE(what.find(part), std::string::npos) << what << " lacks " << part;
    }
}

// For a bad cell the message must name the file, the player, the column and the offending text;
// for a bad setting or count, the field concerned.
TEST(English, TextsThatAreNoNumbersEndTheRun)
{
    {
        Series s(1, 1, 0);
        s.add(1, racer("A", "1", "300"));
        s.add(2, racer("A", "1", "fast"));
        Outcome o;
        expectRunError(o, s, {"2.html", "\"A\"", "\"ск\"", "fast"});
    }
    {
        Series s(1, 0, 0);
        s.add(1, racer("B", "x1", "300"));
        Outcome o;
        expectRunError(o, s, {"1.html", "\"B\"", "\"Позиция\"", "x1"});
    }
    {
        Series s(1, 1, 1);
        // Only the mini-marathon has the bad percentage. The word "нет" is accepted in this
        // column, as MiniMarathonAverages shows, but other text that is no number is not.
        for (int n = 1; n <= 3; ++n)
            s.add(n, racer("C", "1", "300", n == 3 ? "abc" : "1"));
        Outcome o;
        expectRunError(o, s, {"3.html", "\"C\"", "\"%ош\"", "abc"});
    }
    {
        Series s(1, 0, 0);
        s.add(1, racer("D", "1", "300"));
        Outcome o;
        o.input.speedLimit = "fast";
        expectRunError(o, s, {"Ограничение по скорости", "fast"});
    }
    {
        Series s(1, 0, 0);
        Outcome o;
        // This case calls runEnglish directly, because run would overwrite the bad count with the
        // series' own. No page is written either: the count has to be refused before a file is
        // needed.
        o.input.counts["mini"] = "x";
        TempDir dir;
        o.input.firstRaceFile = dir.path() / "1.html";
        o.input.counts["short"] = "1";
        o.input.counts["normal"] = "0";
        try {
            runEnglish(o.input, o.host, o.state);
            FAIL() << "no error";
        } catch (const RunError& e) {
            EXPECT_NE(std::string(e.what()).find("мини-марафонов"), std::string::npos) << e.what();
        }
        // The counts are summed before anything else happens.
        EXPECT_TRUE(o.host.logLines.empty());
    }
}

// The profile pages saved with the sample series, decoded as the site's
// answers are.
class SampleProfiles : public testing::FakeProfileSource {
public:
    // Pages are stored by game type and then player id. A missing file is reported as no answer,
    // so it takes the same path as a failed request.
    std::optional<std::string> page(const ProfileRequest& request) const override
    {
        const fs::path file = fs::path(TABULON_TEST_DATA) / "samples" / "profiles" / "english" / request.gameType /
                              (request.id + ".html");
        if (!fs::exists(file))
            return std::nullopt;
        return pageTextFromBytes(testing::readFile(file));
    }
};

class SampleHost : public RecordingHost {
public:
    SampleProfiles source;
    ProfileSource* profiles() override { return &source; }
};

// Finds the player by the nick in column 4 and takes the first match. Each header must exist in
// the grid; a missing player gives "<no row>", which shows up in the failed comparison.
std::vector<std::string> cellsOf(const Grid& g, const std::string& nick, std::initializer_list<const char*> headers)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.cell(4, r) != nick)
            continue;
        std::vector<std::string> out;
        for (const char* h : headers)
            out.push_back(g.cell(g.findColumn(h), r));
        return out;
    }
    return {"<no row>"};
}

TEST(English, SampleSeries)
{
    SampleHost host;
    RunState state;
    RunInput input;
    input.firstRaceFile = fs::path(TABULON_TEST_DATA) / "samples" / "series" / "english" / "1.html";
    input.counts = {{"short", "2"}, {"normal", "2"}, {"mini", "3"}};
    runEnglish(input, host, state);

    const Grid& g1 = state.results;
    const Grid& g2 = stageTwoStandings(state);
    // Seven races give 5 + 42 + 7 = 54 columns, and three lookup columns follow although no
    // options are set here: the lookups are on unless switched off.
    EXPECT_EQ(g1.colCount(), 6 * 7 + 12 + 3);
    // 17 players, three without stage 1 points; the last-placed one stays.
    ASSERT_EQ(g1.rowCount(), 15);
    EXPECT_EQ(row(g1, 1)[4], "PixelTiger");
    EXPECT_EQ(row(g1, 14)[4], "raven20");
    EXPECT_EQ(cellsOf(g1, "raven20", {"", "Итог очки"}), (std::vector<std::string>{"14", "0057"}));

    // Stage 2: the players with three mini-marathons, by average speed.
    EXPECT_EQ(column(g2, "Ник"),
              (std::vector<std::string>{"Гостья_из_будущего", "Comet_Тигр", "max,min", "Иванов,Пётр", "ninja62",
                                        "Ракета", "Keys356", "ракета", "raven20", "Speedy", "Tom&amp;Jerry"}));
    EXPECT_EQ(column(g2, "ср.ск.м"),
              (std::vector<std::string>{"718,33", "487,67", "481,33", "309,67", "296,67", "258,33", "246,33", "223,67",
                                        "188,67", "176", "141,33"}));

    const auto profile = {"Ранг", "Пробег обычки", "Пробег Short", "Суммарный пробег"};
    // The trailing blank marks a short-text mileage read from the page. So "0 " is a zero the page
    // states, while a plain "0", as in the next check, comes from a page without that row.
    EXPECT_EQ(cellsOf(g1, "PixelTiger", profile), (std::vector<std::string>{"Таксист", "312", "324 ", "11430"}));
    EXPECT_EQ(cellsOf(g1, "Гостья_из_будущего", profile), (std::vector<std::string>{"Любитель", "165", "0", "6951"}));
    EXPECT_EQ(cellsOf(g1, "Comet_Тигр", profile), (std::vector<std::string>{"Профи", "0", "0 ", "30011"}));
    EXPECT_EQ(cellsOf(g1, "Иванов,Пётр", profile), (std::vector<std::string>{"Экстракибер", "1426", "1191 ", " "}));
    EXPECT_EQ(cellsOf(g2, "Tom&amp;Jerry", profile), (std::vector<std::string>{"Таксист", "0", "594 ", "42855"}));
    // One player has no profile page at all.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 2 из 34 запросов."});
}

}  // namespace
}  // namespace tabulon
