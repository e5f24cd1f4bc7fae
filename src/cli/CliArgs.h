#pragma once
// The arguments of "tabulon-cli run".

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tabulon::cli {

struct RunArguments {
    std::string competition;
    std::string firstRaceFile;
    std::map<std::string, std::string> counts;  // "races", "race-number", …
    std::optional<std::string> settingsFile;
    std::optional<std::string> speedLimit;
    std::map<std::string, bool> options;  // "1".."10", "delete", …
    std::vector<std::string> exclude;
    std::vector<std::string> include;
    std::optional<std::string> site;
    std::optional<std::string> statsSite;
    std::optional<std::string> forumLink;
    std::optional<std::string> dumpDir;
    std::optional<std::string> output;
    std::optional<std::string> json;
    bool quiet = false;  // no progress line on a terminal
};

// Parses the words after "run"; on a usage error returns nullopt and fills
// `error`.
std::optional<RunArguments> parseRunArguments(const std::vector<std::string>& words, std::string& error);

}  // namespace tabulon::cli
