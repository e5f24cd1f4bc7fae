#pragma once
// The seven competitions, each a unit with its tab index, its count fields
// and its run. Front ends find them here by name or by tab.

#include "competitions/RunHost.h"
#include "competitions/RunInput.h"
#include "competitions/RunState.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Tab indices of the competitions.
enum Tab : int {
    kTabBigRaces = 0,
    kTabFormula2 = 1,
    kTabLeague = 2,
    kTabSurvival = 3,
    kTabEnglish = 4,
    kTabBlitz = 5,
    kTabPentathlon = 6,
};

struct CountField;

// One count field of a tab as the command line names it.
struct CountOption {
    const char* key;           // "races", "normal", …
    const char* fieldName;     // the field's label, for messages
    const char* defaultText;   // the settings file's default
    bool countsRaces = true;   // false for the Blitz race number, which is no count of files
};

struct ExportResult {
    bool ok = true;
    std::string error;
};

struct Competition {
    const char* name;  // command-line name
    int tab;
    std::vector<CountOption> counts;
    // The run: fills `state` from the race files, talking to `host`.
    void (*run)(const RunInput& input, RunHost& host, RunState& state);
    // What "Сохранить и открыть" writes: the workbook, or the Pentathlon
    // table. "Открыть" writes the same to a fresh file.
    ExportResult (*save)(const RunState& state, const RunInput& input, RunHost& host,
                         const std::filesystem::path& target);
};

// How many race files a run may read: the sum of its race counts, a count
// that is no number taken as 0.
int seriesLength(const Competition& competition, const RunInput& input);

const std::vector<Competition>& competitions();
const Competition* findCompetition(std::string_view name);
const Competition* competitionOfTab(int tab);

}  // namespace tabulon
