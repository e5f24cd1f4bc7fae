#pragma once
// Finding literal markers in page text. Nearly every byte of a race page
// passes through these searches, so they test 16 or 32 positions at a time
// where the processor allows: a candidate must have the marker's first and
// last byte at the right distance, and only candidates are compared whole.

#include <cstddef>
#include <string_view>

namespace tabulon::text {

inline constexpr std::size_t npos = std::string_view::npos;

// The first occurrence of `needle` in `haystack` at or after `from`, as
// std::string_view::find gives it; npos when there is none.
std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// True when `haystack` holds a CR or an LF.
bool hasLineBreak(std::string_view haystack);

}  // namespace tabulon::text
