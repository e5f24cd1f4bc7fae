#include "export/PentathlonTable.h"

#include "common/Convert.h"
#include "common/Cp1251.h"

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

// A page text that a spreadsheet program would take for a formula gets a
// leading apostrophe, as in the workbooks; a field holding the separator, a
// quote or a line break is quoted as semicolon-separated files quote (a
// quote inside doubled), so that it stays one field and no part of it starts
// a field of its own. Other fields are written as they are.
void appendCellText(std::string& out, const std::string& text, bool fromPage)
{
    const bool guarded = fromPage && !text.empty() &&
                         (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@') &&
                         !looksLikeNumber(text);
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        if (guarded)
            out += '\'';
        out += text;
        return;
    }
    out += '"';
    if (guarded)
        out += '\'';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string pentathlonTableBytes(const Grid& grid)
{
    std::string out;
    // Room for typical cells: memory reserved and not written costs nothing.
    out.reserve(static_cast<std::size_t>(grid.rowCount()) * static_cast<std::size_t>(grid.colCount() + 2) * 16);
    for (int r = 0; r < grid.rowCount(); ++r) {
        const std::size_t lineStart = out.size();
        for (int c = 0; c < grid.colCount(); ++c) {
            // The separator depends on the line so far, not on the column:
            // leading empty cells produce no separators.
            if (out.size() != lineStart)
                out += ';';
            appendCellText(out, grid.cell(c, r), r > 0);
        }
        out += "\r\n";
    }
    cp1251::encodeInPlace(out);
    return out;
}

bool savePentathlonTable(const Grid& grid, const std::filesystem::path& target, FileError* error)
{
    return writeFileAtomically(target, pentathlonTableBytes(grid), error);
}

}  // namespace tabulon
