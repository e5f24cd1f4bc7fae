// Reads an arbitrary settings file the way the main window does at start,
// writes it back the way the window does on closing, and reads the saved
// text again: whatever was written must come back unchanged, or the next
// start would not see what the user left behind.

#include "registry/Competition.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<tabulon::OutputSection, 3> kOutputSections{
    tabulon::OutputSection::Formula2, tabulon::OutputSection::League, tabulon::OutputSection::English};

[[noreturn]] void mismatch(const std::string& what, const std::string& expected, const std::string& actual)
{
    std::fprintf(stderr, "fuzz_settings: %s: wrote \"%s\", read back \"%s\"\n", what.c_str(), expected.c_str(),
                 actual.c_str());
    std::abort();
}

void expectEqual(const std::string& what, const std::string& expected, const std::string& actual)
{
    if (expected != actual)
        mismatch(what, expected, actual);
}

void expectEqual(const std::string& what, long long expected, long long actual)
{
    if (expected != actual)
        mismatch(what, std::to_string(expected), std::to_string(actual));
}

// Every count field of every tab, in the registry's order: the window reads
// the plain ones at start and a points competition's when its tab is chosen.
std::vector<tabulon::CountField> allCountFields()
{
    std::vector<tabulon::CountField> fields;
    for (const tabulon::Competition& competition : tabulon::competitions())
        for (const tabulon::CountSpec& count : competition.counts)
            fields.push_back(count.stored);
    return fields;
}

// What the window writes for the active tab on closing: a points
// competition's stored total first, then each field's value.
std::vector<tabulon::WindowState::Count> countsOfTab(const tabulon::IniFile& ini, const tabulon::StartSettings& s)
{
    std::vector<tabulon::WindowState::Count> counts;
    const tabulon::Competition* competition = tabulon::competitionOfTab(s.tab);
    if (!competition)
        return counts;
    if (competition->outputSection)
        counts.push_back({competition->countSection(), tabulon::kPartsTotalKey,
                          ini.readString(competition->countSection(), tabulon::kPartsTotalKey, "15")});
    std::size_t index = 0;
    for (const tabulon::Competition& c : tabulon::competitions()) {
        for (const tabulon::CountSpec& count : c.counts) {
            if (&c == competition)
                counts.push_back({count.stored.section, count.stored.key, std::to_string(s.counts[index])});
            ++index;
        }
    }
    return counts;
}

std::string stored(const tabulon::IniFile& ini, const char* section, const char* key)
{
    const auto v = ini.value(section, key);
    return v ? *v : std::string("<missing>");
}

void compareStart(const tabulon::StartSettings& a, const tabulon::StartSettings& b)
{
    expectEqual("start: left", a.left, b.left);
    expectEqual("start: top", a.top, b.top);
    expectEqual("start: width", a.width, b.width);
    expectEqual("start: height", a.height, b.height);
    expectEqual("start: tab", a.tab, b.tab);
    expectEqual("start: auto update", a.autoUpdate, b.autoUpdate);
    expectEqual("start: count fields", a.counts.size(), b.counts.size());
    for (std::size_t i = 0; i < a.counts.size() && i < b.counts.size(); ++i)
        expectEqual("start: count field " + std::to_string(i + 1), a.counts[i], b.counts[i]);
    expectEqual("start: site", a.addresses.site, b.addresses.site);
    expectEqual("start: stats", a.addresses.stats, b.addresses.stats);
    expectEqual("start: update", a.addresses.update, b.addresses.update);
    expectEqual("start: donate", a.addresses.donate, b.addresses.donate);
    // Writing can only mend a stored count (the active tab's), never spoil one.
    if (b.problems.size() > a.problems.size())
        mismatch("start: problems", std::to_string(a.problems.size()), std::to_string(b.problems.size()));
}

void compareOutput(const char* section, const tabulon::OutputSettings& a, const tabulon::OutputSettings& b)
{
    const std::string s = std::string(section) + ": ";
    for (std::size_t i = 0; i < a.columns.size(); ++i)
        expectEqual(s + "column " + std::to_string(i + 1), a.columns[i], b.columns[i]);
    expectEqual(s + "delete", a.deleteZero, b.deleteZero);
    expectEqual(s + "normal", a.normalMileage, b.normalMileage);
    expectEqual(s + "no_error", a.noErrorMileage, b.noErrorMileage);
    expectEqual(s + "summ", a.totalMileage, b.totalMileage);
    expectEqual(s + "speed", a.speedLimit, b.speedLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    tabulon::IniFile ini = tabulon::IniFile::parse(bytes);
    const std::vector<tabulon::CountField> fields = allCountFields();
    const tabulon::StartSettings start = tabulon::readStartSettings(ini, fields);
    std::array<tabulon::OutputSettings, 3> outputs;
    for (std::size_t i = 0; i < kOutputSections.size(); ++i)
        outputs[i] = tabulon::readOutputSettings(ini, kOutputSections[i]);

    // Closing the window right after the start, and confirming each output
    // dialog unchanged.
    tabulon::WindowState state;
    state.left = start.left;
    state.top = start.top;
    state.width = start.width;
    state.height = start.height;
    state.tab = start.tab;
    state.autoUpdate = start.autoUpdate;
    state.counts = countsOfTab(ini, start);
    tabulon::writeOnClose(ini, state);
    for (std::size_t i = 0; i < kOutputSections.size(); ++i)
        tabulon::writeOutputSettings(ini, kOutputSections[i], outputs[i]);

    const std::string text = ini.text();
    const tabulon::IniFile again = tabulon::IniFile::parse(text);

    // The stored texts, key by key.
    expectEqual("[Position] X", std::to_string(state.left), stored(again, "Position", "X"));
    expectEqual("[Position] Y", std::to_string(state.top), stored(again, "Position", "Y"));
    expectEqual("[Position] W", std::to_string(state.width), stored(again, "Position", "W"));
    expectEqual("[Position] H", std::to_string(state.height == 91 ? 542 : state.height),
                stored(again, "Position", "H"));
    expectEqual("[Settings] r", std::to_string(state.tab), stored(again, "Settings", "r"));
    expectEqual("[Update] auto", state.autoUpdate ? "1" : "0", stored(again, "Update", "auto"));
    for (const tabulon::WindowState::Count& count : state.counts)
        expectEqual(std::string("[") + count.section + "] " + count.key, count.text,
                    stored(again, count.section, count.key));

    // What the next start makes of them.
    compareStart(start, tabulon::readStartSettings(again, fields));
    for (std::size_t i = 0; i < kOutputSections.size(); ++i)
        compareOutput(tabulon::sectionName(kOutputSections[i]), outputs[i],
                      tabulon::readOutputSettings(again, kOutputSections[i]));

    // Saving an unchanged model must give the same file again.
    expectEqual("text after a second save", text, again.text());
    return 0;
}
