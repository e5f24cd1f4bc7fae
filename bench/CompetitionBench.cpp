// A Big races series of 8 marathons with 150 players each, a roster that
// recurs from race to race as real series do. The whole run (reading,
// totals, the header-driven reshaping and both sorts) against the floor of
// reading and validating the same files.

#include "PageGenerator.h"

#include "common/FileIo.h"
#include "common/Utf8.h"
#include "competitions/BigRaces.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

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

class SilentHost : public RunHost {
public:
    void log(const std::string&) override {}
    void message(const std::string&) override {}
    void setCaption(const std::string&) override {}
};

void BM_MarathonReadFloor(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& f : series().files) {
            const auto bytes = readWholeFile(f);
            if (!bytes || !utf8::isValid(*bytes)) {
                state.SkipWithError("a page could not be read");
                return;
            }
            benchmark::DoNotOptimize(bytes->data());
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
        RunBigRaces(input, host, run);
        benchmark::DoNotOptimize(run.grid1.rowCount());
    }
}
BENCHMARK(BM_BigRacesRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

}  // namespace tabulon::bench
