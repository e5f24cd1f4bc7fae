#include "update/VersionPage.h"

#include "common/Cp1251.h"

namespace tabulon::update {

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
