#pragma once
// The seven competitions, each described once: its tab and caption, its
// count fields, its run and what its export writes. The window builds its
// tab pages from here; the command line takes its count defaults and the
// window its settings keys from the same entries.

#include "export/Exports.h"
#include "export/SeriesChart.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

// One count field of a tab: an up-down field in the window, a flag of the
// command line, a key of the settings file.
struct CountSpec {
    const char* key;          // the run's and the command line's name: "races", "normal", …
    const char* label;        // the field's label, also naming it in messages
    CountField stored;        // settings section and key, default and range
    bool countsRaces = true;  // false for the Blitz race number, which is no count of files

    std::string defaultText() const { return std::to_string(stored.fallback); }
    // The command line's flag: "--" and the key.
    std::string flag() const { return std::string("--") + key; }
};

// What "Сохранить и открыть" writes.
enum class ExportKind { Workbook, Table };

struct Competition {
    const char* name = "";     // command-line name
    const char* caption = "";  // tab caption
    int tab = 0;
    std::vector<CountSpec> counts{};
    // The points competitions: their output settings section, their counts
    // read from the settings file whenever their tab is chosen and their sum
    // kept as the stored total of races.
    std::optional<OutputSection> outputSection{};
    bool showsSettingsButton = false;  // "Настройки" on the tab
    // The run: fills `state` from the race files, talking to `host`.
    void (*run)(const RunInput& input, RunHost& host, RunState& state) = nullptr;
    // What "Сохранить и открыть" writes: the workbook, or the Pentathlon
    // table. "Открыть" writes the same to a fresh file.
    ExportResult (*save)(const RunState& state, const RunInput& input, RunHost& host,
                         const std::filesystem::path& target) = nullptr;
    // What the window shows after a run: the workbook "Сохранить и открыть"
    // would write, built in memory by the same layout.
    std::unique_ptr<book::Workbook> (*buildWorkbook)(const RunState& state, const RunInput& input) = nullptr;
    ExportKind exportKind = ExportKind::Workbook;
    // The forum code lines of the run's standings; none for the table.
    std::vector<std::string> (*forumCode)(const RunState& state, const RunInput& input) = nullptr;
    // The chart of the series after a run, from its state and the standings'
    // workbook (may be null).
    SeriesChart (*chart)(const RunState& state, const RunInput& input, const book::Workbook* book) = nullptr;
    // Links into the statistics site (the Blitz prize images).
    bool usesStatsSite = false;
    // The forum topic's address is typed on the tab (Blitz).
    bool asksForumLink = false;
    // Links into the race website: in the workbook and the forum code.
    bool usesSite() const { return exportKind == ExportKind::Workbook; }

    // The settings section of the tab's counts.
    const char* countSection() const { return counts.front().stored.section; }
};

// How many race files a run may read: the sum of its race counts, a count
// that is no number taken as 0.
int seriesLength(const Competition& competition, const RunInput& input);

const std::vector<Competition>& competitions();
const Competition* findCompetition(std::string_view name);
const Competition* competitionOfTab(int tab);

// removeStaleOpenFiles over the files of every competition.
int removeStaleOpenFiles(std::chrono::seconds maxAge = std::chrono::hours(24));

}  // namespace tabulon
