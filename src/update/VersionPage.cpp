#include "update/VersionPage.h"

#include "common/Cp1251.h"

#include <algorithm>

namespace tabulon::update {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, stop - pos));
        pos = stop + 1;
        if (text[stop] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::vector<std::string> VersionPage::changes() const
{
    if (lines.size() <= 2)
        return {};
    return {lines.begin() + 2, lines.end()};
}

std::string VersionPage::programSha256() const
{
    constexpr std::string_view prefix = "sha256:";
    constexpr std::size_t digits = 64;
    if (lines.size() < 2)
        return {};
    std::string_view line = trimBlanks(lines[1]);
    if (line.size() < prefix.size() ||
        !std::equal(prefix.begin(), prefix.end(), line.begin(), [](char p, char c) { return p == asciiLower(c); }))
        return {};
    line = trimBlanks(line.substr(prefix.size()));
    if (line.size() != digits)
        return {};
    std::string hex;
    hex.reserve(digits);
    for (const char c : line) {
        const char lower = asciiLower(c);
        if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f')))
            return {};
        hex.push_back(lower);
    }
    return hex;
}

std::optional<VersionPage> parseVersionPage(std::string_view bytes)
{
    VersionPage page;
    page.lines = splitLines(cp1251::decode(bytes));
    if (page.lines.empty())
        return std::nullopt;
    return page;
}

bool isNewVersion(const VersionPage& page, std::string_view runningVersion)
{
    return page.published() != runningVersion;
}

}  // namespace tabulon::update
