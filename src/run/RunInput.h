#pragma once
// What a run starts from: the picked race file, the texts of the tab's count
// fields and the organiser's choices.

#include "settings/Settings.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {

struct RunInput {
    std::filesystem::path firstRaceFile;
    // Count field texts by key ("races", "race-number", "normal", "no-error",
    // "short", "mini"), as typed: they become numbers when the run needs them.
    std::map<std::string, std::string> counts;

    IniFile settings;                  // output settings and speed limits
    std::vector<std::string> exclude;  // players unticked in the selection
    std::vector<std::string> include;  // players ticked in the selection
    // Output options set for this run over the settings file ("1".."10",
    // "delete", "normal", "no_error", "summ").
    std::map<std::string, bool> options;
    // The speed limit field's text when it was set for this run.
    std::optional<std::string> speedLimit;
    std::string site;       // race website base address
    std::string statsSite;  // statistics site base address (Blitz prize images)
    std::string forumLink;  // Blitz

    std::string count(const std::string& key) const;

    // A competition's output settings: its section of the settings file
    // (defaults where absent) with this run's options and speed limit over it.
    OutputSettings outputSettings(OutputSection section) const;
};

// An error that ends a run; its text is shown in an error box.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every race count a run takes, whichever front end typed it: the window's
// count fields go no further, and the runs size their columns from it.
inline constexpr int kMinRaceCount = 0;
inline constexpr int kMaxRaceCount = 100;

// A count field's text as a whole number, or a RunError naming the field.
int fieldNumber(const std::string& text, const std::string& fieldName);
// A race count: a whole number from kMinRaceCount to kMaxRaceCount, or a
// RunError naming the field (and the range, when the number is outside it).
int countValue(const std::string& text, const std::string& fieldName);

}  // namespace tabulon
