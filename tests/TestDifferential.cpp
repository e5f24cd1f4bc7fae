// Every competition run against the run as it was (tabulon::reference) over
// generated series made to find where the two could part: ties, four-digit
// speeds, figures that are no number, gaps in the numbering, guests and
// records, profile pages served, missing and silent, counts that cut between
// race kinds, the organiser's settings and selection, counts refused. Any
// difference in the dump, the log, the messages, the captions, the calls on
// the host or the ending fails with the part and the lines where they part.

#include "Differential.h"
#include "TestHelpers.h"

#include "run/PlayerSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tabulon::testing {
namespace {

// The ways a series and its run are made odd; every competition runs each.
enum class Flavour {
    Plain,         // guests, records, a few ties, profiles served with some 404s
    OddNumbers,    // figures that are no number, four-digit speeds, ties, twins, entries without a rank
    Gap,           // race 3 missing: the series ends there
    ShortSeries,   // counts above the files there are
    OddPages,      // an empty page and one in Windows-1251
    SilentSite,    // no lookup answered, so the run gives up on the site
    NoAddress,     // no site address set
    NoSource,      // no way to fetch profiles at all
    Settings,      // columns and mileages switched off, zeros kept, a speed limit
    Selection,     // players unticked, the host account ticked
    BadCount,      // a count that is no number
    CountTooLarge  // a count above the range
};

struct Case {
    std::string competition;
    Flavour flavour;
    const char* flavourName;
    std::uint32_t seed;
    int races;    // files generated
    int players;  // entries per race, guests included
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.competition << " " << c.flavourName << ", seed " << c.seed << ", " << c.races << " races of " << c.players
        << " entries";
}

// The counts of each competition over `races` races; `cut` moves where the
// race kinds part.
std::map<std::string, std::string> countsFor(const std::string& competition, int races, int cut)
{
    const auto n = [](int v) { return std::to_string(std::max(0, v)); };
    const int first = std::clamp(cut, 0, races);
    if (competition == "formula2")
        return {{"normal", n(first)}, {"no-error", n(races - first)}};
    if (competition == "league")
        return {{"no-error", n(first)}, {"normal", n(races - first)}};
    if (competition == "english") {
        const int second = std::clamp((races - first) / 2, 0, races - first);
        return {{"short", n(first)}, {"normal", n(second)}, {"mini", n(races - first - second)}};
    }
    if (competition == "blitz")
        return {{"races", n(races)}, {"race-number", n(10 + cut * 7 % 41)}};
    return {{"races", n(races)}};
}

// The races of a series played without errors: Formula-2's after its normal
// ones, the League's first ones, Survival's all.
std::vector<int> noErrorRaces(const std::string& competition, int races, int cut)
{
    std::vector<int> out;
    for (int race = 1; race <= races; ++race)
        if ((competition == "formula2" && race > cut) || (competition == "league" && race <= cut) ||
            (competition == "survival" && race % 4 != 0))
            out.push_back(race);
    return out;
}

GuardRun prepare(const Case& c, const TempDir& dir)
{
    const int cut = static_cast<int>(c.seed % static_cast<std::uint32_t>(c.races + 1));
    OddSeries series;
    series.seed = c.seed;
    series.plan.races = c.races;
    series.plan.playersPerRace = c.players;
    series.plan.rosterSize = c.players + c.players / 2;
    series.plan.mix.guests = 0.12;
    series.plan.mix.records = 0.2;
    series.plan.mix.leavers = 0.05;
    series.plan.noErrorRaces = noErrorRaces(c.competition, c.races, cut);
    if (c.competition == "formula2" || c.competition == "league") {
        GenPlayer host;
        host.id.clear();
        host.nick = c.competition == "formula2" ? kFormula2Host : kLeagueHost;
        host.rankDigit = 9;
        series.plan.regulars.push_back(host);
    }
    series.quirks.ties = 0.15;
    series.quirks.twins = 1;
    series.quirks.fastSpeeds = 0.05;

    GuardRun run;
    run.competition = c.competition;
    int countedRaces = c.races;
    switch (c.flavour) {
    case Flavour::Plain: break;
    case Flavour::OddNumbers:
        series.quirks = {.ties = 0.3, .twins = 3, .fastSpeeds = 0.25, .badNumbers = 0.2, .noRank = 0.1};
        series.profileOddities = 0.6;
        break;
    case Flavour::Gap: series.missingRaces = {3}; break;
    case Flavour::ShortSeries: countedRaces = c.races + 2; break;
    case Flavour::OddPages:
        series.emptyRaces = {2};
        series.notUtf8Races = {3};
        break;
    case Flavour::SilentSite:
        series.profilesNotFound = 0.0;
        series.profilesSilent = 1.0;
        break;
    case Flavour::NoAddress: run.site = GuardRun::Site::NoAddress; break;
    case Flavour::NoSource: run.site = GuardRun::Site::NoSource; break;
    case Flavour::Settings:
        run.input.options = {{"2", false},      {"5", false},      {"7", false},
                             {"delete", false}, {"normal", false}, {"summ", false}};
        run.input.speedLimit = "400";
        break;
    case Flavour::Selection: break;
    case Flavour::BadCount: break;
    case Flavour::CountTooLarge: break;
    }

    const OddSeriesFiles files = makeOddSeries(series);
    run.input.firstRaceFile = writeOddSeries(dir.path(), series, files);
    run.input.counts = countsFor(c.competition, countedRaces, cut);
    run.input.site = run.site == GuardRun::Site::NoAddress ? "" : "http://127.0.0.1:9";
    run.profiles = files.profiles;
    if (c.flavour == Flavour::Selection) {
        for (std::size_t i = 0; i < files.nicks.size(); i += 3)
            run.untick.push_back(files.nicks[i]);
        run.tick.push_back(kFormula2Host);
        run.tick.push_back(kLeagueHost);
    }
    if (c.flavour == Flavour::BadCount)
        run.input.counts.begin()->second = "12,3x";
    if (c.flavour == Flavour::CountTooLarge)
        run.input.counts.rbegin()->second = "101";
    return run;
}

std::vector<Case> cases()
{
    const std::vector<std::pair<Flavour, const char*>> flavours = {
        {Flavour::Plain, "Plain"},
        {Flavour::OddNumbers, "OddNumbers"},
        {Flavour::Gap, "Gap"},
        {Flavour::ShortSeries, "ShortSeries"},
        {Flavour::OddPages, "OddPages"},
        {Flavour::SilentSite, "SilentSite"},
        {Flavour::NoAddress, "NoAddress"},
        {Flavour::NoSource, "NoSource"},
        {Flavour::Settings, "Settings"},
        {Flavour::Selection, "Selection"},
        {Flavour::BadCount, "BadCount"},
        {Flavour::CountTooLarge, "CountTooLarge"},
    };
    // Sizes per competition: Big races and Survival need enough races for
    // their averages and removals, the points competitions enough players
    // for their scales.
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"big-races", {6, 14}}, {"formula2", {6, 16}}, {"league", {6, 16}},     {"survival", {6, 14}},
        {"english", {7, 14}},   {"blitz", {5, 14}},    {"pentathlon", {5, 12}},
    };
    std::vector<Case> out;
    std::uint32_t seed = 1;
    for (const std::string& competition : guardedCompetitions())
        for (const auto& [flavour, name] : flavours) {
            const auto [races, players] = sizes.at(competition);
            // Two seeds each, the second with a larger field.
            out.push_back({competition, flavour, name, seed++, races, players});
            out.push_back({competition, flavour, name, seed++ * 7919u, races + 1, players + 9});
        }
    return out;
}

class Differential : public ::testing::TestWithParam<Case> {};

TEST_P(Differential, CurrentRunSaysWhatTheReferenceSays)
{
    const Case& c = GetParam();
    TempDir dir;
    const GuardRun run = prepare(c, dir);
    const RunOutcome reference = runReference(run);
    const RunOutcome current = runCurrent(run);
    EXPECT_EQ(outcomeDifference(reference, current), "");
}

INSTANTIATE_TEST_SUITE_P(Series, Differential, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.competition + "_" + info.param.flavourName + "_" +
                                                std::to_string(info.param.seed);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The guard is only worth having if its series reach the paths it is meant
// to cover: the reference runs over them must give ties, removals, mileage
// columns from served pages and the failure messages.
TEST(DifferentialSeries, ReachTheOddPaths)
{
    struct Expect {
        std::string competition;
        Flavour flavour;
        std::string part;
        std::string text;
    };
    const std::vector<Expect> expects = {
        {"survival", Flavour::Plain, "removed.txt", "з.ск = "},                 // removals by served best speeds
        {"formula2", Flavour::Plain, "grid1.tsv", "Пробег обычного"},           // mileage from served pages
        {"english", Flavour::Plain, "profile requests", "voc-14878 "},          // short-text pages looked up
        {"formula2", Flavour::Plain, "messages.txt", "Не удалось загрузить"},   // some lookups fail
        {"big-races", Flavour::Gap, "messages.txt", "Не найден файл"},          // the gap is told
        {"league", Flavour::SilentSite, "messages.txt", "Сайт не отвечает"},    // the run gives up on the site
        {"formula2", Flavour::NoAddress, "messages.txt", kNoSiteMessage},       // no address set
        {"formula2", Flavour::BadCount, "ending", "run error"},                 // a count refused
        {"league", Flavour::CountTooLarge, "ending", "run error"},              // a count refused
        {"blitz", Flavour::OddNumbers, "grid1.tsv", "1"},                       // standings written
        {"formula2", Flavour::Selection, "host calls", "selection offered: "},  // the selection shown
        {"english", Flavour::Plain, "workbook", "sheet "},                      // the workbook made of the state
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.competition + " " + e.part);
        TempDir dir;
        const GuardRun run = prepare({e.competition, e.flavour, "", 3, 6, 16}, dir);
        const RunOutcome outcome = runReference(run);
        const auto part =
            std::find_if(outcome.begin(), outcome.end(), [&](const auto& p) { return p.first == e.part; });
        ASSERT_NE(part, outcome.end());
        EXPECT_NE(part->second.find(e.text), std::string::npos) << part->second;
    }
}

}  // namespace
}  // namespace tabulon::testing
