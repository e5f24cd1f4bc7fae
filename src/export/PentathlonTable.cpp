#include "export/PentathlonTable.h"

#include "common/Convert.h"
#include "common/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace tabulon {

namespace {

bool looksLikeNumber(std::string_view text)
{
    const std::string_view t = trimText(text);
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    const std::size_t digitsFrom = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i == digitsFrom)
        return false;
    if (i < t.size() && (t[i] == ',' || t[i] == '.')) {
        const std::size_t frac = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == frac)
            return false;
    }
    return i == t.size();
}

// The bytes that make a field quoted: the separator, a quote, line breaks.
constexpr std::array<bool, 256> kQuotedBytes = [] {
    std::array<bool, 256> quoted{};
    for (const unsigned char c : std::string_view(";\"\r\n"))
        quoted[c] = true;
    return quoted;
}();

bool needsQuotes(std::string_view text)
{
    for (const char c : text)
        if (kQuotedBytes[static_cast<unsigned char>(c)])
            return true;
    return false;
}

// A page text that a spreadsheet program would take for a formula gets a
// leading apostrophe, as in the workbooks; a field holding the separator, a
// quote or a line break is quoted as semicolon-separated files quote (a
// quote inside doubled), so that it stays one field and no part of it starts
// a field of its own. Other fields are written as they are. Writes at `out`,
// which has room for twice the text and three more bytes; returns the end.
char* writeCellText(char* out, std::string_view text, bool fromPage)
{
    const bool guarded = fromPage && !text.empty() &&
                         (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@') &&
                         !looksLikeNumber(text);
    if (!needsQuotes(text)) {
        if (guarded)
            *out++ = '\'';
        if (!text.empty())
            std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    *out++ = '"';
    if (guarded)
        *out++ = '\'';
    for (const char c : text) {
        if (c == '"')
            *out++ = '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

}  // namespace

std::string pentathlonTableBytes(const Grid& grid)
{
    // The columns read whole, a row at a time across them. Each line is
    // written into room for the longest form its cells can take (each
    // quoted, every byte a quote), then added to the file's bytes.
    std::vector<std::span<const std::string>> columns;
    columns.reserve(static_cast<std::size_t>(grid.colCount()));
    std::size_t bytes = 0;
    std::size_t lineRoom = 2;
    for (int c = 0; c < grid.colCount(); ++c) {
        columns.push_back(grid.columnCells(c));
        std::size_t longest = 0;
        for (const std::string& text : columns.back()) {
            bytes += text.size() + 1;
            longest = std::max(longest, text.size());
        }
        lineRoom += 2 * longest + 4;
    }
    std::string out;
    out.reserve(bytes + 2 * static_cast<std::size_t>(grid.rowCount()));
    std::string line(lineRoom, '\0');
    for (int r = 0; r < grid.rowCount(); ++r) {
        const auto row = static_cast<std::size_t>(r);
        char* const lineStart = line.data();
        char* end = lineStart;
        for (const std::span<const std::string>& column : columns) {
            const std::string_view text = row < column.size() ? std::string_view(column[row]) : std::string_view();
            // The separator depends on the line so far, not on the column:
            // leading empty cells produce no separators.
            if (end != lineStart)
                *end++ = ';';
            end = writeCellText(end, text, r > 0);
        }
        *end++ = '\r';
        *end++ = '\n';
        out.append(lineStart, static_cast<std::size_t>(end - lineStart));
    }
    cp1251::encodeInPlace(out);
    return out;
}

bool savePentathlonTable(const Grid& grid, const std::filesystem::path& target, FileError* error)
{
    return writeFileAtomically(target, pentathlonTableBytes(grid), error);
}

}  // namespace tabulon
