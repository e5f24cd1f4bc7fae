// A Big races series of 8 marathons with 150 players each, a roster that
// recurs from race to race as real series do. The whole run (reading,
// totals, the header-driven reshaping and both sorts) against the floor of
// reading and validating the same files. Then Formula-2 at scale: its
// selection list of up to a million players, and a page stuffed with bare
// player openings.

#include "PageGenerator.h"
#include "ReadingBench.h"

#include "common/FileIo.h"
#include "common/Utf8.h"
#include "competitions/BigRaces.h"
#include "competitions/Formula2.h"
#include "run/PlayerSelection.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::bench {

namespace fs = std::filesystem;

namespace {

constexpr int kRaces = 8;
constexpr int kPlayers = 150;

struct MarathonSeries {
    fs::path dir;
    std::vector<fs::path> files;

    MarathonSeries()
    {
        dir = fs::temp_directory_path() / ("tabulon-bench-marathons-" + std::to_string(::getpid()));
        testing::SeriesPlan plan;
        plan.races = kRaces;
        plan.rosterSize = kPlayers + 20;
        plan.playersPerRace = kPlayers;
        testing::writeSeries(dir, testing::randomSeries(77, plan));
        for (int i = 1; i <= kRaces; ++i)
            files.push_back(dir / (std::to_string(i) + ".html"));
    }
    ~MarathonSeries()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const MarathonSeries& series()
{
    static const MarathonSeries s;
    return s;
}

void BM_MarathonReadFloor(benchmark::State& state)
{
    std::string buffer;
    for (auto _ : state)
        if (!readAndValidate(series().files, buffer)) {
            state.SkipWithError("a page could not be read");
            return;
        }
}
BENCHMARK(BM_MarathonReadFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BigRacesRun(benchmark::State& state)
{
    RunInput input;
    input.firstRaceFile = series().files.front();
    input.counts["races"] = std::to_string(kRaces);
    SilentHost host;
    for (auto _ : state) {
        RunState run;
        runBigRaces(input, host, run);
        benchmark::DoNotOptimize(run.results.rowCount());
    }
}
BENCHMARK(BM_BigRacesRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A Formula-2 season: 20 normal and 20 no-error races of 150 players, both
// passes; its floor reads the 40 files once, as the run does (its second
// pass works on the page texts of the first).
constexpr int kSeasonRaces = 40;
constexpr int kSeasonPlayers = 150;

struct Season {
    fs::path dir;
    std::vector<fs::path> files;

    Season()
    {
        dir = fs::temp_directory_path() / ("tabulon-bench-season-" + std::to_string(::getpid()));
        testing::SeriesPlan plan;
        plan.races = kSeasonRaces;
        plan.rosterSize = kSeasonPlayers + 30;
        plan.playersPerRace = kSeasonPlayers;
        testing::GenPlayer host;
        host.nick = "Формула-2";
        plan.regulars.push_back(host);
        for (int r = 21; r <= kSeasonRaces; ++r)
            plan.noErrorRaces.push_back(r);
        testing::writeSeries(dir, testing::randomSeries(2024, plan));
        for (int i = 1; i <= kSeasonRaces; ++i)
            files.push_back(dir / (std::to_string(i) + ".html"));
    }
    ~Season()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Season& season()
{
    static const Season s;
    return s;
}

void BM_SeasonReadFloor(benchmark::State& state)
{
    std::string buffer;
    for (auto _ : state)
        if (!readAndValidate(season().files, buffer)) {
            state.SkipWithError("a page could not be read");
            return;
        }
}
BENCHMARK(BM_SeasonReadFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Formula2Run(benchmark::State& state)
{
    RunInput input;
    input.firstRaceFile = season().files.front();
    input.counts["normal"] = "20";
    input.counts["no-error"] = "20";
    SilentHost host;
    for (auto _ : state) {
        RunState run;
        runFormula2(input, host, run);
        benchmark::DoNotOptimize(run.results.rowCount());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Formula2Run)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The selection list of a series with many players: every nick added, the
// host unticked, the list read once as the window shows it and every tick
// written back by exact text as the window does. Grows as n log n.
void BM_PlayerSelection(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> nicks;
    nicks.reserve(static_cast<std::size_t>(count) + 1);
    std::mt19937 rng(5);
    for (int i = 0; i < count; ++i)
        nicks.push_back((i % 2 ? "racer_" : "Гонщик_") + std::to_string(rng() % 100000000) + "_" + std::to_string(i));
    nicks.insert(nicks.begin() + count / 2, kFormula2Host);
    for (auto _ : state) {
        PlayerSelection selection;
        for (const std::string& nick : nicks)
            selection.add(nick);
        selection.tickAllExcept(kFormula2Host);
        std::size_t ticked = 0;
        for (const auto& entry : selection.entries())
            ticked += entry.ticked ? 1 : 0;
        for (const std::string& nick : nicks)
            selection.setTicked(nick, nick != kFormula2Host);
        benchmark::DoNotOptimize(ticked);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_PlayerSelection)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);

// A Formula-2 race whose page holds a million bare player openings (26 MB)
// before its ten players: the second reading makes a record of every one.
constexpr int kOpenings = 1000000;

struct OpeningsPage {
    fs::path dir;
    fs::path file;
    std::size_t bytes = 0;

    OpeningsPage()
    {
        dir = fs::temp_directory_path() / ("tabulon-bench-openings-" + std::to_string(::getpid()));
        testing::GenPage page = testing::randomPage(31, 10);
        std::string text = testing::renderRacePage(page);
        std::string openings;
        for (int i = 0; i < kOpenings; ++i)
            openings += "<div class=\"player lane0\">\n";
        const std::string container = "<div id=\"players\" class=\"players\">";
        text.insert(text.find(container) + container.size(), "\n" + openings);
        fs::create_directories(dir);
        file = dir / "1.html";
        std::string why;
        if (!writeBytesToFile(file, text, why))
            throw std::runtime_error(why);
        bytes = text.size();
    }
    ~OpeningsPage()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_Formula2OpeningsPage(benchmark::State& state)
{
    static const OpeningsPage page;
    RunInput input;
    input.firstRaceFile = page.file;
    input.counts["normal"] = "1";
    input.counts["no-error"] = "0";
    SilentHost host;
    for (auto _ : state) {
        RunState run;
        runFormula2(input, host, run);
        benchmark::DoNotOptimize(run.results.rowCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.bytes));
}
BENCHMARK(BM_Formula2OpeningsPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

}  // namespace tabulon::bench
