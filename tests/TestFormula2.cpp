/*
 * Runs the Formula-2 competition over small race pages in a scratch folder and checks everything
 * the run hands back: result grid, log, captions, messages and boxes. A test sets up input and
 * host in a Series first, because go() writes the pages and runs at once. The run reads the series
 * twice and offers the player selection between the readings, where Host may untick some; mileage
 * lookups, answered by fake profile pages, come last. Tests then read the grid left in the run
 * state by nick and header. The last tests use the sample series, one of them with profile pages
 * served over loopback HTTP.
 */
#include "competitions/Formula2.h"
#include "run/PlayerSelection.h"
#include "run/PointsScale.h"
#include "run/RaceFiles.h"
#include "webstats/HttpProfileSource.h"
#include "webstats/ProfileSource.h"

#include "JsonReader.h"
#include "LoopbackSite.h"
#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using testing::Json;
using testing::JsonReader;
using testing::readJson;

namespace fs = std::filesystem;

// Expected log lines, one a line; "{picked}" stands for the picked file.
const std::filesystem::path kGolden = std::filesystem::path(TABULON_TEST_DATA) / "golden";

using testing::Entry;
using testing::goldenLines;
using testing::linesDiff;
using testing::Page;
using testing::RecordingHost;
using testing::row;
using testing::TempDir;

// Captions are compared as whole strings. The ones that end in "[" are only the front part: during
// a lookup phase the nick and "]" follow, so player A gives the prefix plus "A]".
constexpr const char* kPassCaption = "Tabulon [Формула-2]";
constexpr const char* kModeCaption = "Tabulon [Режим Формула-2]";
constexpr const char* kNormalCaption = "Tabulon [Режим Формула-2] (определение пробега в обычном)[";
constexpr const char* kBothCaption =
    "Tabulon [Режим Формула-2] (определение суммарного пробега и пробега в безошибочном)[";
constexpr const char* kNoErrorCaption = "Tabulon [Режим Формула-2] (определение пробега в безошибочном)[";
constexpr const char* kTotalCaption = "Tabulon [Режим Формула-2] (определение суммарного пробега)[";

// The eight columns that follow the race columns, in table order. Tests compare whole header rows,
// and the literal 8 in column sums such as 6 + 5 + 8 is the length of this list.
const std::vector<std::string> kTotalHeaders = {
    "заезды обычного",   "обычный очки",       "обычный ср.ск", "заезды безошибочного",
    "безошибочный очки", "безошибочный ср.ск", "ср.ск",         "Итог очки"};

// A popup page with the mileage and, when given, the text total.
std::string profilePage(const std::string& mileage, const std::optional<std::string>& total = std::nullopt)
{
    // The blank before the word stays in the table cell, so a mileage of 1520 is expected back as
    // "1520 ". The total below comes back without it, as "4200".
    std::string s = "<table><tr><th>Пробег:</th>\r\n<td>" + mileage + " текстов</td></tr></table>\r\n";
    // Without a total the page has no such block at all, and the total column is then expected to
    // be empty, while the mileage cell is still filled.
    if (total)
        s += "<div class=\"popup-total\" style=\"max-width:400px;\">" + *total + " текстов</div>\r\n";
    return s;
}

using FakeProfiles = testing::ProfilePages;

// The organiser: sees the selection as it is offered and unticks some.
class Host : public RecordingHost {
public:
    // Pages are keyed by game type and profile ID. A lookup with no page for its key counts as a
    // failed request, which some tests use on purpose.
    FakeProfiles fake;
    // Nicks to untick during the run. Must be filled before the run starts, as the selection is
    // offered only in the middle of it.
    std::vector<std::string> untick;
    // The selection as the run offered it, before any change made here. Stays empty when no player
    // was offered.
    std::vector<PlayerSelection::Entry> offered;

    // The source belongs to the host, so the host has to outlive the run that uses the pointer.
    ProfileSource* profiles() override { return &fake; }
    void selectPlayers(PlayerSelection& selection) override
    {
        // The copy must be taken before the loop below, or the ticks seen by the tests would
        // already include the organiser's changes.
        offered = selection.entries();
        for (const auto& nick : untick)
            selection.setTicked(nick, false);
    }
};

// A player with the least a race needs; whatever is not set here keeps the default of Entry. The
// ID is built from the nick, so a fake profile page for player A is keyed "id-A".
Entry car(const std::string& nick, const std::string& speed, const std::string& position = "1")
{
    // Speed and position are text, which lets tests pass values such as "4x5" or "512.7" unchanged
    // to the page.
    Entry e;
    e.nick = nick;
    e.id = "id-" + nick;
    e.speed = speed;
    e.position = position;
    return e;
}

// Entries keep the order given, which is their order on the page and need not match their
// positions. Several tests list the slower player first to show that page order does not decide
// the points.
Page race(std::vector<Entry> entries)
{
    Page p;
    p.entries = std::move(entries);
    return p;
}

// One run over pages in a scratch folder. The mileage lookups are off
// unless a test turns them on.
struct Series {
    // Host, state and input are public so that a test can adjust them before go() and look at them
    // after it, also when the run ended with an error.
    Host host;
    RunState state;
    RunInput input;
    TempDir dir;

    Series()
    {
        // An option that is absent counts as on, so the three mileage switches have to be put to
        // false explicitly. Clearing the map or assigning a new one turns the lookups back on.
        input.options = {{"normal", false}, {"no_error", false}, {"summ", false}};
        // The counts spell the key "no-error" with a hyphen, while the option above is "no_error"
        // with an underscore.
        input.counts = {{"normal", "1"}, {"no-error", "0"}};
    }

    // Sets how many races are normal and how many no-error. The first ones by number are the
    // normal races: with counts(2, 1), race 3 is the no-error one.
    void counts(int normal, int noError)
    {
        // The run takes the counts as text, as from an input field. Tests of bad input write the
        // text into the map directly instead.
        input.counts["normal"] = std::to_string(normal);
        input.counts["no-error"] = std::to_string(noError);
    }

    void go(const std::vector<Page>& pages)
    {
        // The files must be in place before the run starts, since it finds them in the folder on
        // its own.
        testing::writeSeries(dir.path(), pages);
        goOnFiles();
    }

    // Pages given as their markup, for the shapes the builder does not make.
    void goOnTexts(const std::vector<std::string>& texts)
    {
        // Race files are numbered from 1, so texts[0] becomes 1.html.
        for (std::size_t i = 0; i < texts.size(); ++i)
            dir.write(std::to_string(i + 1) + ".html", texts[i]);
        goOnFiles();
    }

    // Runs on whatever the folder holds. Only the first race is named; the others are looked for
    // beside it by number, as many as the counts ask for. 1.html itself need not exist.
    void goOnFiles()
    {
        input.firstRaceFile = dir.path() / "1.html";
        runFormula2(input, host, state);
    }

    // A reference into the run state, valid only while this Series lives. After a run that threw,
    // it shows the grid as it stood at that moment.
    const Grid& grid() const { return state.results; }
};

// Returns the row of the player, or -1 when the nick is not in the table.
int rowOf(const Grid& g, const std::string& nick)
{
    // The nick column is found by its header because options can remove columns before it. Row 0
    // holds the headers, so the search starts at row 1.
    const int c = g.findColumn("Ник");
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cell(c, r) == nick)
            return r;
    return -1;
}

// The cell of the k-th column headed `header` (race k for the race columns)
// in the row of `nick`.
std::string at(const Grid& g, const std::string& nick, const std::string& header, int k = 1)
{
    // A player or column that is not there gives a readable marker instead of a failure here, so
    // the comparison in the calling test shows what was not found.
    const int r = rowOf(g, nick);
    if (r < 0)
        return "<no row " + nick + ">";
    // k goes down only on a header that matches exactly, as && stops before it otherwise. With
    // "очки" and k = 2 the first match leaves 1 and the second reaches 0 and is returned; "обычный
    // очки" does not count. Only columns within the column count are seen.
    for (int c = 0; c < g.colCount(); ++c)
        if (g.cell(c, 0) == header && --k == 0)
            return g.cell(c, r);
    return "<no column " + header + ">";
}

// Nicks from the top row down, so comparing with a list checks the order of the table as well as
// who is in it.
std::vector<std::string> nicks(const Grid& g)
{
    std::vector<std::string> out;
    const int c = g.findColumn("Ник");
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(g.cell(c, r));
    return out;
}

// Five headers for each race, so raceHeaders(2) gives ten, race 1 first.
std::vector<std::string> raceHeaders(int races)
{
    std::vector<std::string> out;
    for (int r = 0; r < races; ++r)
        for (const char* h : {"Позиция", "ск", "ош", "%ош", "очки"})
            out.push_back(h);
    return out;
}

// The first list is taken by value and extended, so calls can be nested without changing the
// shared header lists.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------------------
// The run as a whole

TEST(Formula2, LogLinesInOrder)
{
    // A single race with the lookups off keeps the log down to the reading and the totals.
    Series run;
    run.go({race({car("A", "500")})});

    // Two reading passes (the first finds the players), then the totals and
    // the column steps.
    const std::string picked = RaceFiles(run.input.firstRaceFile).pickedPathText();
    // An empty difference means the log matches line by line. The path of the scratch folder
    // changes with each run, so the golden file has a placeholder for it.
    EXPECT_EQ(linesDiff(goldenLines(kGolden / "formula2-log.txt", {{"picked", picked}}), run.host.logLines), "");
    // The same caption twice, once for each reading pass.
    EXPECT_EQ(run.host.captions, (std::vector<std::string>{kPassCaption, kPassCaption}));
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_TRUE(run.host.resultsShown);
    EXPECT_TRUE(run.state.resultsShown);
}

// Two races, one of each kind, every option on: the layout handed to the
// workbook, row by row, with the mileage of both game types.
TEST(Formula2, FinalLayoutWithMileage)
{
    // Clearing the options turns on every column and all three mileage lookups that Series had
    // switched off.
    Series run;
    run.input.options.clear();
    run.counts(1, 1);
    // The fraction of 512.7 is cut, not rounded: the table shows 512, and the average over both
    // races is (512 + 500) / 2 = 506.
    Entry a1 = car("A", "512.7", "1");
    a1.id = "11";
    // Digit 5 shows as "Гонщик" in the rank column; B keeps the default digit and shows as
    // "Любитель".
    a1.rankDigit = "5";
    Entry b1 = car("B", "430", "2");
    b1.id = "22";
    Entry a2 = a1;
    a2.speed = "500";
    // The record is in race 2 only, so the record cell of A reads "2", the number of the race.
    a2.record = true;
    Entry b2 = b1;
    b2.speed = "490";
    // There is deliberately no normal page for ID 22, which makes exactly one lookup fail.
    run.host.fake.pages = {{{"normal", "11"}, profilePage("1520")},
                           {{"noerror", "11"}, profilePage("310", "4200")},
                           {{"noerror", "22"}, profilePage("0")}};
    // Race 2 lists B before A; the points still follow the result and not the page order.
    run.go({race({a1, b1}), race({b2, a2})});

    const Grid& g = run.grid();
    // 6 participant, 10 race, 8 total and 3 mileage columns, 27 in all. Comparing the whole row
    // also catches a column that is out of place.
    const std::vector<std::string> headers =
        concat(concat(concat({"", "МЕСТО", "Рекорд", "Ранг", "ID", "Ник"}, raceHeaders(2)), kTotalHeaders),
               {"Пробег обычного", "Пробег безошибочного", "Суммарный пробег"});
    EXPECT_EQ(row(g, 0), headers);
    // The header and two players. This must hold before rows 1 and 2 are read.
    ASSERT_EQ(g.rowCount(), 3);
    // Participants | race 1 | race 2 | totals | mileage.
    EXPECT_EQ(row(g, 1),
              concat(concat(concat(concat({"1", " ", "2", "Гонщик", "11", "A"}, {"1 ", "512", "5", "1,19", "60"}),
                                   {"1 ", "500", "5", "1,19", "60"}),
                            {"1", "60", "512", "1", "60", "500", "506", "0120"}),
                     {"1520 ", "310 ", "4200"}));
    // B's normal page fails; the no-error page has no text total.
    EXPECT_EQ(row(g, 2),
              concat(concat(concat(concat({"2", " ", " ", "Любитель", "22", "B"}, {"2 ", "430", "5", "1,19", "54"}),
                                   {"2 ", "490", "5", "1,19", "54"}),
                            {"1", "54", "430", "1", "54", "490", "460", "0108"}),
                     {"", "0 ", ""}));

    // Two players times two game types make 4 requests, not 6, because the total is taken from the
    // same page as the no-error mileage.
    EXPECT_EQ(run.host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 1 из 4 запросов."});
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& r : run.host.fake.asked)
        asked.emplace_back(r.id, r.gameType);
    // One phase after the other: every player is asked for normal first, then every player for
    // no-error.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {"11", "normal"}, {"22", "normal"}, {"11", "noerror"}, {"22", "noerror"}}));
    // The two reading captions come first, then for each phase one caption per player and the
    // plain mode caption at its end. B has its caption in the normal phase even though that lookup
    // fails.
    EXPECT_EQ(run.host.captions,
              (std::vector<std::string>{
                  kPassCaption, kPassCaption, std::string(kNormalCaption) + "A]", std::string(kNormalCaption) + "B]",
                  kModeCaption, std::string(kBothCaption) + "A]", std::string(kBothCaption) + "B]", kModeCaption}));
    // The working grid is left empty after the last race.
    EXPECT_EQ(pageBeingScored(run.state).rowCount(), 0);
}

// The total has no page of its own: it shares the no-error page. No-error and total together
// therefore make one phase with two requests, while normal and total make two phases with four.
TEST(Formula2, MileageOptions)
{
    const struct {
        const char* name;
        bool normal, noError, total;
        std::vector<std::string> appended;
        std::vector<std::string> phaseCaptions;  // the first of each phase
        // One item for each request, so every phase contributes two, one for A and one for B.
        std::vector<std::string> gameTypes;
        std::vector<std::string> cellsOfA;
    } cases[] = {
        {"normal only", true, false, false, {"Пробег обычного"}, {kNormalCaption}, {"normal", "normal"}, {"1520 "}},
        {"no-error only",
         false,
         true,
         false,
         {"Пробег безошибочного"},
         {kNoErrorCaption},
         {"noerror", "noerror"},
         {"310 "}},
        {"total only", false, false, true, {"Суммарный пробег"}, {kTotalCaption}, {"noerror", "noerror"}, {"4200"}},
        {"no-error and total",
         false,
         true,
         true,
         {"Пробег безошибочного", "Суммарный пробег"},
         {kBothCaption},
         {"noerror", "noerror"},
         {"310 ", "4200"}},
        {"normal and total",
         true,
         false,
         true,
         {"Пробег обычного", "Суммарный пробег"},
         {kNormalCaption, kTotalCaption},
         {"normal", "normal", "noerror", "noerror"},
         {"1520 ", "4200"}},
        {"none", false, false, false, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.input.options = {{"normal", c.normal}, {"no_error", c.noError}, {"summ", c.total}};
        // Both players have pages for both game types, so no lookup can fail and the message list
        // has to stay empty.
        run.host.fake.pages = {{{"normal", "id-A"}, profilePage("1520")},
                               {{"noerror", "id-A"}, profilePage("310", "4200")},
                               {{"normal", "id-B"}, profilePage("77")},
                               {{"noerror", "id-B"}, profilePage("88", "99")}};
        run.go({race({car("A", "500"), car("B", "400", "2")})});

        const Grid& g = run.grid();
        // Participants, one race and totals fill columns 0 to 18, so the mileage columns start at
        // index 19. From there to the end of the grid nothing else may follow.
        const int first = 6 + 5 + 8;
        std::vector<std::string> appended, cellsOfA;
        for (int col = first; col < g.colCount(); ++col) {
            appended.push_back(g.cell(col, 0));
            cellsOfA.push_back(g.cell(col, rowOf(g, "A")));
        }
        EXPECT_EQ(appended, c.appended);
        EXPECT_EQ(cellsOfA, c.cellsOfA);
        std::vector<std::string> phaseCaptions, gameTypes;
        // Each phase shows one caption per player, so keeping only those of A leaves one per
        // phase. Cutting the two characters "A]" gives the prefix constant; the length test keeps
        // the subtraction from wrapping on a short caption.
        for (const auto& caption : run.host.captions)
            if (caption.size() > 2 && caption.substr(caption.size() - 2) == "A]")
                phaseCaptions.push_back(caption.substr(0, caption.size() - 2));
        for (const auto& r : run.host.fake.asked)
            gameTypes.push_back(r.gameType);
        EXPECT_EQ(phaseCaptions, c.phaseCaptions);
        EXPECT_EQ(gameTypes, c.gameTypes);
        // Each phase hands the window its caption back.
        if (!c.phaseCaptions.empty()) {
            // With no phase the last caption is still that of the second reading, which is why the
            // case without lookups is left out.
            EXPECT_EQ(run.host.captions.back(), kModeCaption);
        }
        EXPECT_TRUE(run.host.messages.empty());
    }
}

// Without a site the three columns are still added with their headers, but stay empty, and the
// user gets one message instead of one per player.
TEST(Formula2, MileageWithoutSiteAsksNothing)
{
    Series run;
    run.input.options.clear();
    run.host.fake.site = false;
    run.go({race({car("A", "500"), car("B", "400", "2")})});

    const Grid& g = run.grid();
    EXPECT_EQ(run.host.messages, std::vector<std::string>{kNoSiteMessage});
    EXPECT_TRUE(run.host.fake.asked.empty());
    // 6 participant, 5 race, 8 total and 3 mileage columns make 22.
    ASSERT_EQ(g.colCount(), 6 + 5 + 8 + 3);
    for (int col = g.colCount() - 3; col < g.colCount(); ++col)
        for (int r = 1; r < g.rowCount(); ++r)
            EXPECT_EQ(g.cell(col, r), "") << "column " << col << " row " << r;
    EXPECT_EQ(g.cell(g.colCount() - 1, 0), "Суммарный пробег");
}

// The profile column is what the lookups ask with: a settings file that
// removes it leaves the mileage columns empty instead of asking with
// another column's text.
TEST(Formula2, MileageWithoutProfileColumn)
{
    Series run;
    // Assigning the map drops the three mileage switches set by Series, so the lookups are on and
    // only the profile column is off.
    run.input.options = {{"3", false}};
    // This page would give "1520 " if the right ID were asked for, so an empty cell below shows
    // that no lookup took place.
    run.host.fake.pages = {{{"normal", "id-A"}, profilePage("1520")}};
    run.go({race({car("A", "500")})});

    EXPECT_TRUE(run.host.fake.asked.empty());
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_EQ(at(run.grid(), "A", "Пробег обычного"), "");
}

// ---------------------------------------------------------------------------
// Points and totals

TEST(Formula2, RaceCountsAndTotals)
{
    // The same three races are split differently between the kinds. W wins each at 500, 510 and
    // 520, so two normal races give 120 points and an average of 505, the no-error race 60 and
    // 520, and all three together 510 and "0180".
    const struct {
        const char* name;
        int normal, noError;
        // When there are no no-error races their count is "0", but points and average hold a
        // single blank, not "0" and not an empty text.
        std::map<std::string, std::string> winner;  // header -> the winner's cell
    } cases[] = {
        {"two normal, one no-error",
         2,
         1,
         {{"заезды обычного", "2"},
          {"обычный очки", "120"},
          {"обычный ср.ск", "505"},
          {"заезды безошибочного", "1"},
          {"безошибочный очки", "60"},
          {"безошибочный ср.ск", "520"},
          {"ср.ск", "510"},
          {"Итог очки", "0180"}}},
        {"no no-error races",
         3,
         0,
         {{"заезды обычного", "3"},
          {"обычный очки", "180"},
          {"обычный ср.ск", "510"},
          {"заезды безошибочного", "0"},
          {"безошибочный очки", " "},
          {"безошибочный ср.ск", " "},
          {"ср.ск", "510"},
          {"Итог очки", "0180"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.counts(c.normal, c.noError);
        // Race 2 lists the loser first, so the winner's points there do not come from the order on
        // the page.
        run.go({race({car("W", "500"), car("L", "400", "2")}), race({car("L", "450", "2"), car("W", "510")}),
                race({car("W", "520"), car("L", "300", "2")})});
        for (const auto& [header, value] : c.winner)
            EXPECT_EQ(at(run.grid(), "W", header), value) << header;
        // The third race scores the same 60 whether it counts as normal or as no-error.
        EXPECT_EQ(at(run.grid(), "W", "очки", 3), "60");
        // Three second places, 3 * 54 = 162. The split between the kinds does not change the sum,
        // so this holds for both cases.
        EXPECT_EQ(at(run.grid(), "L", "Итог очки"), "0162");
        EXPECT_EQ(nicks(run.grid()), (std::vector<std::string>{"W", "L"}));
    }
}

// Places beyond 40 earn "0", which does not count as a scored race.
TEST(Formula2, PlaceBeyondFortyScoresZero)
{
    std::vector<Entry> field;
    // Players P101 to P141 at 895 down to 695, so P140 is fortieth and P141 forty-first.
    for (int i = 1; i <= 41; ++i)
        field.push_back(car("P" + std::to_string(100 + i), std::to_string(900 - 5 * i), std::to_string(i)));
    Series run;
    run.counts(2, 0);
    // P141 is alone in race 2 and wins it, which gives it one race with "0" and one with 60.
    run.go({race(field), race({car("P141", "300")})});

    const Grid& g = run.grid();
    // Place 40 is the last that earns a point, and that one point is enough to make the race
    // count.
    EXPECT_EQ(at(g, "P140", "очки"), "1");
    EXPECT_EQ(at(g, "P140", "заезды обычного"), "1");
    EXPECT_EQ(at(g, "P141", "очки"), "0");
    EXPECT_EQ(at(g, "P141", "очки", 2), "60");
    EXPECT_EQ(at(g, "P141", "заезды обычного"), "1");
    EXPECT_EQ(at(g, "P141", "обычный очки"), "60");
    EXPECT_EQ(at(g, "P141", "Итог очки"), "0060");
    // The header and all 41 players. Each of them has points from some race, so nobody is removed
    // for a zero total.
    EXPECT_EQ(g.rowCount(), 42);
}

// A speed equal to the limit still scores: at 400 the player with 400 keeps 54 points and the one
// with 399 gets a blank. The value for this run wins over the settings: with 350 in force the
// player at 399 would have earned 48.
TEST(Formula2, SpeedLimit)
{
    const struct {
        const char* name;
        // Empty means that nothing is written to the settings, which is different from writing an
        // empty text.
        std::optional<std::string> inSettings;
        std::optional<std::string> forThisRun;
        std::vector<std::string> points;  // of the players at 450, 400, 399, 95
    } cases[] = {
        {"default limit 0", std::nullopt, std::nullopt, {"60", "54", "48", "43"}},
        {"limit from the settings", "400", std::nullopt, {"60", "54", " ", " "}},
        {"limit for this run", "350", "400", {"60", "54", " ", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        // Players below the limit have no points. They must stay in the table, or reading their
        // cells would find no row.
        run.input.options["delete"] = false;
        if (c.inSettings)
            run.input.settings.writeString("F2", "speed", *c.inSettings);
        run.input.speedLimit = c.forThisRun;
        // Listed from slowest to fastest. The player at 95 has to come out last with 43 points,
        // which needs a comparison as numbers: as text "95" is greater than "450".
        run.go({race({car("S", "95", "4"), car("Q", "399", "3"), car("P", "400", "2"), car("O", "450", "1")})});
        std::vector<std::string> points;
        for (const char* nick : {"O", "P", "Q", "S"})
            points.push_back(at(run.grid(), nick, "очки"));
        EXPECT_EQ(points, c.points);
    }
}

// The host account and whoever the organiser unticks earn nothing; with
// "delete" on they leave the table, with it off they stay without points.
TEST(Formula2, SelectionAndZeroTotals)
{
    // Places are given out among the ticked players only. Once b_fast is unticked, A_slow moves up
    // from 54 to 60 points. The host account is the fastest at 700 and still takes no place from
    // anyone.
    const struct {
        const char* name;
        std::vector<std::string> untick;
        bool deleteZero;
        std::vector<std::string> order;
        std::map<std::string, std::string> points;  // race 1 points by nick
    } cases[] = {
        {"host unticked, removed", {}, true, {"b_fast", "A_slow"}, {{"b_fast", "60"}, {"A_slow", "54"}}},
        {"host unticked, kept",
         {},
         false,
         {"b_fast", "A_slow", "Формула-2"},
         {{"b_fast", "60"}, {"A_slow", "54"}, {"Формула-2", " "}}},
        {"a player unticked too", {"b_fast"}, true, {"A_slow"}, {{"A_slow", "60"}}},
        {"a player unticked, kept",
         {"b_fast"},
         false,
         {"A_slow", "Формула-2", "b_fast"},
         {{"A_slow", "60"}, {"b_fast", " "}, {"Формула-2", " "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.input.options["delete"] = c.deleteZero;
        // Has to be set before go(), as the selection is offered while the run is under way.
        run.host.untick = c.untick;
        run.go({race({car("Формула-2", "700", "1"), car("b_fast", "600", "2"), car("A_slow", "500", "3")})});

        // Offered in collation order, the host account unticked.
        ASSERT_EQ(run.host.offered.size(), 3u);
        // The list is the same in all four cases because the host copies it before it unticks
        // anyone.
        EXPECT_EQ(run.host.offered[0].nick, "A_slow");
        EXPECT_EQ(run.host.offered[1].nick, "b_fast");
        EXPECT_EQ(run.host.offered[2].nick, "Формула-2");
        EXPECT_TRUE(run.host.offered[0].ticked);
        EXPECT_TRUE(run.host.offered[1].ticked);
        EXPECT_FALSE(run.host.offered[2].ticked);

        EXPECT_EQ(nicks(run.grid()), c.order);
        for (const auto& [nick, points] : c.points)
            EXPECT_EQ(at(run.grid(), nick, "очки"), points) << nick;
        // Only with "delete" off does the host account have a row to look at; its total is then
        // four zeros, not a blank.
        if (!c.deleteZero) {
            EXPECT_EQ(at(run.grid(), "Формула-2", "Итог очки"), "0000");
        }
    }
}

// The player's row first appears while race 3 is read, so the cells of races 1 and 2 have to be
// filled in afterwards.
TEST(Formula2, PlayerFoundOnlyInTheThirdRace)
{
    Series run;
    run.counts(3, 0);
    Entry late = car("Late", "450", "2");
    // Digit 8 is a different rank from the default, so the text "Кибергонщик" can only come from
    // this entry.
    late.rankDigit = "8";
    late.id = "777";
    run.go({race({car("A", "500")}), race({car("A", "500")}), race({car("A", "500"), late})});

    const Grid& g = run.grid();
    EXPECT_EQ(at(g, "Late", "Ранг"), "Кибергонщик");
    EXPECT_EQ(at(g, "Late", "ID"), "777");
    // All five cells of a race the player was not in hold one blank, not an empty text.
    for (int k = 1; k <= 2; ++k)
        for (const char* h : {"Позиция", "ск", "ош", "%ош", "очки"})
            EXPECT_EQ(at(g, "Late", h, k), " ") << h << " race " << k;
    EXPECT_EQ(at(g, "Late", "ск", 3), "450");
    EXPECT_EQ(at(g, "Late", "очки", 3), "54");
    // Races without a result are left out of both the count and the divisor. The average stays 450
    // / 1, not 450 / 3 = 150.
    EXPECT_EQ(at(g, "Late", "заезды обычного"), "1");
    EXPECT_EQ(at(g, "Late", "обычный ср.ск"), "450");
}

// Records of races 2 and 5 make "2, 5"; the second reading starts from an
// empty grid, so nothing doubles, and the author lines come from the first.
TEST(Formula2, RecordListAndAuthors)
{
    std::vector<Page> pages;
    for (int n = 1; n <= 5; ++n) {
        Entry a = car("A", "500");
        // Race 5 is the second no-error race, but the record list uses its number in the whole
        // series.
        a.record = n == 2 || n == 5;
        pages.push_back(race({a, car("B", "400", "2")}));
    }
    // Index 3 is race 4, the only page without an author line.
    pages[3].withAuthor = false;
    Series run;
    run.counts(3, 2);
    run.go(pages);

    EXPECT_EQ(at(run.grid(), "A", "Рекорд"), "2, 5");
    EXPECT_EQ(at(run.grid(), "B", "Рекорд"), " ");
    // Five pages less the one without an author. Counting in both readings would give 8.
    EXPECT_EQ(run.state.authors.counter, 4);
}

TEST(Formula2, EqualTotalsOrderedByAverageThenRowText)
{
    std::vector<Entry> fillers;
    // Six players at 890 down to 840 who push anyone slower to place 7, worth 36 points. Even F1,
    // who wins both races with fillers, has only 120 points and stays below the compared pair.
    for (int i = 1; i <= 6; ++i)
        fillers.push_back(car("F" + std::to_string(i), std::to_string(900 - 10 * i), std::to_string(i)));
    // Works on a copy, so the shared list of fillers stays at six for the next race.
    const auto withFillers = [&](const Entry& last) {
        std::vector<Entry> entries = fillers;
        entries.push_back(last);
        return race(entries);
    };

    // In the first case A averages (700 + 690 + 800) / 3 = 730 and B (690 + 700 + 600) / 3, about
    // 663, so A leads. Each player is in only three of the four races.
    const struct {
        const char* name;
        int races;
        std::vector<Page> pages;
        std::vector<std::string> top;  // the first rows, in order
        // The total the players in the top list share. Without a tie the order would say nothing
        // about the average or the row text.
        std::string total;
    } cases[] = {
        // A 60 + 54 + 36, B 54 + 60 + 36: 150 each, A's average higher,
        // while the row text alone would put B first.
        {"150 each, higher average first",
         4,
         {race({car("A", "700"), car("B", "690", "2")}), race({car("B", "700"), car("A", "690", "2")}),
          withFillers(car("A", "800", "7")), withFillers(car("B", "600", "7"))},
         {"A", "B"},
         "0150"},
        // Z's walk stops at "0" with nothing left to divide by: no average,
        // which counts lowest.
        {"an empty average is lowest",
         2,
         {race({car("Z", "500"), car("A", "400", "2")}), race({car("A", "500"), car("Z", "0", "2")})},
         {"A", "Z"},
         "0114"},
        // Equal in both: the reverse of the row sort's order, which here
        // is decided by the ID.
        {"equal in both, row text decides",
         2,
         {race({car("A", "500"), car("B", "500", "2")}), race({car("B", "500"), car("A", "500", "2")})},
         {"B", "A"},
         "0114"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.counts(c.races, 0);
        run.go(c.pages);
        const std::vector<std::string> all = nicks(run.grid());
        ASSERT_GE(all.size(), c.top.size());
        // Only the front of the table is compared, since the fillers follow below. The size check
        // above keeps the end iterator inside the list.
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.top.size())), c.top);
        for (const auto& nick : c.top)
            EXPECT_EQ(at(run.grid(), nick, "Итог очки"), c.total) << nick;
        // The numbers in column 0 must run from 1 without gaps in the final order, so they have to
        // be written after the last sort.
        for (int r = 1; r < run.grid().rowCount(); ++r)
            EXPECT_EQ(run.grid().cell(0, r), std::to_string(r));
    }
}

// The output options, each alone and all result columns at once.
TEST(Formula2, ColumnOptions)
{
    const std::vector<std::string> participants = {"", "МЕСТО", "Рекорд", "Ранг", "ID", "Ник"};
    // Removes every header equal to the text, so one call takes the column out of both races. The
    // match is exact: removing "ош" leaves "%ош" in place.
    const auto without = [](std::vector<std::string> v, const std::string& header) {
        v.erase(std::remove(v.begin(), v.end(), header), v.end());
        return v;
    };
    const struct {
        const char* name;
        // Only the options that differ from the default; an empty map leaves every result column
        // on.
        std::map<std::string, bool> options;
        std::vector<std::string> headers;
    } cases[] = {
        {"all on", {}, concat(concat(participants, raceHeaders(2)), kTotalHeaders)},
        {"all result columns off",
         {{"6", false}, {"7", false}, {"8", false}, {"9", false}, {"10", false}},
         concat(participants, kTotalHeaders)},
        {"no nick", {{"1", false}}, concat(concat(without(participants, "Ник"), raceHeaders(2)), kTotalHeaders)},
        {"no rank", {{"2", false}}, concat(concat(without(participants, "Ранг"), raceHeaders(2)), kTotalHeaders)},
        {"no profile", {{"3", false}}, concat(concat(without(participants, "ID"), raceHeaders(2)), kTotalHeaders)},
        {"no place column",
         {{"4", false}},
         concat(concat(without(participants, "МЕСТО"), raceHeaders(2)), kTotalHeaders)},
        {"no record", {{"5", false}}, concat(concat(without(participants, "Рекорд"), raceHeaders(2)), kTotalHeaders)},
        {"no speed", {{"6", false}}, concat(concat(participants, without(raceHeaders(2), "ск")), kTotalHeaders)},
        {"no error share", {{"7", false}}, concat(concat(participants, without(raceHeaders(2), "%ош")), kTotalHeaders)},
        {"no errors", {{"8", false}}, concat(concat(participants, without(raceHeaders(2), "ош")), kTotalHeaders)},
        {"no points", {{"9", false}}, concat(concat(participants, without(raceHeaders(2), "очки")), kTotalHeaders)},
        {"no position",
         {{"10", false}},
         concat(concat(participants, without(raceHeaders(2), "Позиция")), kTotalHeaders)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.counts(1, 1);
        // Added to the options Series has set, not replacing them, so the mileage columns stay off
        // in every case.
        for (const auto& [key, on] : c.options)
            run.input.options[key] = on;
        run.go({race({car("A", "500"), car("B", "400", "2")}), race({car("A", "500"), car("B", "400", "2")})});
        EXPECT_EQ(row(run.grid(), 0), c.headers);
        // The totals are still there, for the right players.
        EXPECT_EQ(run.grid().cell(run.grid().colCount() - 1, 1), "0120");
        // Cells are read by index here because one case removes the nick column that the lookup by
        // player depends on. The leader has two wins, 60 + 60, whatever columns are shown.
        EXPECT_EQ(run.grid().cell(0, 1), "1");
    }
}

// ---------------------------------------------------------------------------
// Reading

TEST(Formula2, MissingFileIsReportedInBothReadings)
{
    // Three races are asked for while only two files are written, so the run looks for 3.html and
    // does not find it.
    Series run;
    run.counts(3, 0);
    run.go({race({car("A", "500")}), race({car("A", "400")})});

    const std::vector<std::string> box = {"Выбрано 3 заездов, но файлов только 2! Расчеты будут неверны!",
                                          "Не найден файл заезда: 3.html."};
    // Both lines share one box, and the box appears once for each reading. The run goes on after
    // it.
    EXPECT_EQ(run.host.boxes, (std::vector<std::vector<std::string>>{box, box}));
    // The missing race counts as one without a result.
    EXPECT_EQ(at(run.grid(), "A", "заезды обычного"), "2");
    // The average is (500 + 400) / 2 = 450: the race without a file does not enter the divisor.
    EXPECT_EQ(at(run.grid(), "A", "обычный ср.ск"), "450");
    // Its headers were never written, so its ten columns stay, unnamed.
    const std::vector<std::string> unnamed(10, "");
    EXPECT_EQ(
        row(run.grid(), 0),
        concat(concat(concat({"", "МЕСТО", "Рекорд", "Ранг", "ID", "Ник"}, raceHeaders(2)), unnamed), kTotalHeaders));
    // Column 16 is the first of the unnamed ones, after 6 participant columns and two races of
    // five. It holds the blank of a race without a result.
    EXPECT_EQ(run.grid().cell(6 + 10, 1), " ");
}

// The second reading empties the grid and deletes all its rows; with no
// race files it never gets a row back.
TEST(Formula2, NoRaceFiles)
{
    Series run;
    run.counts(2, 0);
    run.go({});

    // One box for each reading, as in the case with a single file not found.
    EXPECT_EQ(run.host.boxes.size(), 2u);
    EXPECT_EQ(run.host.messages.size(), 4u);
    // Not even the header row is left, so the tests must not read a cell of this grid.
    EXPECT_EQ(run.grid().rowCount(), 0);
    EXPECT_TRUE(run.host.offered.empty());
    // The run still reaches its end and shows the empty result instead of stopping with an error.
    EXPECT_TRUE(run.host.resultsShown);
}

// The second reading cuts the players block at each player marker, so an
// entry without its car picture is still read there, and an upper-case
// marker counts only where no lower-case one follows.
TEST(Formula2, SecondReadingSplitsAtThePlayerMarker)
{
    // The guest drives in lane 1, which puts A, B and C in lanes 2 to 4. Being fastest at 600, the
    // guest would take first place if it were counted.
    const auto page = [] {
        Entry guest = car("Guest", "600", "1");
        guest.guest = true;
        return testing::pageMarkup(race({guest, car("A", "500", "2"), car("B", "450", "3"), car("C", "400", "4")}));
    };
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        testing::replaceAll(text, from, to);
        return text;
    };
    // In the second case the first reading loses B, the player after the entry without a picture,
    // while the second reading still finds all three. An upper-case marker costs B its row in both
    // readings, but C, the last one, only in the first.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> offered;  // what the first reading found
        std::vector<std::string> table;
    } cases[] = {
        {"plain page", page(), {"A", "B", "C"}, {"A", "B", "C"}},
        {"first car picture missing",
         replaced(page(), "<img src=\"/img/cars/car2.gif\"></div></div>", "</div></div>"),
         {"A", "C"},
         {"A", "B", "C"}},
        {"upper-case marker in the middle",
         replaced(page(), "<div class=\"player lane3\"", "<DIV class=\"player lane3\""),
         {"A", "C"},
         {"A", "C"}},
        {"upper-case marker last",
         replaced(page(), "<div class=\"player lane4\"", "<DIV class=\"player lane4\""),
         {"A", "B"},
         {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.goOnTexts({c.text});
        std::vector<std::string> offered;
        for (const auto& e : run.host.offered)
            offered.push_back(e.nick);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(nicks(run.grid()), c.table);
        // Everyone read the second time is ranked, found first or not.
        EXPECT_EQ(at(run.grid(), c.table.back(), "очки"), c.table.size() == 3 ? "48" : "54");
    }
}

// A run that ends inside the first reading leaves the grid that reading
// placed, race by race, up to the page it stopped at.
TEST(Formula2, RunEndingInTheFirstReadingLeavesItsGrid)
{
    // Ends the run from inside a gauge update, the one point in the first reading where the host
    // gets control between races.
    class StoppingHost : public Host {
    public:
        bool selected = false;
        void setGauge(int value) override
        {
            Host::setGauge(value);
            // The second reading may move the gauge through the same values, so the throw is tied
            // to the time before the selection.
            if (value == 2 && !selected)
                throw RunError("stopped");
        }
        void selectPlayers(PlayerSelection& selection) override
        {
            selected = true;
            Host::selectPlayers(selection);
        }
    };
    // Series holds a plain Host, so this test builds folder, input and state on its own.
    TempDir dir;
    testing::writeSeries(dir.path(), {race({car("A", "500"), car("B", "450", "2")}),
                                      race({car("C", "470"), car("A", "510", "2")}), race({car("D", "300")})});
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts = {{"normal", "3"}, {"no-error", "0"}};
    StoppingHost host;
    RunState state;
    // The state lives outside the call, which is why the grid can still be examined after the
    // exception.
    EXPECT_THROW(runFormula2(input, host, state), RunError);
    EXPECT_FALSE(host.selected);
    // Players stand in the order they were first met: C comes after B although it was faster. D is
    // only in race 3 and was never reached.
    EXPECT_EQ(nicks(state.results), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(at(state.results, "A", "ск", 1), "500");
    EXPECT_EQ(at(state.results, "A", "ск", 2), "510");
    EXPECT_EQ(at(state.results, "C", "ск", 2), "470");
    // B was not in race 2. The cell is still empty here and not the single blank that a finished
    // table shows.
    EXPECT_EQ(at(state.results, "B", "ск", 2), "");
}

// ---------------------------------------------------------------------------
// Conversion errors end the run and say where the text came from.

TEST(Formula2, ConversionErrors)
{
    const struct {
        const char* name;
        // Text for the field, not a number, because one case needs a value that cannot be
        // converted.
        std::string noError;
        std::optional<std::string> speedLimit;
        std::vector<std::string> untick;
        std::string message;
    } cases[] = {
        {"count field", "x", std::nullopt, {}, "Поле \"безошибочных\": \"x\" не является целым числом."},
        {"speed of a ranked player",
         "0",
         std::nullopt,
         {},
         "Файл 2.html, игрок \"B\", поле \"ск\": \"4x5\" не является целым числом."},
        {"speed of an unticked player, read by the averages",
         "0",
         std::nullopt,
         {"B"},
         "Файл 2.html, игрок \"B\", поле \"ск\": \"4x5\" не является целым числом."},
        {"speed limit",
         "0",
         "fast",
         {},
         "игрок \"\", поле \"Ограничение по скорости\": \"fast\" не является целым числом."},
    };
    // The message names what is known about the text: a count has only its field, a speed has
    // file, player and field, and the speed limit has an empty nick and no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        // Written directly into the map, as counts() takes only integers.
        run.input.counts = {{"normal", "2"}, {"no-error", c.noError}};
        run.input.speedLimit = c.speedLimit;
        // An unticked B is not ranked, yet its speed is still read for the averages, so unticking
        // does not avoid the error.
        run.host.untick = c.untick;
        try {
            run.go({race({car("A", "500"), car("B", "450", "2")}), race({car("A", "500"), car("B", "4x5", "2")})});
            // Reached only if nothing was thrown. The failure is recorded and the loop goes on to
            // the other cases.
            ADD_FAILURE() << "the run went through";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // An error must end the run before the results are handed to the user.
        EXPECT_FALSE(run.host.resultsShown);
    }
}

// A speed that is no number in the second reading ends the run with the
// race's players placed and its working grid as the ranking left it, on
// pages read by entries and on pages read by stretches alike.
TEST(Formula2, ConversionErrorInTheSecondReadingLeavesTheRaceRead)
{
    const std::string first = testing::pageMarkup(race({car("A", "500"), car("B", "450", "2")}));
    const std::string second = testing::pageMarkup(race({car("C", "470"), car("A", "4x5", "2"), car("B", "480", "3")}));
    std::string split = second;
    // Taking the picture out of the first entry makes this page one that is read by stretches; the
    // players and their speeds stay the same.
    testing::replaceAll(split, "<img src=\"/img/cars/car1.gif\"></div></div>", "</div></div>");
    // Both ways of reading share one set of expectations, so they have to leave the same state
    // behind.
    const struct {
        const char* name;
        std::string second;
    } cases[] = {{"read by entries", second}, {"read by stretches", split}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series run;
        run.input.counts = {{"normal", "2"}, {"no-error", "0"}};
        try {
            run.goOnTexts({first, c.second});
            ADD_FAILURE() << "the run went through";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Файл 2.html, игрок \"A\", поле \"ск\": \"4x5\" не является целым числом.");
        }
        // Here too the order is that of finding the players, A and B in race 1 and C in race 2.
        // The final sort was never reached.
        EXPECT_EQ(nicks(run.grid()), (std::vector<std::string>{"A", "B", "C"}));
        // Race 1 was fully scored before race 2 was read, so its points are already in place.
        EXPECT_EQ(at(run.grid(), "A", "очки", 1), "60");
        // Race 2's columns (20 to 29) lie beyond the column count while reading.
        EXPECT_EQ(run.grid().cell(25, rowOf(run.grid(), "A")), "4x5");
        // Column 25 holds the speeds of race 2 and column 29 its points. The speed of C is placed,
        // but its points are still empty because the ranking did not finish.
        EXPECT_EQ(run.grid().cell(25, rowOf(run.grid(), "C")), "470");
        EXPECT_EQ(run.grid().cell(29, rowOf(run.grid(), "C")), "");
        const Grid& work = pageBeingScored(run.state);
        std::vector<std::string> working;
        for (int r = 1; r < work.rowCount(); ++r)
            working.push_back(work.cell(kWorkNick, r) + " " + work.cell(kWorkSpeed, r));
        // The rows are still in page order with the bad text unchanged. After a run that succeeds
        // this grid is empty instead.
        EXPECT_EQ(working, (std::vector<std::string>{"C 470", "A 4x5", "B 480"}));
    }
}

// ---------------------------------------------------------------------------
// The sample series

TEST(Formula2, JsonReader)
{
    // The raw string hands the escapes to the reader as they are. Numbers and true keep their
    // spelling as text, null is told apart by isNull(), and "\/" becomes a plain slash.
    const Json v = JsonReader(R"({"a": [1, null, true], "b": "x\"\\\/\r\n", "c": {}})").document();
    ASSERT_EQ(v["a"].items.size(), 3u);
    EXPECT_EQ(v["a"].items[0].text, "1");
    EXPECT_TRUE(v["a"].items[1].isNull());
    EXPECT_EQ(v["a"].items[2].text, "true");
    EXPECT_EQ(v["b"].text, "x\"\\/\r\n");
    EXPECT_TRUE(v["c"].members.empty());
}

const fs::path kSamples = fs::path(TABULON_TEST_DATA) / "samples";

// Every record of the series' "split" lists is in the table as the second
// reading placed it: race fields per race, the player's own columns from
// the last race the player was in.
TEST(Formula2, SampleSeriesSecondReading)
{
    const fs::path series = kSamples / "series" / "formula2";
    const Json truth = readJson(series / "truth.json");
    Series run;
    run.counts(3, 2);
    // Keeps players without points in the table, since the row count is compared with everyone
    // named in the expected data.
    run.input.options["delete"] = false;
    run.input.firstRaceFile = series / "1.html";
    runFormula2(run.input, run.host, run.state);
    const Grid& g = run.grid();

    // The table shows a single blank where the page had nothing. The ID is compared without this,
    // so it has to be there exactly as listed.
    const auto blankIfEmpty = [](const std::string& s) { return s.empty() ? std::string(" ") : s; };
    std::set<std::string> seen;
    // Rank and ID are overwritten by each race, so the last race stands. Records are joined as
    // they come, for example "2, 5", which relies on the races being listed in ascending order.
    std::map<std::string, std::string> records, rank, id;
    std::size_t checked = 0;
    for (const Json& r : truth["races"].items) {
        const int n = std::stoi(r["race"].text);
        for (const Json& rec : r["split"].items) {
            const std::string nick = rec["nick"].text;
            SCOPED_TRACE(nick + " race " + std::to_string(n));
            seen.insert(nick);
            EXPECT_EQ(at(g, nick, "Позиция", n), blankIfEmpty(rec["position"].text));
            EXPECT_EQ(at(g, nick, "ск", n), blankIfEmpty(rec["speed"].text));
            EXPECT_EQ(at(g, nick, "ош", n), blankIfEmpty(rec["errors"].text));
            EXPECT_EQ(at(g, nick, "%ош", n), blankIfEmpty(rec["error_pct"].text));
            if (rec["record"].text == "ДА")
                records[nick] += (records[nick].empty() ? "" : ", ") + std::to_string(n);
            rank[nick] = rec["rank"].text;
            id[nick] = rec["id"].text;
            ++checked;
        }
    }
    // Without this lower bound the test would pass with nothing compared if the expected data were
    // empty.
    EXPECT_GT(checked, 50u);
    // One row for each player plus the header: the table may hold nobody who is not in the
    // expected data.
    EXPECT_EQ(static_cast<std::size_t>(g.rowCount() - 1), seen.size());
    for (const auto& nick : seen) {
        SCOPED_TRACE(nick);
        // Looking up a player without records adds an empty entry to the map, which then turns
        // into the expected blank.
        EXPECT_EQ(at(g, nick, "Рекорд"), blankIfEmpty(records[nick]));
        EXPECT_EQ(at(g, nick, "Ранг"), blankIfEmpty(rank[nick]));
        EXPECT_EQ(at(g, nick, "ID"), id[nick]);
    }
    EXPECT_EQ(run.state.authors.counter, static_cast<int>(truth["authors"].items.size()));
}

// Hands the run a real HTTP source in place of the fake pages. It only keeps a reference, so the
// source must be created before the host and outlive it.
class HttpHost : public RecordingHost {
public:
    explicit HttpHost(HttpProfileSource& source) : source_(source) {}
    ProfileSource* profiles() override { return &source_; }

private:
    HttpProfileSource& source_;
};

// The sample series with its profile pages served over HTTP: the mileage
// columns hold what the pages give, and the player without pages is the
// one failure of each phase.
TEST(Formula2, SampleSeriesMileageOverHttp)
{
    const fs::path profiles = kSamples / "profiles" / "formula2";
    const Json truth = readJson(profiles / "truth.json");
    testing::LoopbackSite site;
    for (const auto& [id, pages] : truth["pages"].members) {
        // A player marked null gets no page on the site, so both of that player's lookups fail.
        if (pages.isNull())
            continue;
        for (const char* type : {"normal", "noerror"})
            site.addPage(id, type, testing::readFile(profiles / pages[type]["file"].text));
    }
    HttpProfileSource source(site.baseAddress());
    HttpHost host(source);
    RunState state;
    RunInput input;
    // No options are set, so all three mileage columns are on and players with a zero total are
    // removed.
    input.counts = {{"normal", "3"}, {"no-error", "2"}};
    input.firstRaceFile = kSamples / "series" / "formula2" / "1.html";
    input.site = site.baseAddress();
    runFormula2(input, host, state);
    const Grid& g = state.results;

    const int players = g.rowCount() - 1;
    // Guards the loop below, which would check nothing on an almost empty table.
    ASSERT_GT(players, 10);
    int withoutPages = 0;
    for (int r = 1; r <= players; ++r) {
        // With all columns on, the ID is in column 4 and the nick in column 5.
        const std::string id = g.cell(4, r);
        SCOPED_TRACE(g.cell(5, r));
        const Json& pages = truth["pages"][id];
        // The last three columns are normal, no-error and total mileage, in that order.
        const int last = g.colCount() - 1;
        if (pages.isNull()) {
            ++withoutPages;
            for (int c = last - 2; c <= last; ++c)
                EXPECT_EQ(g.cell(c, r), "");
            continue;
        }
        EXPECT_EQ(g.cell(last - 2, r), pages["normal"]["mileage"].text);
        EXPECT_EQ(g.cell(last - 1, r), pages["noerror"]["mileage"].text);
        const Json& total = pages["noerror"]["text_total"];
        // A page without a text total leaves the cell empty; it is not worked out from the two
        // mileages.
        EXPECT_EQ(g.cell(last, r), total.isNull() ? "" : total.text);
    }
    EXPECT_EQ(withoutPages, 1);
    // The one player without pages fails once in each of the two phases, and the counts of both
    // phases are reported in a single message.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 2 из " +
                                                      std::to_string(2 * players) + " запросов."});
    // The host account is not ticked, earns nothing and leaves the table, so no profile is
    // requested for it either.
    EXPECT_EQ(rowOf(g, "Формула-2"), -1);
    // Exactly two requests for each player, the failed ones included: nothing is repeated, and the
    // total costs no request of its own.
    EXPECT_EQ(site.requestCount(), static_cast<std::size_t>(2 * players));
}

}  // namespace
}  // namespace tabulon
