#pragma once
// The reading benchmarks. Main pairs the floor with the full run by these
// names to report how many times the floor the run takes.

namespace tabulon::bench {

inline constexpr const char* kReadFloorName = "BM_ReadFloor";
inline constexpr const char* kPentathlonRunName = "BM_PentathlonRun";

void registerReadingBenchmarks();

}  // namespace tabulon::bench
