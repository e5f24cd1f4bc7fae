#pragma once
// The Windows Cyrillic code page, for the files that other programs of the
// organiser's expect in it (the Pentathlon table) and for settings files
// written by older tools.

#include <string>
#include <string_view>

namespace tabulon::cp1251 {

// Windows-1251 bytes to UTF-8.
std::string decode(std::string_view bytes);

// UTF-8 to Windows-1251 in place (the Windows-1251 text is never longer than
// its UTF-8); a character without a Windows-1251 form becomes "?".
void encodeInPlace(std::string& text);

}  // namespace tabulon::cp1251
