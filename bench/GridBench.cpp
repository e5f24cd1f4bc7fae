// The grid operations a run leans on hardest, at the largest grid a season
// of races makes: 300 rows by 1000 columns.

#include "grid/Grid.h"
#include "grid/GridOps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace {

using tabulon::Grid;

constexpr int kRows = 300;
constexpr int kColumns = 1000;
constexpr int kDeleted = 900;
constexpr int kKeyColumn = 3;

// Short texts of the lengths a results grid holds: places, speeds, nicks.
std::string shortText(std::mt19937& rng)
{
    static const char* const kWords[] = {"speedy", "волк_3", "Zebra", "Нет", "Рекорд!", "01:25", "Гонщик", " "};
    switch (rng() % 3) {
    case 0: return std::to_string(rng() % 1100);
    case 1: return std::to_string(rng() % 100) + "," + std::to_string(rng() % 100);
    default: return kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    }
}

// A numeric-looking sort key as the competitions write them: "095,5", "503".
std::string sortKey(std::mt19937& rng)
{
    char buf[16];
    if (rng() % 2)
        std::snprintf(buf, sizeof buf, "%03u,%u", static_cast<unsigned>(rng() % 1000),
                      static_cast<unsigned>(rng() % 10));
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(rng() % 1000));
    return buf;
}

Grid filledGrid(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Grid grid(kColumns, kRows);
    for (int c = 0; c < kColumns; ++c)
        grid.setCell(c, 0, "Заезд " + std::to_string(c));
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            grid.setCell(c, r, c == kKeyColumn ? sortKey(rng) : shortText(rng));
    return grid;
}

// Columns go one at a time from the front, the way a run drops its working
// columns: every deletion shifts all the columns behind it.
void BM_DeleteColumns(benchmark::State& state)
{
    std::optional<Grid> grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid.reset();
        grid.emplace(filledGrid(1));
        state.ResumeTiming();
        for (int i = 0; i < kDeleted; ++i)
            tabulon::deleteColumn(*grid, 0);
        benchmark::DoNotOptimize(grid->colCount());
    }
    if (grid && grid->colCount() != kColumns - kDeleted)
        state.SkipWithError("wrong column count after the deletions");
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_DeleteColumns)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SortRows(benchmark::State& state)
{
    const bool descending = state.range(0) != 0;
    std::optional<Grid> grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid.reset();
        grid.emplace(filledGrid(2));
        state.ResumeTiming();
        tabulon::sortRows(*grid, kKeyColumn, descending);
        benchmark::DoNotOptimize(grid->cell(kKeyColumn, 1));
    }
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_SortRows)->ArgName("descending")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
