/*
 * Turns a run's grids and lists into plain text and writes them as a fixed set of files. Cells and
 * lines are escaped first, so a tab or line feed in the output is always a separator, and each
 * line of a file is one row or entry.
 */
#include "cli/Dump.h"

#include "common/FileIo.h"

#include <iterator>

namespace tabulon::cli {

namespace fs = std::filesystem;

std::string escapeCell(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Going byte by byte keeps UTF-8 whole, as no byte of a multi-byte character equals one of
    // these ASCII codes.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string gridDump(const Grid& grid)
{
    std::string out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            if (c > 0)
                out.push_back('\t');
            out += escapeCell(grid.cell(c, r));
        }
        out.push_back('\n');
    }
    return out;
}

std::string authorsDump(const AuthorTable& authors)
{
    std::string out;
    // `counter`, not the grid's row count, sets how many rows are written.
    for (int r = 0; r < authors.counter; ++r)
        out += escapeCell(authors.grid.cell(0, r)) + "\t" + escapeCell(authors.grid.cell(1, r)) + "\n";
    return out;
}

std::string linesDump(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += escapeCell(line) + "\n";
    return out;
}

std::string writeDump(const fs::path& dir, const RunState& state, const std::vector<std::string>& log,
                      const std::vector<std::string>& messages)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A folder that already exists is no error here.
    if (ec)
        return "Не удалось создать папку " + pathText(dir) + ": " + systemErrorText(ec.value());
    // The order must match kDumpFiles; the assertion below compares only the number of entries, so
    // a swap would put texts under the wrong names.
    const std::string contents[] = {
        gridDump(state.results), gridDump(state.secondGrid()), authorsDump(state.authors), linesDump(state.removed),
        linesDump(log),          linesDump(messages),
    };
    static_assert(std::size(contents) == std::size(kDumpFiles));
    for (std::size_t i = 0; i < std::size(kDumpFiles); ++i) {
        FileError error;
        // Stops at the first failure; files already written stay in the folder.
        if (!writeFileAtomically(dir / kDumpFiles[i], contents[i], &error))
            return error.message;
    }
    return std::string();
}

}  // namespace tabulon::cli
