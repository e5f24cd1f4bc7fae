#pragma once
// The settings the program keeps between starts, their defaults and the
// rules for reading and writing them.

#include "settings/IniFile.h"

#include <array>
#include <string>
#include <vector>

namespace tabulon {

// Output settings of one points competition (sections "F2", "Liga", "English").
struct OutputSettings {
    std::array<bool, 10> columns{true, true, true, true, true, true, true, true, true, true};  // keys "1".."10"
    bool deleteZero = true;                                                                    // "delete"
    bool normalMileage = true;                                                                 // "normal"
    bool noErrorMileage = true;                                                                // "no_error"
    bool totalMileage = true;                                                                  // "summ"
    std::string speedLimit;                                                                    // "speed"
};

// Sections and defaults of the three competitions that have output settings.
enum class OutputSection { Formula2, League, English };
const char* sectionName(OutputSection section);
std::string defaultSpeedLimit(OutputSection section);

OutputSettings readOutputSettings(const IniFile& ini, OutputSection section);
void writeOutputSettings(IniFile& ini, OutputSection section, const OutputSettings& settings);

// A count field set through its up-down arrows, as the settings file keeps
// it. The competitions' registry says which fields there are; the functions
// here take them from their callers.
struct CountField {
    const char* section;
    const char* key;
    int fallback;
    int min;
    int max;
};

// The key under which a points competition keeps the total of its races,
// beside its parts.
inline constexpr const char* kPartsTotalKey = "zaezdov";
// The key of the Blitz forum topic's address, beside the Blitz counts.
inline constexpr const char* kForumLinkKey = "forum";

// A count as its up-down field takes it: a stored value outside the range
// comes to the nearer end; one that is no whole number gives the default and
// a line in `problems` naming the section and key.
int readCount(const IniFile& ini, const CountField& field, std::vector<std::string>& problems);

// Base addresses of the services the program talks to; empty until the
// organiser sets them.
struct Addresses {
    std::string site;    // race website
    std::string stats;   // statistics site used in forum images
    std::string update;  // update server
    std::string donate;  // donation page
};

// What the main window takes from the settings file at start.
struct StartSettings {
    int left = 0;
    int top = 0;
    int width = 800;
    int height = 542;
    int tab = 0;
    bool autoUpdate = true;
    // The folder of the last series read ([Files] series), empty if none.
    std::string seriesFolder;
    // The size the organiser last gave the results ([Position] ResultsW,
    // ResultsH), 0 when never stored; the compact start size is not it.
    int resultsWidth = 0;
    int resultsHeight = 0;
    // The Blitz forum topic's address ([Blitz] forum).
    std::string blitzForumLink;

    // The values of the count fields asked for, in their order.
    std::vector<int> counts;

    Addresses addresses;

    // One line per stored value that could not be used, naming its section
    // and key; the field took its default.
    std::vector<std::string> problems;
};

// `counts`: the count fields that show what the file holds from the start.
StartSettings readStartSettings(const IniFile& ini, const std::vector<CountField>& counts = {});

// The main window's state as it is written on closing and on "Назад".
struct WindowState {
    int left = 0;
    int top = 0;
    int width = 800;
    int height = 542;
    int tab = 0;
    bool autoUpdate = true;
    std::string seriesFolder;  // written when not empty
    int resultsWidth = 0;      // written when not 0
    int resultsHeight = 0;
    // The active tab's counts as their fields hold them.
    struct Count {
        const char* section;
        const char* key;
        std::string text;
    };
    std::vector<Count> counts;
};

void writeOnClose(IniFile& ini, const WindowState& state);

// The four base addresses. One longer than kMaxAddressChars is not used (it
// reads as empty) and adds a line to `problems`.
inline constexpr std::size_t kMaxAddressChars = 2048;
void readAddresses(const IniFile& ini, Addresses& addresses, std::vector<std::string>& problems);
// Why `address` cannot be used, or empty.
std::string addressProblem(std::string_view address);

// A base address as the organiser types it, made what the program appends
// paths to: "http://" or "https://" and a server name (with a port, if
// any), spaces around and one trailing slash dropped. Empty stays empty (not
// set). On a text that is no such address, `problem` says why and the
// result is empty.
std::string normaliseBaseAddress(std::string_view text, std::string& problem);
// The four base addresses into [Addresses].
void writeAddresses(IniFile& ini, const Addresses& addresses);

// Profile requests in flight, [Addresses] parallel: 1 … 16, 6 by default. A
// stored value outside comes to the nearer end and adds a line to
// `problems`.
inline constexpr int kMinParallel = 1;
inline constexpr int kMaxParallel = 16;
inline constexpr int kDefaultParallel = 6;
int readParallel(const IniFile& ini, std::vector<std::string>& problems);

}  // namespace tabulon
