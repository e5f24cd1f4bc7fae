#pragma once
// Writes a finished workbook as an .xlsx file.

#include "common/FileIo.h"
#include "export/Workbook.h"

#include <filesystem>

namespace tabulon {

// Writes beside the target and renames over it, so a failed save leaves an
// existing file as it was; the error then names the target.
bool saveXlsx(const book::Workbook& workbook, const std::filesystem::path& target, FileError* error = nullptr);

}  // namespace tabulon
