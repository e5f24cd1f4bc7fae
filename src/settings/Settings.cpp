#include "settings/Settings.h"

#include "common/Convert.h"

#include <algorithm>

namespace tabulon {

namespace {

const char* const kOutputKeys[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

}  // namespace

int readCount(const IniFile& ini, const CountField& field, std::vector<std::string>& problems)
{
    const std::string fallbackText = std::to_string(field.fallback);
    const std::string text = ini.readString(field.section, field.key, fallbackText);
    const auto value = parseWholeNumber(text);
    if (!value) {
        problems.push_back(std::string("Settings.ini: [") + field.section + "] " + field.key + " = \"" + text +
                           "\" не является целым числом; взято значение по умолчанию " + fallbackText + ".");
        return field.fallback;
    }
    return std::clamp(*value, field.min, field.max);
}

const char* sectionName(OutputSection section)
{
    switch (section) {
    case OutputSection::Formula2: return "F2";
    case OutputSection::League: return "Liga";
    case OutputSection::English: return "English";
    }
    return "F2";
}

std::string defaultSpeedLimit(OutputSection section)
{
    switch (section) {
    case OutputSection::Formula2: return "0";
    case OutputSection::League: return "350";
    case OutputSection::English: return "200";
    }
    return "0";
}

OutputSettings readOutputSettings(const IniFile& ini, OutputSection section)
{
    const char* s = sectionName(section);
    OutputSettings out;
    for (std::size_t i = 0; i < out.columns.size(); ++i)
        out.columns[i] = ini.readBool(s, kOutputKeys[i], true);
    out.deleteZero = ini.readBool(s, "delete", true);
    out.normalMileage = ini.readBool(s, "normal", true);
    out.noErrorMileage = ini.readBool(s, "no_error", true);
    out.totalMileage = ini.readBool(s, "summ", true);
    out.speedLimit = ini.readString(s, "speed", defaultSpeedLimit(section));
    return out;
}

void writeOutputSettings(IniFile& ini, OutputSection section, const OutputSettings& settings)
{
    const char* s = sectionName(section);
    for (std::size_t i = 0; i < settings.columns.size(); ++i)
        ini.writeBool(s, kOutputKeys[i], settings.columns[i]);
    ini.writeBool(s, "delete", settings.deleteZero);
    ini.writeBool(s, "normal", settings.normalMileage);
    ini.writeBool(s, "no_error", settings.noErrorMileage);
    ini.writeBool(s, "summ", settings.totalMileage);
    ini.writeString(s, "speed", settings.speedLimit);
}

StartSettings readStartSettings(const IniFile& ini)
{
    StartSettings s;
    s.left = ini.readInteger("Position", "X", 0);
    s.top = ini.readInteger("Position", "Y", 0);
    s.width = ini.readInteger("Position", "W", 800);
    s.height = ini.readInteger("Position", "H", 542);
    if (s.height < 100)
        s.height = 542;
    s.tab = ini.readInteger("Settings", "r", 0);
    if (s.tab < 0 || s.tab > 6)
        s.tab = 0;
    s.autoUpdate = ini.readBool("Update", "auto", true);

    s.bigRaces = readCount(ini, kBigRacesCount, s.problems);
    s.survivalRaces = readCount(ini, kSurvivalCount, s.problems);
    s.blitzRaces = readCount(ini, kBlitzCount, s.problems);
    s.blitzNumber = readCount(ini, kBlitzNumber, s.problems);
    s.pentathlonRaces = readCount(ini, kPentathlonCount, s.problems);

    s.formula2Total = ini.readString("F2", "zaezdov", "15");
    s.formula2Normal = ini.readString("F2", "obych", "6");
    s.formula2NoError = ini.readString("F2", "bezosh", "12");
    s.leagueTotal = ini.readString("Liga", "zaezdov", "15");
    // The League keeps its no-error races (which come first) under "obych".
    s.leagueNoError = ini.readString("Liga", "obych", "6");
    s.leagueNormal = ini.readString("Liga", "bezosh", "12");
    s.englishTotal = ini.readString("English", "zaezdov", "15");
    s.englishShort = ini.readString("English", "obych", "7");
    s.englishNormal = ini.readString("English", "bezosh", "5");
    s.englishMini = ini.readString("English", "marathon", "5");

    readAddresses(ini, s.addresses);
    return s;
}

void readAddresses(const IniFile& ini, Addresses& addresses)
{
    addresses.site = ini.readString("Addresses", "site", "");
    addresses.stats = ini.readString("Addresses", "stats", "");
    addresses.update = ini.readString("Addresses", "update", "");
    addresses.donate = ini.readString("Addresses", "donate", "");
}

const char* countSectionOfTab(int tab)
{
    switch (tab) {
    case 0: return "BG";
    case 1: return "F2";
    case 2: return "Liga";
    case 3: return "GnW";
    case 4: return "English";
    case 5: return "Blitz";
    case 6: return "Pent";
    }
    return nullptr;
}

std::vector<const char*> countKeysOfTab(int tab)
{
    switch (tab) {
    case 0:
    case 3:
    case 6: return {"zaezdov"};
    case 1:
    case 2: return {"zaezdov", "obych", "bezosh"};
    case 4: return {"zaezdov", "obych", "bezosh", "marathon"};
    case 5: return {"zaezdov", "nomer"};
    }
    return {};
}

void writeOnClose(IniFile& ini, const WindowState& state)
{
    ini.writeInteger("Position", "X", state.left);
    ini.writeInteger("Position", "Y", state.top);
    ini.writeInteger("Position", "W", state.width);
    ini.writeInteger("Position", "H", state.height == 91 ? 542 : state.height);
    ini.writeInteger("Settings", "r", state.tab);
    if (const char* section = countSectionOfTab(state.tab)) {
        const auto keys = countKeysOfTab(state.tab);
        for (std::size_t i = 0; i < keys.size() && i < state.counts.size(); ++i)
            ini.writeString(section, keys[i], state.counts[i]);
    }
    ini.writeBool("Update", "auto", state.autoUpdate);
}

}  // namespace tabulon
