#include "reading/PageIndex.h"

#include "common/TextSearch.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define TABULON_X86 1
#endif

namespace tabulon {

namespace {

using markers::Anchor;
using markers::isRareByte;
using markers::Marker;
constexpr std::size_t npos = std::string_view::npos;

// The rare byte of each low nibble, where there is one, else a byte of
// another low nibble: a byte is rare exactly when it equals the entry of
// its own low nibble.
constexpr std::array<unsigned char, 16> byLowNibble()
{
    std::array<unsigned char, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        t[n] = static_cast<unsigned char>(n ^ 1);
    for (const unsigned char c : markers::kRareBytes)
        t[c & 15] = c;
    return t;
}
constexpr std::array<unsigned char, 16> kByLowNibble = byLowNibble();

constexpr bool tableAgrees()
{
    for (int c = 0; c < 256; ++c)
        if ((kByLowNibble[c & 15] == c) != isRareByte(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(tableAgrees(), "the rare bytes must differ in their low four bits");

// The words of [from, n) one byte at a time: the text's last partial word,
// and every word where there are no vector instructions.
void indexBytes(const unsigned char* s, std::size_t n, std::size_t from, std::uint64_t* rare)
{
    for (std::size_t w = from / 64; w * 64 < n; ++w) {
        std::uint64_t r = 0;
        const std::size_t end = std::min(n, w * 64 + 64);
        for (std::size_t i = w * 64; i < end; ++i)
            r |= std::uint64_t{kByLowNibble[s[i] & 15] == s[i]} << (i & 63);
        rare[w] = r;
    }
}

using IndexFn = void (*)(const unsigned char*, std::size_t, std::uint64_t*);

#ifdef TABULON_X86

// Sixteen bytes at a time with the instructions every x86-64 has: a
// comparison for each rare byte.
void indexSse2(const unsigned char* s, std::size_t n, std::uint64_t* rare)
{
    using markers::kRareBytes;
    const auto is = [](__m128i v, unsigned char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); };
    std::size_t w = 0;
    for (; w * 64 + 64 <= n; ++w) {
        std::uint64_t r = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w * 64 + 16 * k));
            __m128i x = is(v, kRareBytes[0]);
            for (std::size_t b = 1; b < sizeof kRareBytes; ++b)
                x = _mm_or_si128(x, is(v, kRareBytes[b]));
            r |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(x))} << (16 * k);
        }
        rare[w] = r;
    }
    indexBytes(s, n, w * 64, rare);
}

// Thirty-two bytes at a time: each byte is compared with the table entry of
// its low nibble, looked up for all of them at once.
__attribute__((target("avx2"))) inline std::uint64_t rareAvx2(const unsigned char* p, __m256i table)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i expected = _mm256_shuffle_epi8(table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, expected)));
}

__attribute__((target("avx2"))) void indexAvx2(const unsigned char* s, std::size_t n, std::uint64_t* rare)
{
    const __m256i table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kByLowNibble.data())));
    std::size_t w = 0;
    for (; w * 64 + 64 <= n; ++w)
        rare[w] = rareAvx2(s + w * 64, table) | rareAvx2(s + w * 64 + 32, table) << 32;
    indexBytes(s, n, w * 64, rare);
}

IndexFn pickIndex()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? indexAvx2 : indexSse2;
}

#else

void indexPortable(const unsigned char* s, std::size_t n, std::uint64_t* rare)
{
    indexBytes(s, n, 0, rare);
}

IndexFn pickIndex()
{
    return indexPortable;
}

#endif

// Calls `visit` with each position of a set bit of `map` in [begin, end),
// in order, until it returns true; returns that position, else npos.
template <typename Visit>
inline std::size_t forEachBit(const std::uint64_t* map, std::size_t begin, std::size_t end, Visit&& visit)
{
    if (begin >= end)
        return npos;
    std::size_t w = begin >> 6;
    const std::size_t lastWord = (end - 1) >> 6;
    std::uint64_t bits = map[w] & (~std::uint64_t{0} << (begin & 63));
    while (true) {
        while (bits == 0) {
            if (++w > lastWord)
                return npos;
            bits = map[w];
        }
        const std::size_t q = (w << 6) + static_cast<std::size_t>(__builtin_ctzll(bits));
        if (q >= end)
            return npos;
        if (visit(q))
            return q;
        bits &= bits - 1;
    }
}

}  // namespace

void PageIndex::build(std::string_view text)
{
    static const IndexFn index = pickIndex();
    text_ = text;
    // Every word is written, so the storage need not be cleared first.
    const std::size_t words = (text.size() + 63) / 64;
    if (words > capacity_) {
        rare_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
        capacity_ = words;
    }
    index(reinterpret_cast<const unsigned char*>(text.data()), text.size(), rare_.get());
}

std::size_t PageIndex::findBy(const std::uint64_t* map, std::size_t begin, std::size_t end, const Marker& marker) const
{
    const std::size_t k = marker.size();
    if (end < begin || end - begin < k)
        return npos;
    const char* s = text_.data();
    const std::size_t a = marker.anchor;
    const char c = marker.text[a];
    // The anchors of the starts in [begin, end - k].
    const std::size_t q = forEachBit(map, begin + a, end - k + a + 1, [&](std::size_t at) {
        return s[at] == c && text::sameBytes(s + at - a, marker.text.data(), k);
    });
    return q == npos ? npos : q - a;
}

std::size_t PageIndex::find(std::string_view part, const Marker& marker, std::size_t from) const
{
    if (from >= part.size() || part.size() - from < marker.size())
        return npos;
    if (marker.by == Anchor::None || !covers(part))
        return text::find(part, marker, from);
    const auto base = static_cast<std::size_t>(part.data() - text_.data());
    const std::size_t hit = findBy(rare_.get(), base + from, base + part.size(), marker);
    return hit == npos ? npos : hit - base;
}

text::Sighting PageIndex::findNoting(std::string_view part, std::size_t from, std::size_t stopFrom, const Marker& stop,
                                     const Marker& seek0, const Marker& seek1) const
{
    text::Sighting out;
    if (!covers(part) || stop.by != Anchor::Rare || seek0.by != Anchor::Rare || seek1.by != Anchor::Rare ||
        from > stopFrom) {
        // One marker after the other, the sought ones only as far as they
        // can start before the stop.
        out.stop = find(part, stop, stopFrom);
        const std::size_t end = out.stop == npos ? part.size() : out.stop;
        const Marker* seek[2] = {&seek0, &seek1};
        for (int m = 0; m < 2; ++m)
            if (from < end)
                out.seen[m] = find(part.substr(0, std::min(part.size(), end + seek[m]->size() - 1)), *seek[m], from);
        return out;
    }
    // One walk over the rare bytes: each is tried as the anchor of those of
    // the three it can be the anchor of.
    const auto base = static_cast<std::size_t>(part.data() - text_.data());
    const std::size_t end = base + part.size();
    const char* s = text_.data();
    const char stopByte = stop.text[stop.anchor];
    const char seekByte[2] = {seek0.text[seek0.anchor], seek1.text[seek1.anchor]};
    const auto at = [&](const Marker& m, std::size_t q, std::size_t first) {
        const std::size_t a = m.anchor;
        return q >= first + a && q - a + m.size() <= end && text::sameBytes(s + q - a, m.text.data(), m.size());
    };
    const std::size_t b0 = base + from, bStop = base + stopFrom;
    forEachBit(rare_.get(), b0, end, [&](std::size_t q) {
        const char c = s[q];
        if (c == stopByte && at(stop, q, bStop)) {
            out.stop = q - stop.anchor - base;
            return true;
        }
        if (c == seekByte[0] && out.seen[0] == npos && at(seek0, q, b0))
            out.seen[0] = q - seek0.anchor - base;
        if (c == seekByte[1] && out.seen[1] == npos && at(seek1, q, b0))
            out.seen[1] = q - seek1.anchor - base;
        return false;
    });
    return out;
}

bool PageIndex::hasLineBreak(std::string_view part) const
{
    if (!covers(part))
        return text::hasLineBreak(part);
    const auto begin = static_cast<std::size_t>(part.data() - text_.data());
    const char* s = text_.data();
    return forEachBit(rare_.get(), begin, begin + part.size(),
                      [&](std::size_t q) { return s[q] == '\n' || s[q] == '\r'; }) != npos;
}

std::size_t PageIndex::nextLineBreak(std::size_t from) const
{
    const char* s = text_.data();
    return forEachBit(rare_.get(), from, text_.size(), [&](std::size_t q) { return s[q] == '\n' || s[q] == '\r'; });
}

}  // namespace tabulon
