#pragma once
// The page buffer's rules: a page is read as bytes, its lines are split at
// CR LF, CR or LF and joined again, each followed by CR LF. The parser's
// positional cuts rely on exactly this form.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// Every line break becomes CR LF and a text that does not end with a line
// break gets one; an empty text stays empty.
std::string normaliseLineBreaks(std::string_view text);

// The page text of a file's bytes: normalised, or empty when the bytes are
// not well-formed UTF-8. A byte-order mark stays as a character.
std::string pageTextFromBytes(std::string_view bytes);
// The same, keeping the buffer when the bytes are already in that form; but
// nothing when they are not UTF-8, so that such a page can be told from an
// empty one.
std::optional<std::string> takePageText(std::string&& bytes);

// True when every line break is CR LF and the text ends with one (or is empty).
bool isNormalised(std::string_view text);

}  // namespace tabulon
