#pragma once
// The reading benchmarks. Main pairs the floor with the full run by these
// names to report how many times the floor the run takes.

#include "run/RunHost.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::bench {

// A host that lets a run go on without showing or keeping anything.
class SilentHost : public RunHost {
public:
    void log(const std::string&) override {}
    void message(const std::string&) override {}
    void setCaption(const std::string&) override {}
};

inline constexpr const char* kReadFloorName = "BM_ReadFloor";
inline constexpr const char* kPentathlonRunName = "BM_PentathlonRun";

// The floor of every run: the files read and their UTF-8 checked, into one
// buffer as the run reads them. False when a file could not be read.
bool readAndValidate(const std::vector<std::filesystem::path>& files, std::string& buffer);

void registerReadingBenchmarks();

}  // namespace tabulon::bench
