#pragma once
// UTF-8 helpers. Texts inside the program are UTF-8; wherever a rule counts
// positions it counts characters (code points), never bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::utf8 {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValid(std::string_view bytes);

// What a well-formed sequence that starts with a byte of 0x80 or more goes
// on with: `following` continuation bytes, the first of them within
// [low, high] (which rules out overlong forms, surrogates and anything above
// U+10FFFF). `following` is 0 for a byte no sequence starts with.
struct LeadByte {
    std::size_t following = 0;
    unsigned char low = 0x80, high = 0xBF;
};
LeadByte leadByte(unsigned char c);

// Number of code points in valid UTF-8 text.
std::size_t length(std::string_view text);

// Byte offset reached after stepping over `count` code points from `from`;
// stops at the end of the text.
std::size_t advance(std::string_view text, std::size_t from, std::size_t count);

// Byte offset of the start of the code point that ends right before `pos`.
std::size_t previousStart(std::string_view text, std::size_t pos);

// The first `count` code points.
std::string_view leftChars(std::string_view text, std::size_t count);

// A value as messages echo it: at most `maxChars` code points, "…" after
// a value that was cut.
inline constexpr std::size_t kMaxEchoedChars = 200;
std::string echoed(std::string_view text, std::size_t maxChars = kMaxEchoedChars);

void appendCodePoint(std::string& out, char32_t cp);

}  // namespace tabulon::utf8
