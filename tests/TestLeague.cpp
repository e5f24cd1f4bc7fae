#include "competitions/League.h"
#include "run/PlayerSelection.h"
#include "webstats/ProfileSource.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace tabulon {
namespace {

// Expected log lines, one a line; "{picked}" stands for the picked file.
const std::filesystem::path kGolden = std::filesystem::path(TABULON_TEST_DATA) / "golden";

using testing::Entry;
using testing::goldenLines;
using testing::linesDiff;
using testing::Page;
using testing::RecordingHost;
using testing::row;
using testing::TempDir;

using Texts = std::vector<std::string>;

// Profile pages by game type and ID; an ID without a page fails as a
// dropped request would.
class FakeProfiles : public testing::ProfilePages {
public:
    void add(const std::string& gameType, const std::string& id, const std::string& mileage,
             const std::string& total = "")
    {
        std::string text = "<table><tr><th>Пробег:</th>\r\n<td>" + mileage + " текстов</td></tr></table>\r\n";
        if (!total.empty())
            text += "<div style=\"max-width:400px;\">" + total + " текстов всего</div>\r\n";
        pages[{gameType, id}] = text;
    }
};

// Records the selection it is shown and unticks the nicks it is told to.
class Host : public RecordingHost {
public:
    FakeProfiles fake;
    bool withProfiles = true;
    Texts untick;
    std::vector<PlayerSelection::Entry> shown;
    int selections = 0;

    ProfileSource* profiles() override { return withProfiles ? &fake : nullptr; }
    void selectPlayers(PlayerSelection& selection) override
    {
        ++selections;
        shown = selection.entries();
        for (const auto& nick : untick)
            selection.setTicked(nick, false);
    }
};

Entry result(const std::string& nick, const std::string& speed, bool record = false)
{
    Entry e;
    e.nick = nick;
    e.id = "id-" + nick;
    e.speed = speed;
    e.errors = "0";
    e.errorPct = "0";
    e.record = record;
    return e;
}

struct Outcome {
    Host host;
    RunState state;
};

struct Series {
    std::vector<Page> pages;
    int noError = 0;
    int normal = 0;
    std::map<std::string, bool> options;
    std::optional<std::string> speedLimit;
    IniFile settings;
};

// Mileage lookups are off unless a test asks for them.
std::map<std::string, bool> noMileage()
{
    return {{"normal", false}, {"no_error", false}, {"summ", false}};
}

void run(Outcome& o, const Series& s)
{
    TempDir dir;
    testing::writeSeries(dir.path(), s.pages);
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts["no-error"] = std::to_string(s.noError);
    input.counts["normal"] = std::to_string(s.normal);
    input.options = s.options;
    input.speedLimit = s.speedLimit;
    input.settings = s.settings;
    runLeague(input, o.host, o.state);
}

Texts column(const Grid& g, const std::string& header)
{
    const int c = g.findColumn(header);
    Texts out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(c < 0 ? "<none>" : g.cell(c, r));
    return out;
}

int countHeaded(const Grid& g, const std::string& header)
{
    const Texts headers = row(g, 0);
    return static_cast<int>(std::count(headers.begin(), headers.end(), header));
}

// Two no-error races, then three normal ones; the host account drives the
// first race, a guest the third. Places (speed limit 350):
//   1: Ace 512 (record) 60, Bee 400 54, Dot 380 48   (host unticked)
//   2: Bee 490 60, Ace 480 54
//   3: Ace 495 60, Cat 420 54                         (Bee 300 below the limit)
//   4: Ace 470 (record) 60, Cat 430 54
//   5: Bee 410 60, Cat 400 54
Series mainSeries()
{
    Entry guest = result("", "700");
    guest.guest = true;
    Series s;
    s.noError = 2;
    s.normal = 3;
    s.options = noMileage();
    s.pages = {
        Page{{result("Лига_Маньяков", "600"), result("Ace", "512", true), result("Bee", "400"), result("Dot", "380")}},
        Page{{result("Bee", "490"), result("Ace", "480")}},
        Page{{guest, result("Ace", "495"), result("Bee", "300"), result("Cat", "420")}},
        Page{{result("Ace", "470", true), result("Cat", "430")}},
        Page{{result("Bee", "410"), result("Cat", "400")}},
    };
    return s;
}

const Texts kTotalsHeaders = {"заезды безошибочного", "безошибочный очки", "безошибочный ср.ск", "заезды обычный",
                              "обычный очки",         "обычный ср.ск",     "Лучшая скорость",    "Итог очки"};

TEST(League, FinalLayoutSumsTheNoErrorRacesFirst)
{
    Outcome o;
    run(o, mainSeries());
    const Grid& g = o.state.results;

    Texts headers = {"", "Рекорд", "ID", "Ник"};
    for (int r = 1; r <= 5; ++r)
        headers.insert(headers.end(), {"Позиция", "ск", "ош", "%ош", "очки"});
    headers.insert(headers.end(), kTotalsHeaders.begin(), kTotalsHeaders.end());
    EXPECT_EQ(row(g, 0), headers);
    ASSERT_EQ(g.rowCount(), 5);

    const std::string pos = "7 ";  // as the page prints it
    EXPECT_EQ(row(g, 1),
              (Texts{"1",  "1|4|", "id-Ace", "Ace", pos,    "512", "0", "0",    "60",  pos,   "480", "0", "0",
                     "54", pos,    "495",    "0",   "0",    "60",  pos, "470",  "0",   "0",   "60",  " ", " ",
                     " ",  " ",    " ",      "2",   "0114", "496", "2", "0120", "482", "512", "0234"}));
    // Race 3's points cell stays empty for Bee: the speed was below the limit.
    EXPECT_EQ(row(g, 2), (Texts{"2",  " ", "id-Bee", "Bee", pos,    "400", "0", "0",    "54",  pos,   "490", "0", "0",
                                "60", pos, "300",    "0",   "0",    " ",   " ", " ",    " ",   " ",   " ",   pos, "410",
                                "0",  "0", "60",     "2",   "0114", "445", "1", "0060", "355", "490", "0174"}));
    // Found in race 3 first: ID and nick still go to the race-1 columns.
    EXPECT_EQ(column(g, "Ник"), (Texts{"Ace", "Bee", "Cat", "Dot"}));
    EXPECT_EQ(g.cell(2, 3), "id-Cat");
    EXPECT_EQ(column(g, "заезды безошибочного"), (Texts{"2", "2", "0", "1"}));
    // A no-error sum of 48 is padded; a sum of 0 leaves the cell empty.
    EXPECT_EQ(column(g, "безошибочный очки"), (Texts{"0114", "0114", " ", "0048"}));
    EXPECT_EQ(column(g, "безошибочный ср.ск"), (Texts{"496", "445", " ", "380"}));
    EXPECT_EQ(column(g, "заезды обычный"), (Texts{"2", "1", "3", "0"}));
    EXPECT_EQ(column(g, "обычный очки"), (Texts{"0120", "0060", "0162", " "}));
    EXPECT_EQ(column(g, "обычный ср.ск"), (Texts{"482", "355", "416", " "}));
    EXPECT_EQ(column(g, "Лучшая скорость"), (Texts{"512", "490", "430", "380"}));
    EXPECT_EQ(column(g, "Итог очки"), (Texts{"0234", "0174", "0162", "0048"}));

    // Each page's author line is listed once although the pages are read twice.
    EXPECT_EQ(o.state.authors.counter, 5);
    EXPECT_TRUE(o.state.resultsShown);
    EXPECT_TRUE(o.host.resultsShown);
    EXPECT_TRUE(o.host.messages.empty());
}

TEST(League, PartsFollowTheCounts)
{
    // The same five pages split differently: the part columns follow B and O.
    const struct {
        int noError, normal;
        Texts firstCount, firstPoints, secondCount, secondPoints;
    } cases[] = {
        {5, 0, {"5"}, {"0300"}, {"0"}, {" "}},
        {0, 5, {"0"}, {" "}, {"5"}, {"0300"}},
        {1, 4, {"1"}, {"0060"}, {"4"}, {"0240"}},
    };
    for (const auto& c : cases) {
        Series s;
        s.noError = c.noError;
        s.normal = c.normal;
        s.options = noMileage();
        s.pages.assign(5, Page{{result("Solo", "400")}});
        Outcome o;
        run(o, s);
        const Grid& g = o.state.results;
        SCOPED_TRACE(std::to_string(c.noError) + "+" + std::to_string(c.normal));
        EXPECT_EQ(column(g, "заезды безошибочного"), c.firstCount);
        EXPECT_EQ(column(g, "безошибочный очки"), c.firstPoints);
        EXPECT_EQ(column(g, "заезды обычный"), c.secondCount);
        EXPECT_EQ(column(g, "обычный очки"), c.secondPoints);
        EXPECT_EQ(column(g, "Итог очки"), Texts{"0300"});
    }
}

TEST(League, BestSpeed)
{
    // Three normal races; "-" is a race the player missed.
    const struct {
        Texts speeds;
        std::string best;
        std::string average;
    } cases[] = {
        {{"480", "512", "495"}, "512", "495"},
        {{"-", "480", "-"}, "480", "480"},
        {{"999", "1000", "-"}, "1000", "999"},  // compared as numbers, not as texts
        // A race at "0" ends the average's walk but not this one.
        {{"500", "0", "600"}, "600", "500"},
    };
    for (const auto& c : cases) {
        Series s;
        s.normal = 3;
        s.options = noMileage();
        s.speedLimit = "0";
        for (const auto& speed : c.speeds) {
            Page p{{result("Other", "300")}};
            if (speed != "-")
                p.entries.push_back(result("P", speed));
            s.pages.push_back(p);
        }
        Outcome o;
        run(o, s);
        const Grid& g = o.state.results;
        const Texts nicks = column(g, "Ник");
        const auto at = std::find(nicks.begin(), nicks.end(), "P");
        ASSERT_NE(at, nicks.end()) << c.best;
        const int r = static_cast<int>(at - nicks.begin()) + 1;
        EXPECT_EQ(g.cell(g.findColumn("Лучшая скорость"), r), c.best);
        EXPECT_EQ(g.cell(g.findColumn("обычный ср.ск"), r), c.average) << c.best;
    }
}

TEST(League, RowsWithoutSpeedAreRemovedWhateverTheZeroOption)
{
    // No speed in any race, or a first race at "0" that ends the walk
    // although a later race has a speed.
    for (const Texts& speeds : {Texts{"", ""}, Texts{"0", "500"}}) {
        Series s;
        s.normal = 2;
        s.options = noMileage();
        s.options["delete"] = false;
        s.speedLimit = "0";
        for (const auto& speed : speeds)
            s.pages.push_back(Page{{result("Keep", "400"), result("Gone", speed)}});
        Outcome o;
        run(o, s);
        EXPECT_EQ(column(o.state.results, "Ник"), Texts{"Keep"}) << speeds[0];
    }
}

TEST(League, HostAccountIsUntickedAndLeavesWithZeroTotal)
{
    Outcome o;
    run(o, mainSeries());
    ASSERT_EQ(o.host.selections, 1);
    std::vector<std::pair<std::string, bool>> shown;
    for (const auto& e : o.host.shown)
        shown.emplace_back(e.nick, e.ticked);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                         {"Ace", true}, {"Bee", true}, {"Cat", true}, {"Dot", true}, {"Лига_Маньяков", false}}));
    EXPECT_EQ(column(o.state.results, "Ник"), (Texts{"Ace", "Bee", "Cat", "Dot"}));

    // Kept when zero totals stay: its race-1 cell holds no points.
    Series s = mainSeries();
    s.options["delete"] = false;
    Outcome kept;
    run(kept, s);
    const Grid& g = kept.state.results;
    EXPECT_EQ(column(g, "Ник"), (Texts{"Ace", "Bee", "Cat", "Dot", "Лига_Маньяков"}));
    EXPECT_EQ(g.cell(g.findColumn("Итог очки"), 5), "0000");
    EXPECT_EQ(g.cell(g.findColumn("очки"), 5), " ");
    EXPECT_EQ(g.cell(g.findColumn("Лучшая скорость"), 5), "600");
}

TEST(League, UntickedPlayerScoresNothingAndOthersMoveUp)
{
    Series s = mainSeries();
    s.options["delete"] = false;
    // Two nicks that differ only in case are two entries.
    s.pages[1].entries.push_back(result("bee", "440"));
    Outcome o;
    o.host.untick = {"Bee"};
    run(o, s);
    const Grid& g = o.state.results;
    const Texts nicks = column(g, "Ник");
    const Texts totals = column(g, "Итог очки");
    std::map<std::string, std::string> totalOf;
    for (std::size_t i = 0; i < nicks.size(); ++i)
        totalOf[nicks[i]] = totals[i];
    // Without Bee: race 1 Ace 60, Dot 54; race 2 Ace 60, bee 54; race 3 Ace 60,
    // Cat 54; race 4 Ace 60, Cat 54; race 5 Cat 60.
    EXPECT_EQ(totalOf, (std::map<std::string, std::string>{{"Ace", "0240"},
                                                           {"Bee", "0000"},
                                                           {"Cat", "0168"},
                                                           {"Dot", "0054"},
                                                           {"bee", "0054"},
                                                           {"Лига_Маньяков", "0000"}}));
    const auto bee = std::find(nicks.begin(), nicks.end(), "Bee") - nicks.begin() + 1;
    for (int c = 0; c < g.colCount(); ++c) {
        if (g.cell(c, 0) == "очки") {
            EXPECT_EQ(g.cell(c, static_cast<int>(bee)), " ") << c;
        }
    }
}

TEST(League, EqualTotalsFollowTheRowSortNotTheSpeed)
{
    // Both end with 114 points; B is faster on average, but rows with equal
    // totals fall back to the row text (here the ID), highest first.
    Series s;
    s.normal = 2;
    s.options = noMileage();
    Entry a1 = result("A", "500"), a2 = result("A", "400");
    Entry b1 = result("B", "450"), b2 = result("B", "480");
    for (Entry* e : {&a1, &a2})
        e->id = "9";
    for (Entry* e : {&b1, &b2})
        e->id = "1";
    s.pages = {Page{{a1, b1}}, Page{{b2, a2}}};
    Outcome o;
    run(o, s);
    EXPECT_EQ(column(o.state.results, "Ник"), (Texts{"A", "B"}));
    EXPECT_EQ(column(o.state.results, "обычный ср.ск"), (Texts{"450", "465"}));
    EXPECT_EQ(column(o.state.results, ""), (Texts{"1", "2"}));
}

TEST(League, SpeedLimitComesFromTheLeagueSection)
{
    const struct {
        const char* ini;
        std::optional<std::string> typed;
        Texts nicks;
    } cases[] = {
        {"", std::nullopt, {"Fast", "Mid"}},                             // default 350
        {"[Liga]\nspeed=420\n[F2]\nspeed=0\n", std::nullopt, {"Fast"}},  // only the League's section counts
        {"[Liga]\nspeed=420\n", std::string("100"), {"Fast", "Mid", "Slow"}},
        {"", std::string("400"), {"Fast", "Mid"}},  // equal to the limit passes
    };
    for (const auto& c : cases) {
        Series s;
        s.normal = 1;
        s.options = noMileage();
        s.settings = IniFile::parse(c.ini);
        s.speedLimit = c.typed;
        s.pages = {Page{{result("Fast", "450"), result("Mid", "400"), result("Slow", "200")}}};
        Outcome o;
        run(o, s);
        EXPECT_EQ(column(o.state.results, "Ник"), c.nicks) << c.ini << " / " << c.typed.value_or("-");
    }
}

TEST(League, ColumnOptions)
{
    const struct {
        const char* key;
        const char* header;
    } cases[] = {{"1", "Ник"}, {"3", "ID"}, {"5", "Рекорд"}, {"6", "ск"},
                 {"7", "%ош"}, {"8", "ош"}, {"9", "очки"},   {"10", "Позиция"}};
    Outcome all;
    run(all, mainSeries());
    const Texts full = row(all.state.results, 0);
    for (const auto& c : cases) {
        Series s = mainSeries();
        s.options[c.key] = false;
        Outcome o;
        run(o, s);
        Texts expected;
        for (const auto& h : full)
            if (h != c.header)
                expected.push_back(h);
        // Only exact headers go: the totals ("ср.ск", "… очки") stay.
        EXPECT_EQ(row(o.state.results, 0), expected) << c.key;
    }

    // All result columns off: the participant columns and the totals.
    Series bare = mainSeries();
    for (const char* key : {"6", "7", "8", "9", "10"})
        bare.options[key] = false;
    Outcome o;
    run(o, bare);
    Texts expected = {"", "Рекорд", "ID", "Ник"};
    expected.insert(expected.end(), kTotalsHeaders.begin(), kTotalsHeaders.end());
    EXPECT_EQ(row(o.state.results, 0), expected);
}

TEST(League, RankAndPlaceOptionsChangeNothing)
{
    Outcome base;
    run(base, mainSeries());
    for (const char* key : {"2", "4"}) {
        for (bool on : {false, true}) {
            Series s = mainSeries();
            s.options[key] = on;
            Outcome o;
            run(o, s);
            const Grid& g = o.state.results;
            ASSERT_EQ(g.rowCount(), base.state.results.rowCount());
            for (int r = 0; r < g.rowCount(); ++r)
                EXPECT_EQ(row(g, r), row(base.state.results, r)) << key << on << " row " << r;
            EXPECT_EQ(countHeaded(g, "Ранг"), 0);
            EXPECT_EQ(countHeaded(g, "МЕСТО"), 0);
        }
    }
}

TEST(League, LogLinesAndCaptions)
{
    Series s;
    s.noError = 1;
    s.options = noMileage();
    s.pages = {Page{{result("A", "400")}}};
    Outcome o;
    run(o, s);
    // Two reading passes, then the totals and the column steps; the picked
    // file is named the same in both passes.
    const Texts& log = o.host.logLines;
    ASSERT_GE(log.size(), 2u);
    const std::string filePrefix = "Выбран файл ";
    ASSERT_EQ(log[1].rfind(filePrefix, 0), 0u) << log[1];
    const std::string picked = log[1].substr(filePrefix.size());
    EXPECT_EQ(linesDiff(goldenLines(kGolden / "league-log.txt", {{"picked", picked}}), log), "");
    EXPECT_EQ(o.host.captions, (Texts{"Tabulon [Лига Маньяков]", "Tabulon [Лига Маньяков]"}));
    EXPECT_EQ(o.host.gaugeMax, 1);
}

TEST(League, MissingFilesAreReportedInBothPasses)
{
    Series s = mainSeries();
    s.pages.resize(3);
    Outcome o;
    run(o, s);
    const Texts missing = {"Выбрано 5 заездов, но файлов только 3! Расчеты будут неверны!",
                           "Не найден файл заезда: 4.html."};
    EXPECT_EQ(o.host.boxes, (std::vector<Texts>{missing, missing}));
    // The totals still cover five races; races 4 and 5 never got headers, so
    // their twenty columns stay, headerless, before the totals.
    const Grid& g = o.state.results;
    EXPECT_EQ(g.findColumn("заезды безошибочного"), 4 + 3 * 5 + 20);
    EXPECT_EQ(column(g, "Ник"), (Texts{"Ace", "Bee", "Cat", "Dot"}));
    EXPECT_EQ(column(g, "Итог очки"), (Texts{"0174", "0114", "0054", "0048"}));
    EXPECT_EQ(column(g, "заезды обычный"), (Texts{"1", "0", "1", "0"}));
    EXPECT_EQ(column(g, "обычный ср.ск"), (Texts{"495", "300", "420", " "}));
}

TEST(League, PagesAreReadWithTheLowerCaseVariant)
{
    // After the time only lower-case markers count: an upper-case page gives
    // no speed and no nick, so its player never reaches the table.
    Series s;
    s.normal = 2;
    s.options = noMileage();
    Page upper{{result("Up", "400")}};
    upper.upper = true;
    s.pages = {upper, Page{{result("Low", "400")}}};
    Outcome o;
    run(o, s);
    EXPECT_EQ(column(o.state.results, "Ник"), Texts{"Low"});
    EXPECT_EQ(o.state.authors.counter, 2);
}

TEST(League, ConversionErrorsNameFilePlayerAndField)
{
    const struct {
        const char* name;
        bool untick;  // an unticked player's speed is first read by the average
    } cases[] = {{"ranked", false}, {"unticked", true}};
    for (const auto& c : cases) {
        Series s = mainSeries();
        s.pages[1].entries[0].speed = "fast";  // Bee in race 2
        Outcome o;
        if (c.untick)
            o.host.untick = {"Bee"};
        try {
            run(o, s);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RunError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("2.html"), std::string::npos) << what;
            EXPECT_NE(what.find("\"Bee\""), std::string::npos) << what;
            EXPECT_NE(what.find("\"ск\""), std::string::npos) << what;
            EXPECT_NE(what.find("fast"), std::string::npos) << what;
        }
    }

    // A count that is no number ends the run before it shows.
    Series bad = mainSeries();
    TempDir dir;
    testing::writeSeries(dir.path(), bad.pages);
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts["no-error"] = "два";
    input.counts["normal"] = "3";
    Outcome o;
    try {
        runLeague(input, o.host, o.state);
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_NE(std::string(e.what()).find("безошибочных"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(o.host.captions.empty());
    EXPECT_TRUE(o.host.logLines.empty());
}

// The mileage lookups of a two-player table (Ace first, then Bee).
struct MileageCase {
    const char* name;
    bool normal, noError, total;
    Texts headers;  // appended after "Итог очки"
    Texts aceCells, beeCells;
    Texts captions;    // after the two reading passes
    Texts asked;       // game type and id of each request
    int gaugeMaximum;  // of the last phase: one less in the no-error one
};

Series mileageSeries(bool normal, bool noError, bool total)
{
    Series s;
    s.normal = 1;
    s.options = {{"normal", normal}, {"no_error", noError}, {"summ", total}};
    s.pages = {Page{{result("Ace", "500"), result("Bee", "400")}}};
    return s;
}

void addPages(FakeProfiles& fake)
{
    fake.add("normal", "id-Ace", "1520", "9000");
    fake.add("normal", "id-Bee", "30");
    fake.add("noerror", "id-Ace", "715", "843");
    // Bee's no-error page fails.
}

TEST(League, MileageColumns)
{
    const std::string normal = "Tabulon [Режим Лига-Маньяков] (определение пробега в обычном)[";
    const std::string both = "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега и пробега в безошибочном)[";
    const std::string noError = "Tabulon [Режим Лига-Маньяков] (определение пробега в безошибочном)[";
    const std::string total = "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега)[";
    const std::string mode = "Tabulon [Режим Лига-Маньяков]";
    const MileageCase cases[] = {
        {"all",
         true,
         true,
         true,
         {"Пробег обычного", "Пробег безошибочного", "Суммарный пробег"},
         {"1520 ", "715 ", "843"},
         {"30 ", "", ""},
         {normal + "Ace]", normal + "Bee]", mode, both + "Ace]", both + "Bee]", mode},
         {"normal id-Ace", "normal id-Bee", "noerror id-Ace", "noerror id-Bee"},
         1},
        {"normal",
         true,
         false,
         false,
         {"Пробег обычного"},
         {"1520 "},
         {"30 "},
         {normal + "Ace]", normal + "Bee]", mode},
         {"normal id-Ace", "normal id-Bee"},
         2},
        {"no-error",
         false,
         true,
         false,
         {"Пробег безошибочного"},
         {"715 "},
         {""},
         {noError + "Ace]", noError + "Bee]", mode},
         {"noerror id-Ace", "noerror id-Bee"},
         1},
        {"total",
         false,
         false,
         true,
         {"Суммарный пробег"},
         {"843"},
         {""},
         {total + "Ace]", total + "Bee]", mode},
         {"noerror id-Ace", "noerror id-Bee"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o;
        addPages(o.host.fake);
        run(o, mileageSeries(c.normal, c.noError, c.total));
        const Grid& g = o.state.results;
        const Texts headers = row(g, 0);
        const int first = g.findColumn("Итог очки") + 1;
        EXPECT_EQ(Texts(headers.begin() + first, headers.end()), c.headers);
        const Texts ace = row(g, 1), bee = row(g, 2);
        EXPECT_EQ(ace[3], "Ace");
        EXPECT_EQ(Texts(ace.begin() + first, ace.end()), c.aceCells);
        EXPECT_EQ(Texts(bee.begin() + first, bee.end()), c.beeCells);
        EXPECT_EQ(Texts(o.host.captions.begin() + 2, o.host.captions.end()), c.captions);
        Texts asked;
        for (const auto& r : o.host.fake.asked)
            asked.push_back(r.gameType + " " + r.id);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(o.host.gaugeMax, c.gaugeMaximum);
        EXPECT_EQ(o.host.gauge, 2);
        const bool failed = c.noError || c.total;  // Bee's no-error page
        EXPECT_EQ(o.host.messages, failed ? Texts{"Не удалось загрузить данные профиля: 1 из " +
                                                  std::to_string(c.asked.size()) + " запросов."}
                                          : Texts{});
    }
}

TEST(League, MileageWithoutSite)
{
    for (bool noSource : {false, true}) {
        Outcome o;
        o.host.fake.site = false;
        o.host.withProfiles = !noSource;
        addPages(o.host.fake);
        run(o, mileageSeries(true, true, true));
        const Grid& g = o.state.results;
        const int first = g.findColumn("Итог очки") + 1;
        EXPECT_EQ(g.colCount(), first + 3);
        for (int r = 1; r <= 2; ++r)
            for (int c = first; c < g.colCount(); ++c)
                EXPECT_EQ(g.cell(c, r), "") << r << " " << c;
        EXPECT_TRUE(o.host.fake.asked.empty());
        EXPECT_EQ(o.host.messages, Texts{"Адрес сайта не задан: данные профилей не загружены."});
        EXPECT_EQ(o.host.captions.back(), "Tabulon [Режим Лига-Маньяков]");
    }
}

}  // namespace
}  // namespace tabulon
