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
    bool deleteZero = true;      // "delete"
    bool normalMileage = true;   // "normal"
    bool noErrorMileage = true;  // "no_error"
    bool totalMileage = true;    // "summ"
    std::string speedLimit;      // "speed"
};

// Sections and defaults of the three competitions that have output settings.
enum class OutputSection { Formula2, League, English };
const char* sectionName(OutputSection section);
std::string defaultSpeedLimit(OutputSection section);

OutputSettings readOutputSettings(const IniFile& ini, OutputSection section);
void writeOutputSettings(IniFile& ini, OutputSection section, const OutputSettings& settings);

// A count field set through its up-down arrows.
struct CountField {
    const char* section;
    const char* key;
    int fallback;
    int min;
    int max;
};
inline constexpr CountField kBigRacesCount{"BG", "zaezdov", 7, 0, 100};
inline constexpr CountField kSurvivalCount{"GnW", "zaezdov", 15, 0, 20};
inline constexpr CountField kBlitzCount{"Blitz", "zaezdov", 5, 0, 20};
inline constexpr CountField kBlitzNumber{"Blitz", "nomer", 11, 10, 50};
inline constexpr CountField kPentathlonCount{"Pent", "zaezdov", 6, 0, 20};
// The parts of a points competition's series; read when its tab is chosen.
inline constexpr CountField kFormula2NormalCount{"F2", "obych", 6, 0, 100};
inline constexpr CountField kFormula2NoErrorCount{"F2", "bezosh", 12, 0, 100};
inline constexpr CountField kLeagueNoErrorCount{"Liga", "obych", 6, 0, 100};
inline constexpr CountField kLeagueNormalCount{"Liga", "bezosh", 12, 0, 100};
inline constexpr CountField kEnglishShortCount{"English", "obych", 7, 0, 100};
inline constexpr CountField kEnglishNormalCount{"English", "bezosh", 5, 0, 100};
inline constexpr CountField kEnglishMiniCount{"English", "marathon", 5, 0, 100};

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

    int bigRaces = 7;
    int survivalRaces = 15;
    int blitzRaces = 5;
    int blitzNumber = 11;
    int pentathlonRaces = 6;

    std::string formula2Total = "15", formula2Normal = "6", formula2NoError = "12";
    std::string leagueTotal = "15", leagueNoError = "6", leagueNormal = "12";
    std::string englishTotal = "15", englishShort = "7", englishNormal = "5", englishMini = "5";

    Addresses addresses;

    // One line per stored value that could not be used, naming its section
    // and key; the field took its default.
    std::vector<std::string> problems;
};

StartSettings readStartSettings(const IniFile& ini);

// The main window's state as it is written on closing and on "Назад".
struct WindowState {
    int left = 0;
    int top = 0;
    int width = 800;
    int height = 542;
    int tab = 0;
    bool autoUpdate = true;
    // The texts of the active tab's count fields, in the order of the keys
    // written for that tab (see writeOnClose).
    std::vector<std::string> counts;
};

// Keys of the active tab's counts, in the order WindowState::counts holds them.
std::vector<const char*> countKeysOfTab(int tab);
const char* countSectionOfTab(int tab);

void writeOnClose(IniFile& ini, const WindowState& state);

void readAddresses(const IniFile& ini, Addresses& addresses);

}  // namespace tabulon
