#pragma once
// Reads a packed workbook back before it may replace anything: the writing
// library does not check its own scratch writes, so a full disk or a file
// size limit leaves parts cut short or empty inside a package that looks
// sound from outside.

#include <string>
#include <string_view>

namespace tabulon {

// Empty when the package is whole: a zip archive whose every part inflates
// to exactly its recorded length and checksum, and whose every XML part
// (.xml, .rels, .vml) ends with the closing tag of its root element.
// Otherwise why not, in the user's words, naming the part.
std::string checkPackage(std::string_view bytes);

}  // namespace tabulon
