// tabulon-bench: Google Benchmark's usual main, plus the one figure the
// reading budget is stated in: a whole Pentathlon run as a multiple of
// merely reading the same files.

#include "ReadingBench.h"

#include "common/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Shows the runs as usual and keeps the best real and CPU time of each
// benchmark over its repetitions: on a shared machine the other load only
// ever adds. The CPU time leaves out the waits for the disk (a saved file
// is flushed before it replaces the old one).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            keepBest(best_, run.run_name.function_name, run.GetAdjustedRealTime() / unit);
            keepBest(bestCpu_, run.run_name.function_name, run.GetAdjustedCPUTime() / unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration; negative when the benchmark did not run.
    double seconds(const std::string& name) const { return find(best_, name); }
    double cpuSeconds(const std::string& name) const { return find(bestCpu_, name); }

private:
    static void keepBest(std::map<std::string, double>& best, const std::string& name, double seconds)
    {
        const auto [it, fresh] = best.emplace(name, seconds);
        if (!fresh && seconds < it->second)
            it->second = seconds;
    }
    static double find(const std::map<std::string, double>& best, const std::string& name)
    {
        const auto it = best.find(name);
        return it == best.end() ? -1.0 : it->second;
    }

    std::map<std::string, double> best_;
    std::map<std::string, double> bestCpu_;
};

}  // namespace

int main(int argc, char** argv)
{
    // As the window program does: one run after another in one process.
    tabulon::keepFreedMemory();
    tabulon::bench::registerReadingBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const struct {
        const char* what;
        const char* run;
        const char* floor;
    } runs[] = {{"Pentathlon run", tabulon::bench::kPentathlonRunName, tabulon::bench::kReadFloorName},
                {"Big races run", "BM_BigRacesRun", "BM_MarathonReadFloor"},
                {"Formula-2 run (floor: 40 pages)", "BM_Formula2Run", "BM_SeasonReadFloor"}};
    std::printf("\n");
    for (const auto& r : runs) {
        const double floor = reporter.seconds(r.floor);
        const double run = reporter.seconds(r.run);
        const double floorCpu = reporter.cpuSeconds(r.floor);
        const double runCpu = reporter.cpuSeconds(r.run);
        if (floor > 0 && run > 0)
            std::printf(
                "%s %.2f ms / read floor %.2f ms = %.2fx, CPU %.2f / %.2f ms = %.2fx (budget 3x; best of each)\n",
                r.what, run * 1e3, floor * 1e3, run / floor, runCpu * 1e3, floorCpu * 1e3, runCpu / floorCpu);
    }
    const struct {
        const char* name;
        const char* run;
        const char* floor;
    } exports[] = {{"Big races workbook (300 x 20)", "BM_BigRacesWorkbook", "BM_BigRacesXlsxFloor"},
                   {"Maniacs League workbook (300 x 30)", "BM_LeagueWorkbook", "BM_LeagueXlsxFloor"}};
    for (const auto& e : exports) {
        const double built = reporter.seconds(e.run);
        const double floorTime = reporter.seconds(e.floor);
        if (built > 0 && floorTime > 0)
            std::printf("%s %.2f ms / libxlsxwriter alone %.2f ms = %.2fx (budget 2x; best of each)\n", e.name,
                        built * 1e3, floorTime * 1e3, built / floorTime);
    }
    benchmark::Shutdown();
    return 0;
}
