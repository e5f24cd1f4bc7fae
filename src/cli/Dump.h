#pragma once
// The --dump files: the grids and lists as a run leaves them.

#include "run/RunState.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::cli {

// "\" -> "\\", TAB -> "\t", LF -> "\n", CR -> "\r".
std::string escapeCell(const std::string& text);

std::string gridDump(const Grid& grid);
std::string authorsDump(const AuthorTable& authors);
std::string linesDump(const std::vector<std::string>& lines);

// The files of a dump, in the order writeDump writes them.
inline constexpr const char* kDumpFiles[] = {"grid1.tsv",   "grid2.tsv", "authors.tsv",
                                             "removed.txt", "log.txt",   "messages.txt"};

// Writes the files of kDumpFiles into `dir` (created when missing). Returns
// an error text, or an empty one.
std::string writeDump(const std::filesystem::path& dir, const RunState& state, const std::vector<std::string>& log,
                      const std::vector<std::string>& messages);

}  // namespace tabulon::cli
