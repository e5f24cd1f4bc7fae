#pragma once
// Writes a finished workbook as an .xlsx file.

#include "common/FileIo.h"
#include "export/Workbook.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct lxw_format;

namespace tabulon {

// Sets a library format to a model style; the writer and the benchmarks'
// floor share it.
void configureFormat(lxw_format* format, const book::Style& style);

// What one cell of the file holds at most, counted as the spreadsheet
// counts: UTF-16 code units.
inline constexpr std::size_t kMaxCellTextUnits = 32767;
inline constexpr std::size_t kMaxFormulaUnits = 8192;

// A text as the file can carry it. A character the file's XML cannot hold
// becomes U+FFFD: NUL, U+FFFE, U+FFFF and malformed UTF-8 always; the other
// control characters below U+0020 (tab, line feed and carriage return
// aside) only when `controlsEscaped` is false: the library writes a cell
// text's controls as _xHHHH_, which the readers turn back into the
// character, but writes formulas and their results as they are.
std::string fileSafeText(std::string_view text, bool controlsEscaped);

// Cuts `text` (well-formed UTF-8) to at most `units` UTF-16 code units,
// never between the two halves of a character outside the BMP. True when
// something was cut.
bool cutToUnits(std::string& text, std::size_t units);

// Writes beside the target and renames over it, so a failed save leaves an
// existing file as it was; the error then names the target. A text too long
// for its cell is cut and a formula too long for the file is written as the
// text it shows; each such cell adds a line to `notes`.
bool saveXlsx(const book::Workbook& workbook, const std::filesystem::path& target, FileError* error = nullptr,
              std::vector<std::string>* notes = nullptr);

}  // namespace tabulon
