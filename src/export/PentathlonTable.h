#pragma once
// The Pentathlon table file: one line per grid row, cells joined by ";",
// Windows-1251 text with CR LF line ends.

#include "common/FileIo.h"
#include "grid/Grid.h"

#include <filesystem>
#include <string>

namespace tabulon {

// The file's bytes for a grid.
std::string pentathlonTableBytes(const Grid& grid);

// Writes the table beside the target and renames it over the target; a
// failed write leaves an existing file as it was.
bool savePentathlonTable(const Grid& grid, const std::filesystem::path& target, FileError* error);

}  // namespace tabulon
