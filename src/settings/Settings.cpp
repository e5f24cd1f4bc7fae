#include "settings/Settings.h"

#include "common/Convert.h"
#include "common/Utf8.h"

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
        problems.push_back(std::string("Settings.ini: [") + field.section + "] " + field.key + " = \"" +
                           utf8::echoed(text) + "\" не является целым числом; взято значение по умолчанию " +
                           fallbackText + ".");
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

StartSettings readStartSettings(const IniFile& ini, const std::vector<CountField>& counts)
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

    for (const CountField& field : counts)
        s.counts.push_back(readCount(ini, field, s.problems));

    s.seriesFolder = ini.readString("Files", "series", "");
    readAddresses(ini, s.addresses, s.problems);
    return s;
}

std::string addressProblem(std::string_view address)
{
    return address.size() > kMaxAddressChars && utf8::length(address) > kMaxAddressChars
               ? "адрес длиннее " + std::to_string(kMaxAddressChars) + " знаков"
               : std::string();
}

void readAddresses(const IniFile& ini, Addresses& addresses, std::vector<std::string>& problems)
{
    auto read = [&](const char* key) {
        std::string address = ini.readString("Addresses", key, "");
        if (const std::string problem = addressProblem(address); !problem.empty()) {
            problems.push_back(std::string("Settings.ini: [Addresses] ") + key + ": " + problem +
                               "; адрес не используется.");
            address.clear();
        }
        return address;
    };
    addresses.site = read("site");
    addresses.stats = read("stats");
    addresses.update = read("update");
    addresses.donate = read("donate");
}

int readParallel(const IniFile& ini, std::vector<std::string>& problems)
{
    const std::string text = ini.readString("Addresses", "parallel", std::to_string(kDefaultParallel));
    const auto value = parseWholeNumber(text);
    // A text that is no whole number reads as the default, as ever; a
    // number outside the bounds is told.
    if (!value)
        return kDefaultParallel;
    const int bounded = std::clamp(*value, kMinParallel, kMaxParallel);
    if (bounded != *value)
        problems.push_back("Settings.ini: [Addresses] parallel = " + std::to_string(*value) + " вне пределов от " +
                           std::to_string(kMinParallel) + " до " + std::to_string(kMaxParallel) + "; взято " +
                           std::to_string(bounded) + ".");
    return bounded;
}

void writeOnClose(IniFile& ini, const WindowState& state)
{
    ini.writeInteger("Position", "X", state.left);
    ini.writeInteger("Position", "Y", state.top);
    ini.writeInteger("Position", "W", state.width);
    ini.writeInteger("Position", "H", state.height == 91 ? 542 : state.height);
    ini.writeInteger("Settings", "r", state.tab);
    for (const WindowState::Count& count : state.counts)
        ini.writeString(count.section, count.key, count.text);
    ini.writeBool("Update", "auto", state.autoUpdate);
    if (!state.seriesFolder.empty())
        ini.writeString("Files", "series", state.seriesFolder);
}

}  // namespace tabulon
