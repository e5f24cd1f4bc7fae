#include "cli/Dump.h"

#include "common/FileIo.h"

namespace tabulon::cli {

namespace fs = std::filesystem;

std::string escapeCell(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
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
    const std::pair<const char*, std::string> files[] = {
        {"grid1.tsv", gridDump(state.grid1)},       {"grid2.tsv", gridDump(state.grid2)},
        {"authors.tsv", authorsDump(state.authors)}, {"removed.txt", linesDump(state.removed)},
        {"log.txt", linesDump(log)},                 {"messages.txt", linesDump(messages)},
    };
    for (const auto& [name, bytes] : files) {
        FileError error;
        if (!writeFileAtomically(dir / name, bytes, &error))
            return error.message;
    }
    return std::string();
}

}  // namespace tabulon::cli
