/*
 * Checks how a race's places become points, how points and speeds add up over a series, and which
 * players take part. A place comes either from the position text on the page or from ranking the
 * speeds of the ticked players. Race builds the three objects the ranking needs, a results grid, a
 * working grid and a selection, and keeps them in step. Two rankings are run side by side on equal
 * races: scoreBySpeedRank, which uses up the working grid, and SpeedRanking, which is fed one
 * record at a time and then asked for the scores.
 */
#include "run/PlayerSelection.h"
#include "run/PointsScale.h"
#include "run/RunInput.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// The steps are uneven at the top (60, 54, 48, 43, 40) and one point each further down, reaching 1
// at place 40. Places past 40 still score, with 0, whereas 0 and negative places are no places and
// give no value.
TEST(PointsForPlace, Scale)
{
    const struct {
        int place;
        std::optional<std::string> points;
    } cases[] = {{1, "60"}, {2, "54"}, {4, "43"}, {9, "32"},  {10, "31"},        {11, "30"},
                 {39, "2"}, {40, "1"}, {41, "0"}, {100, "0"}, {0, std::nullopt}, {-3, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(pointsForPlace(c.place), c.points) << c.place;
}

// The position text may carry a trailing space, so "1 " is place 1. A speed under the limit still
// writes "0" whatever the place, and a speed equal to the limit counts in full: 349 against 350
// gives 0, 350 gives the 48 points of place 3.
TEST(ScoreByPagePlace, PositionSpeedAndLimit)
{
    const struct {
        const char* position;
        const char* speed;
        const char* limit;
        const char* cell;
    } cases[] = {
        {"1 ", "512", "350", "60"}, {"41 ", "500", "350", "0"}, {"3 ", "349", "350", "0"}, {"3 ", "350", "350", "48"},
        {"0 ", "500", "350", ""},   {"", "500", "350", ""},     {"2", "95", "0", "54"},
    };
    for (const auto& c : cases) {
        // Grid takes columns before rows and cell() the column before the row, while
        // scoreByPagePlace takes the row first: 1 is the row here and 19 the column.
        Grid g(30, 2);
        scoreByPagePlace(g, 1, 19, c.position, c.speed, c.limit, {"1.html", "A", ""});
        EXPECT_EQ(g.cell(19, 1), c.cell) << c.position << " " << c.speed << " " << c.limit;
    }
}

// Each of the three texts is spoilt in turn while the other two stay valid numbers, so a throw can
// be traced to the one converted.
TEST(ScoreByPagePlace, TextsThatAreNoNumbersEndTheRun)
{
    Grid g(30, 2);
    EXPECT_THROW(scoreByPagePlace(g, 1, 19, "first", "500", "350", {"1.html", "A", ""}), RunError);
    EXPECT_THROW(scoreByPagePlace(g, 1, 19, "1", "fast", "350", {"1.html", "A", ""}), RunError);
    EXPECT_THROW(scoreByPagePlace(g, 1, 19, "1", "500", "", {"1.html", "A", ""}), RunError);
}

// A results grid with one row per nick (nick in column 3, points in 9) and
// the working grid of one race.
struct Race {
    // One row to start with: row 0 is the heading row, so the first player added lands in row 1.
    Grid results{10, 1};
    Grid work;
    PlayerSelection selection;

    // Adds one player to all three objects. Results rows, working rows and the order of adding
    // have to agree, because tests compare points by row and equal speeds are settled by page
    // order.
    void add(const std::string& nick, const std::string& speed)
    {
        const int row = results.rowCount();
        results.setRowCount(row + 1);
        results.setCell(3, row, nick);
        PlayerRecord rec;
        rec.nick = nick;
        rec.speed = speed;
        appendWorkRow(work, rec);
        selection.add(nick);
    }
    // Points in page order, starting below the heading row. A player who was given none shows up
    // as an empty text, so the positions still match the players.
    std::vector<std::string> points() const
    {
        std::vector<std::string> out;
        for (int r = 1; r < results.rowCount(); ++r)
            out.push_back(results.cell(9, r));
        return out;
    }
};

// Holds one tie (a and e at 498) and one speed far below the rest (b at 95), so the same race
// serves the tie, the limit and the untick cases.
Race fiveSpeeds()
{
    Race race;
    for (const auto& [nick, speed] : std::vector<std::pair<const char*, const char*>>{
             {"a", "498"}, {"b", "95"}, {"c", "512"}, {"d", "430"}, {"e", "498"}})
        race.add(nick, speed);
    race.selection.tickAllExcept("");
    return race;
}

TEST(ScoreBySpeedRank, PlacesBySpeedEqualSpeedsInPageOrder)
{
    Race race = fiveSpeeds();
    // The full order is c 512, a 498, e 498, d 430, b 95, hence 60, 54, 48, 43 and 40 points,
    // listed below by row rather than by place.
    scoreBySpeedRank(race.results, race.work, race.selection, 3, 9, "0", "1.html");
    // a (498) was on the page before e (498): it takes place 2.
    EXPECT_EQ(race.points(), (std::vector<std::string>{"54", "40", "60", "43", "48"}));
    // Scoring uses up the working grid, heading row included, so the next race can fill it from
    // nothing.
    EXPECT_EQ(race.work.rowCount(), 0);
}

TEST(ScoreBySpeedRank, SpeedLimitAndSelection)
{
    Race race = fiveSpeeds();
    // Here b with 95 is under 350 and gets no place at all, unlike scoring by page place, which
    // writes "0" for a slow player.
    scoreBySpeedRank(race.results, race.work, race.selection, 3, 9, "350", "1.html");
    EXPECT_EQ(race.points(), (std::vector<std::string>{"54", "", "60", "43", "48"}));

    Race unticked = fiveSpeeds();
    // An unticked player leaves no gap: without c, a moves up to 60, e to 54 and d to 48. With
    // 430, d sits exactly on the limit and still counts.
    unticked.selection.setTicked("c", false);
    scoreBySpeedRank(unticked.results, unticked.work, unticked.selection, 3, 9, "430", "1.html");
    EXPECT_EQ(unticked.points(), (std::vector<std::string>{"60", "", "", "48", "54"}));
}

// Speeds have to be ranked as numbers: compared as texts, "999" would come before "1000".
TEST(ScoreBySpeedRank, ThousandRanksAboveNineHundredNinetyNine)
{
    Race race;
    race.add("slow", "999");
    race.add("fast", "1000");
    race.add("none", "");
    race.selection.tickAllExcept("");
    scoreBySpeedRank(race.results, race.work, race.selection, 3, 9, "0", "1.html");
    EXPECT_EQ(race.points(), (std::vector<std::string>{"54", "60", ""}));
}

// The ranking that keeps no working grid gives every row the points the
// working grid gives it, and leaves the working grid as that does.
TEST(SpeedRanking, ScoresAsTheWorkingGridDoes)
{
    std::vector<std::pair<std::string, std::string>> crowd;
    // 37 and 90 share no factor, so the 45 speeds are all different and lie between 300 and 389.
    // Six of them fall under the limit of 310 used below, for example p0 with 300 and p5 with 305.
    for (int i = 0; i < 45; ++i)
        crowd.emplace_back("p" + std::to_string(i), std::to_string(300 + (i * 37) % 90));
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> players;  // nick, speed, in page order
        std::vector<std::string> unticked;
        const char* limit;
    } cases[] = {
        {"equal speeds in page order", {{"a", "498"}, {"b", "95"}, {"c", "512"}, {"d", "430"}, {"e", "498"}}, {}, "0"},
        {"below the limit", {{"a", "498"}, {"b", "95"}, {"c", "512"}, {"d", "430"}, {"e", "498"}}, {}, "350"},
        {"unticked", {{"a", "498"}, {"b", "95"}, {"c", "512"}, {"d", "430"}, {"e", "498"}}, {"c"}, "430"},
        {"no speed", {{"slow", "999"}, {"fast", "1000"}, {"none", ""}}, {}, "0"},
        {"more than forty", crowd, {"p3"}, "310"},
        {"an unticked player's speed is never read", {{"a", "fast"}, {"b", "400"}}, {"a"}, "0"},
        {"no limit needed without speeds", {{"a", ""}, {"b", ""}}, {}, "fast"},
        {"no record", {}, {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each way of ranking gets its own copy of the race, since scoring writes to the results
        // and changes the working grid.
        Race byGrid, byRanking;
        for (const auto& [nick, speed] : c.players) {
            byGrid.add(nick, speed);
            byRanking.add(nick, speed);
        }
        for (Race* race : {&byGrid, &byRanking}) {
            race->selection.tickAllExcept("");
            for (const auto& nick : c.unticked)
                race->selection.setTicked(nick, false);
        }
        scoreBySpeedRank(byGrid.results, byGrid.work, byGrid.selection, 3, 9, c.limit, "1.html");

        SpeedRanking ranking(byRanking.selection, c.limit);
        for (std::size_t i = 0; i < c.players.size(); ++i) {
            PlayerRecord rec;
            rec.nick = c.players[i].first;
            rec.speed = c.players[i].second;
            // The second argument is the player's row in the results grid. It starts at 1 to skip
            // the heading row and must match the row Race::add used.
            ranking.add(rec, static_cast<int>(i) + 1);
        }
        Grid work;  // as a run starts
        if (!c.players.empty())
            work = byRanking.work;
        // Asked before score(), as a caller would: only when every needed text was a number does
        // score() write points.
        EXPECT_TRUE(ranking.converted());
        EXPECT_TRUE(ranking.score(byRanking.results, 9, work, !c.players.empty()));
        EXPECT_EQ(byRanking.points(), byGrid.points());
        EXPECT_EQ(work.colCount(), byGrid.work.colCount());
        EXPECT_EQ(work.rowCount(), byGrid.work.rowCount());
    }
}

// A speed or limit that is no number is left to the working grid, which
// reports it; the ranking writes nothing then and takes the next race.
TEST(SpeedRanking, TextsThatAreNoNumbersAreLeftToTheWorkingGrid)
{
    const struct {
        const char* what;
        const char* speed;
        const char* limit;
    } cases[] = {{"speed", "4x5", "0"}, {"limit", "450", "fast"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Race race;
        race.add("a", "500");
        race.add("b", c.speed);
        race.selection.tickAllExcept("");
        // The limit belongs to the ranking object and stays with it from race to race, while the
        // records are added anew for each race.
        SpeedRanking ranking(race.selection, c.limit);
        PlayerRecord a, b;
        a.nick = "a";
        a.speed = "500";
        b.nick = "b";
        b.speed = c.speed;
        ranking.add(a, 1);
        ranking.add(b, 2);
        EXPECT_FALSE(ranking.converted());
        EXPECT_FALSE(ranking.score(race.results, 9, race.work, true));
        EXPECT_EQ(race.points(), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(race.work.rowCount(), 3);  // left for the working grid's message
        EXPECT_THROW(scoreBySpeedRank(race.results, race.work, race.selection, 3, 9, c.limit, "1.html"), RunError);

        // Only the bad speed can be left behind: the refused score() dropped that race's records,
        // so adding a alone ranks it first with 60. A bad limit would spoil the next race as well.
        if (std::string(c.limit) == "0") {
            ranking.add(a, 1);
            EXPECT_TRUE(ranking.converted());
            Grid work;
            EXPECT_TRUE(ranking.score(race.results, 9, work, true));
            EXPECT_EQ(race.points(), (std::vector<std::string>{"60", ""}));
        }
    }
}

TEST(Aggregates, CountSumAverageTotal)
{
    Grid g(20, 2);
    const char* points[] = {"60", "", "0", "31", "1", "54"};
    for (int r = 0; r < 6; ++r)
        g.setCell(r, 1, points[r]);
    // Maps a race number to its column. Races count from 1 and the cells were filled from column
    // 0, so race 1 is column 0.
    const RaceColumn pointsCol = [](int race) { return race - 1; };
    // Four of six: neither the empty cell nor "0" counts as a scored race, leaving 60, 31, 1 and
    // 54.
    EXPECT_EQ(scoredRaceCount(g, 1, 1, 6, pointsCol), 4);
    EXPECT_EQ(pointsSum(g, 1, 1, 6, pointsCol, {}), 146);
    EXPECT_EQ(zeroPaddedTotal(146), "0146");
    EXPECT_EQ(scoredRaceCount(g, 1, 2, 2, pointsCol), 0);
    // The two numbers after the row are the first race and how many races, not first and last:
    // races 4 to 6 give 31 + 1 + 54 = 86.
    EXPECT_EQ(pointsSum(g, 1, 4, 3, pointsCol, {}), 86);
}

// The division drops the remainder, 851 / 2 = 425. An empty cell lowers the divisor by one (3 - 1
// = 2) and the walk goes on, while "0" ends the walk, so 500 and 450 in the second case are not
// added.
TEST(Aggregates, averageSpeed)
{
    const struct {
        std::vector<const char*> speeds;
        std::optional<long long> average;
    } cases[] = {
        {{"400", "", "451"}, 425},          // 851 / 2
        {{"400", "0", "500", "450"}, 200},  // the walk stops at "0": 400 / (4 - 2)
        {{"", ""}, std::nullopt},           // sum 0: left empty
        {{"300", "0"}, std::nullopt},       // divisor 0: left unwritten
        {{"0", "500"}, std::nullopt},
    };
    for (const auto& c : cases) {
        Grid g(20, 2);
        for (std::size_t r = 0; r < c.speeds.size(); ++r)
            g.setCell(static_cast<int>(r), 1, c.speeds[r]);
        EXPECT_EQ(averageSpeed(g, 1, 1, static_cast<int>(c.speeds.size()), [](int race) { return race - 1; }, {}),
                  c.average);
    }
}

// Pads to four digits. A fifth digit does not fit, so 12345 gives no text instead of a shortened
// one.
TEST(Aggregates, zeroPaddedTotal)
{
    const struct {
        long long total;
        std::optional<std::string> text;
    } cases[] = {{0, "0000"}, {7, "0007"}, {60, "0060"}, {180, "0180"}, {1234, "1234"}, {12345, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(zeroPaddedTotal(c.total), c.text) << c.total;
}

// The order ignores case, also for Cyrillic, and entries that compare equal keep the order of
// adding: zebra came before Zebra. Looking up and ticking go by the exact text instead.
TEST(PlayerSelection, SortedHostUntickedExactLookup)
{
    PlayerSelection s;
    for (const char* nick : {"Формула-2", "zebra", "Alpha", "Zebra", "бета", "_x"})
        s.add(nick);
    s.tickAllExcept(kFormula2Host);
    std::vector<std::string> nicks;
    for (const auto& e : s.entries())
        nicks.push_back(e.nick);
    EXPECT_EQ(nicks, (std::vector<std::string>{"_x", "Alpha", "zebra", "Zebra", "бета", "Формула-2"}));
    EXPECT_TRUE(s.excluded("Формула-2"));
    EXPECT_FALSE(s.excluded("zebra"));
    // A nick that is not on the list does not count as excluded.
    EXPECT_FALSE(s.excluded("unknown"));

    EXPECT_TRUE(s.setTicked("Zebra", false));
    EXPECT_TRUE(s.excluded("Zebra"));
    EXPECT_FALSE(s.excluded("zebra"));
    EXPECT_FALSE(s.setTicked("nobody", false));
}

// Entries added after the list was read go where adding them one by one
// would put them: after every entry that compares equal, old or new. An
// exact text that is there twice is ticked and looked up as one.
TEST(PlayerSelection, LaterEntriesAfterEqualOnes)
{
    PlayerSelection s;
    for (const char* nick : {"b", "B", "a", "_"})
        s.add(nick);
    const auto nicks = [&] {
        std::vector<std::string> out;
        for (const auto& e : s.entries())
            out.push_back(e.nick);
        return out;
    };
    // Reading the list between the two batches is the point of the test: the second batch has to
    // be merged into a list already put in order.
    EXPECT_EQ(nicks(), (std::vector<std::string>{"_", "a", "b", "B"}));
    for (const char* nick : {"b", "A", "ä", "a", "c"})
        s.add(nick);
    // The second "a" was added after "ä" yet stands before it, so "ä" compares greater than "a",
    // not equal to it.
    EXPECT_EQ(nicks(), (std::vector<std::string>{"_", "a", "A", "a", "ä", "b", "B", "b", "c"}));

    s.tickAllExcept("b");
    EXPECT_TRUE(s.excluded("b"));
    EXPECT_FALSE(s.excluded("B"));
    EXPECT_TRUE(s.setTicked("a", false));
    std::vector<bool> ticks;
    for (const auto& e : s.entries())
        ticks.push_back(e.ticked);
    // Both entries "b" and both entries "a" lose their tick, while "B" and "A" keep theirs.
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
}

}  // namespace
}  // namespace tabulon
