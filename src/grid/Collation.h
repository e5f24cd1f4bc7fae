#pragma once
// The case-insensitive text order of the row sort: the root collation at
// secondary strength, which puts space and punctuation before digits, digits
// before letters and Latin before Cyrillic, and ignores letter case.

#include <string_view>

namespace tabulon {

// Negative, zero or positive as a sorts before, with or after b.
int collate(std::string_view a, std::string_view b);

}  // namespace tabulon
