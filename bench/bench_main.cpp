// tabulon-bench: Google Benchmark's usual main, plus the one figure the
// reading budget is stated in: a whole Pentathlon run as a multiple of
// merely reading the same files.

#include "ReadingBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

// Shows the runs as usual and keeps the mean real time of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto& [sum, count] = times_[run.run_name.function_name];
            sum += run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            ++count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration; negative when the benchmark did not run.
    double seconds(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() || it->second.second == 0 ? -1.0 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    tabulon::bench::registerReadingBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double floor = reporter.seconds(tabulon::bench::kReadFloorName);
    const double run = reporter.seconds(tabulon::bench::kPentathlonRunName);
    if (floor > 0 && run > 0)
        std::printf("\nPentathlon run %.2f ms / read floor %.2f ms = %.2fx (budget 3x)\n", run * 1e3, floor * 1e3,
                    run / floor);
    benchmark::Shutdown();
    return 0;
}
