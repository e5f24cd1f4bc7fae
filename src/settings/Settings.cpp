/*
 * Carries settings between the INI model and plain structs, applying defaults and limits on
 * reading. readStartSettings gathers the start state and hands its problems list to readCount and
 * readAddresses, which add a line for a value they refuse; writeOnClose puts the window state back
 * under the same keys. readOutputSettings and writeOutputSettings form a similar pair for one
 * competition's section. The writers change only the model they are given, so the caller has to
 * save it. Typed addresses are checked in full by normaliseBaseAddress, stored ones only for
 * length.
 */
#include "settings/Settings.h"

#include "common/Convert.h"
#include "common/Utf8.h"

#include <algorithm>
#include <cctype>

namespace tabulon {

namespace {

// Entry i is the key of columns[i], so the order ties the file to the array, and there must be at
// least as many keys as columns.
const char* const kOutputKeys[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

}  // namespace

// Reports text that is no number but brings an out-of-range number in silently: with a range of 1
// to 20, a stored 35 gives 20 and no problem line. readParallel does the reverse.
int readCount(const IniFile& ini, const CountField& field, std::vector<std::string>& problems)
{
    const std::string fallbackText = std::to_string(field.fallback);
    // The default goes in as text, so an absent key parses like a stored value and causes no
    // message.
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

// These names are the sections in users' files; a changed name would leave the stored settings
// unread.
const char* sectionName(OutputSection section)
{
    switch (section) {
    case OutputSection::Formula2: return "F2";
    case OutputSection::League: return "Liga";
    case OutputSection::English: return "English";
    }
    // Reached only by a value outside the enumerators, which is treated as Formula2.
    return "F2";
}

// Text, because the speed limit is stored and passed on as text. It applies only when the key is
// absent; a stored empty "speed=" stays empty.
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

// Must use the same keys as readOutputSettings, or a saved choice would come back as its default.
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
    // A height below 100 is replaced, not raised to the limit: 99 becomes 542, while 100 stays.
    if (s.height < 100)
        s.height = 542;
    s.tab = ini.readInteger("Settings", "r", 0);
    // Tabs 0 to 6 are accepted; another number selects the first.
    if (s.tab < 0 || s.tab > 6)
        s.tab = 0;
    s.autoUpdate = ini.readBool("Update", "auto", true);

    // readCount returns a number even for unusable text, so s.counts[i] belongs to counts[i].
    for (const CountField& field : counts)
        s.counts.push_back(readCount(ini, field, s.problems));

    s.seriesFolder = ini.readString("Files", "series", "");
    // A negative size becomes 0, the same as one never stored.
    s.resultsWidth = std::max(0, ini.readInteger("Position", "ResultsW", 0));
    s.resultsHeight = std::max(0, ini.readInteger("Position", "ResultsH", 0));
    s.blitzForumLink = ini.readString("Blitz", kForumLinkKey, "");
    readAddresses(ini, s.addresses, s.problems);
    return s;
}

// The byte size is compared first because it is cheap and a text has no more characters than
// bytes. 1500 two-byte letters take 3000 bytes, so for them the second test decides.
std::string addressProblem(std::string_view address)
{
    return address.size() > kMaxAddressChars && utf8::length(address) > kMaxAddressChars
               ? "адрес длиннее " + std::to_string(kMaxAddressChars) + " знаков"
               : std::string();
}

// An empty result has two meanings, which callers tell apart by problem: empty for a blank input
// (not set), filled for a refused one. An upper-case scheme comes back in lower case, while the
// server name keeps its letters as typed.
std::string normaliseBaseAddress(std::string_view text, std::string& problem)
{
    problem.clear();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return {};
    if (problem = addressProblem(text); !problem.empty())
        return {};
    // The prefix must be given in lower case, since only the text is lowered. The size test keeps
    // std::equal from reading past the end of the text, and the cast is needed because tolower is
    // undefined for negative char values.
    const auto startsWith = [&](std::string_view prefix) {
        return text.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), text.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    std::string scheme;
    if (startsWith("https://"))
        scheme = "https://";
    else if (startsWith("http://"))
        scheme = "http://";
    else {
        problem = "адрес должен начинаться с http:// или https://";
        return {};
    }
    std::string_view rest = text.substr(scheme.size());
    // Only one slash is dropped; with two, the one left over is refused as a path just below.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.find_first_of("/?#") != std::string_view::npos) {
        problem = "нужны только http:// или https:// и имя сервера, без пути после него";
        return {};
    }
    // Paths and queries are already ruled out, so an "@" here can only follow a user name or
    // password.
    if (rest.find('@') != std::string_view::npos) {
        problem = "имя и пароль в адресе не хранятся";
        return {};
    }
    // Compared as unsigned, so bytes above 127 are not mistaken for control characters and server
    // names with non-ASCII letters pass.
    for (const char c : rest)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == '"' || c == '<' || c == '>') {
            problem = "в имени сервера недопустимый знак";
            return {};
        }
    // The server name, or a bracketed IPv6 address, and a port after ":".
    std::string_view host = rest;
    std::string_view port;
    // Colons inside the brackets belong to the address, so the port is looked for after "]":
    // "[a:b]:80" gives host "[a:b]" and port "80". A close at index 1 means empty brackets.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || close == 1) {
            problem = "неверный адрес IPv6 в квадратных скобках";
            return {};
        }
        host = rest.substr(0, close + 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            problem = "после адреса IPv6 может идти только номер порта";
            return {};
        }
        if (!after.empty())
            port = after.substr(1);
        if (!after.empty() && port.empty()) {
            problem = "после двоеточия нет номера порта";
            return {};
        }
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        // Split at the last colon: "a:b:80" leaves "a:b" as the host, which the check below
        // refuses.
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty()) {
            problem = "после двоеточия нет номера порта";
            return {};
        }
    }
    // Catches a scheme with nothing after it, a port without a server, and an IPv6 address typed
    // without brackets, whose other colons stay in the host.
    if (host.empty() || (host.front() != '[' && host.find(':') != std::string_view::npos)) {
        problem = "в адресе нет имени сервера";
        return {};
    }
    if (!port.empty()) {
        // Digits are required first because parseWholeNumber also takes hexadecimal, and "0x50"
        // would otherwise pass as port 80.
        const auto number = std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })
                                ? parseWholeNumber(port)
                                : std::nullopt;
        if (!number || *number < 1 || *number > 65535) {
            problem = "номер порта должен быть от 1 до 65535";
            return {};
        }
    }
    return scheme + std::string(rest);
}

// Stores the texts unchecked, so typed ones should go through normaliseBaseAddress first. An empty
// address is written as an empty value, which reads back as not set.
void writeAddresses(IniFile& ini, const Addresses& addresses)
{
    ini.writeString("Addresses", "site", addresses.site);
    ini.writeString("Addresses", "stats", addresses.stats);
    ini.writeString("Addresses", "update", addresses.update);
    ini.writeString("Addresses", "donate", addresses.donate);
}

// A refused address is emptied only in the struct: the model keeps its text, and the other
// addresses are still read.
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
    // 0 gives 1 and 40 gives 16, each with a problem line showing both the stored and the used
    // number.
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
    // readStartSettings would turn 91 into 542 as well, being below 100; here the file gets the
    // usable height at once.
    ini.writeInteger("Position", "H", state.height == 91 ? 542 : state.height);
    ini.writeInteger("Settings", "r", state.tab);
    // Written as the field holds it, without a check; readCount parses and limits it on the next
    // read.
    for (const WindowState::Count& count : state.counts)
        ini.writeString(count.section, count.key, count.text);
    ini.writeBool("Update", "auto", state.autoUpdate);
    // With no folder the stored one is left in place, not erased.
    if (!state.seriesFolder.empty())
        ini.writeString("Files", "series", state.seriesFolder);
    // Both sizes must be positive, so the file never gets one of the pair without the other from
    // here.
    if (state.resultsWidth > 0 && state.resultsHeight > 0) {
        ini.writeInteger("Position", "ResultsW", state.resultsWidth);
        ini.writeInteger("Position", "ResultsH", state.resultsHeight);
    }
}

}  // namespace tabulon
