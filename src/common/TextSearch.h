#pragma once
// Finding literal markers in page text. Nearly every byte of a race page
// passes through these searches, so they test 16 or 32 positions at a time
// where the processor allows: a candidate must have two chosen bytes of the
// marker at their places, and only candidates are compared whole. The two
// are the marker's bytes least likely to turn up in a page, so that in
// markup, where "<" and ">" stand everywhere, candidates stay rare.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tabulon::text {

inline constexpr std::size_t npos = std::string_view::npos;

namespace detail {
template <typename Word>
inline bool sameWord(const char* a, const char* b)
{
    Word x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}
}  // namespace detail

// Whether the n bytes at `a` and `b` are the same: a candidate compared
// whole. Markers are short, so a word at a time, the last word ending with
// the marker (it may overlap the one before).
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (!detail::sameWord<std::uint64_t>(a + i, b + i))
                return false;
        return detail::sameWord<std::uint64_t>(a + n - 8, b + n - 8);
    }
    if (n >= 4)
        return detail::sameWord<std::uint32_t>(a, b) && detail::sameWord<std::uint32_t>(a + n - 4, b + n - 4);
    for (; n > 0; --n, ++a, ++b)
        if (*a != *b)
            return false;
    return true;
}

// How often a byte turns up in a race page, roughly: markup punctuation and
// the lead bytes of Cyrillic letters most, rare punctuation and capitals
// least.
constexpr int commonness(unsigned char c)
{
    if (c == ' ' || c == '<' || c == '>' || c == '"' || c == '/' || c == '=')
        return 10;
    if (c == 0xD0 || c == 0xD1)
        return 9;
    if (c >= 'a' && c <= 'z')
        return std::string_view("etaoinshrdlcu").find(static_cast<char>(c)) != std::string_view::npos ? 8 : 6;
    if (c == '\r' || c == '\n' || c == '\t')
        return 7;
    if (c >= 0x80 || (c >= '0' && c <= '9'))
        return 5;
    if (c >= 'A' && c <= 'Z')
        return 3;
    return 2;
}

// A marker with the offsets of the two bytes a search tests first.
struct Needle {
    std::string_view text;
    std::size_t rare = 0;
    std::size_t other = 0;

    constexpr Needle(std::string_view t) : text(t)
    {
        if (t.size() < 2)
            return;
        for (std::size_t i = 1; i < t.size(); ++i)
            if (commonness(static_cast<unsigned char>(t[i])) < commonness(static_cast<unsigned char>(t[rare])))
                rare = i;
        other = rare == 0 ? 1 : 0;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (i != rare &&
                commonness(static_cast<unsigned char>(t[i])) < commonness(static_cast<unsigned char>(t[other])))
                other = i;
    }
    constexpr Needle(const char* t) : Needle(std::string_view(t)) {}

    constexpr std::size_t size() const { return text.size(); }
    constexpr operator std::string_view() const { return text; }
};

// The first occurrence of `needle` in `haystack` at or after `from`, as
// std::string_view::find gives it; npos when there is none.
std::size_t find(std::string_view haystack, const Needle& needle, std::size_t from = 0);

// One pass for the first occurrence of `stop` at or after `stopFrom`, noting
// on the way the first occurrence of each of `seek` at or after `from`
// (from <= stopFrom). A sought marker is always found when it starts before
// the stop; one that starts later may be reported or not.
struct Sighting {
    std::size_t stop = npos;
    std::size_t seen[2] = {npos, npos};
};
Sighting findNoting(std::string_view haystack, std::size_t from, std::size_t stopFrom, const Needle& stop,
                    const Needle& seek0, const Needle& seek1);

// True when `haystack` holds a CR or an LF.
bool hasLineBreak(std::string_view haystack);

}  // namespace tabulon::text
