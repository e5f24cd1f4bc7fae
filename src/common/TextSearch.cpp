/*
 * Finds literal markers by testing two of a marker's bytes at many positions at once and comparing
 * whole only where both fit. A search narrows by length: blocks of 32 positions where the
 * processor has AVX2, then blocks of 16, then single positions when too little text is left for a
 * block. The block routines count on the bounds that find has checked first. The pointer to the
 * chosen routine is the only shared state; it is set by the first search that gets as far as the
 * blocks, and findNoting reads it to decide whether its one-pass form may run.
 */
#include "common/TextSearch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
// SSE2 is part of every x86-64 processor, so only the AVX2 routines need a check at run time.
#define TABULON_X86 1
#endif

namespace tabulon::text {

namespace {

// The positions left after the last whole block, one by one.
std::size_t findTail(const char* s, std::size_t n, std::size_t i, std::string_view needle)
{
    const std::size_t k = needle.size();
    // Callers come here with fewer than 16 starting positions left. The needle must have at least
    // one byte, since needle[0] is read and k - 1 must not wrap.
    for (; i + k <= n; ++i)
        if (s[i] == needle[0] && sameBytes(s + i + 1, needle.data() + 1, k - 1))
            return i;
    return npos;
}

#ifdef TABULON_X86

// Tests the candidates of one block of 16 positions from `i`.
inline std::size_t blockSse2(const char* s, std::size_t i, const Needle& needle, __m128i ca, __m128i cb)
{
    // Each load is shifted by the tested byte's offset, so bit j of the mask speaks for a needle
    // starting at i + j. The offsets are at most k - 1, so the caller must see to it that i + k -
    // 1 + 16 <= n, or the load runs past the text.
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + needle.rare));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + needle.other));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(va, ca), _mm_cmpeq_epi8(vb, cb))));
    while (mask != 0) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
        if (sameBytes(s + i + bit, needle.text.data(), needle.size()))
            return i + bit;
        // Clears the lowest set bit. Going from low to high bits makes the first hit the earliest
        // one.
        mask &= mask - 1;
    }
    return npos;
}

// Whole blocks while they fit, then one last block that ends with the
// text: its positions before `i` were tested already and do not match.
std::size_t findSse2(const char* s, std::size_t n, std::size_t i, const Needle& needle)
{
    const std::size_t k = needle.size();
    // A full block needs 16 starting positions plus the k - 1 bytes after the last of them: 20
    // bytes for a needle of 5. i must not exceed n, or the subtraction wraps.
    if (n - i < k - 1 + 16)
        return findTail(s, n, i, needle.text);
    const __m128i ca = _mm_set1_epi8(needle.text[needle.rare]);
    const __m128i cb = _mm_set1_epi8(needle.text[needle.other]);
    for (; i + k - 1 + 16 <= n; i += 16)
        if (const std::size_t hit = blockSse2(s, i, needle, ca, cb); hit != npos)
            return hit;
    if (i + k > n)
        return npos;
    // With n = 40, k = 5 and a start at 0, the loop tests positions 0 to 31, and this block starts
    // at 40 - 4 - 16 = 20 and ends at 35, the last place the needle fits. The length check at the
    // top keeps this block from starting before the caller's first position.
    return blockSse2(s, n - (k - 1) - 16, needle, ca, cb);
}

// The attribute lets this one function use AVX2 while the rest of the file is built for the plain
// processor. It must be reached only after the run-time check has found AVX2.
__attribute__((target("avx2"))) inline std::size_t blockAvx2(const char* s, std::size_t i, const Needle& needle,
                                                             __m256i ca, __m256i cb)
{
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + needle.rare));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + needle.other));
    auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(va, ca), _mm256_cmpeq_epi8(vb, cb))));
    while (mask != 0) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
        if (sameBytes(s + i + bit, needle.text.data(), needle.size()))
            return i + bit;
        mask &= mask - 1;
    }
    return npos;
}

__attribute__((target("avx2"))) std::size_t findAvx2(const char* s, std::size_t n, std::size_t i, const Needle& needle)
{
    const std::size_t k = needle.size();
    // Text too short for 32 positions may still hold a block of 16, so the narrower search takes
    // over.
    if (n - i < k - 1 + 32)
        return findSse2(s, n, i, needle);
    const __m256i ca = _mm256_set1_epi8(needle.text[needle.rare]);
    const __m256i cb = _mm256_set1_epi8(needle.text[needle.other]);
    for (; i + k - 1 + 32 <= n; i += 32)
        if (const std::size_t hit = blockAvx2(s, i, needle, ca, cb); hit != npos)
            return hit;
    if (i + k > n)
        return npos;
    return blockAvx2(s, n - (k - 1) - 32, needle, ca, cb);
}

// The candidates of one needle in the block of 32 positions from `i`.
__attribute__((target("avx2"))) inline std::uint32_t candidatesAvx2(const char* s, std::size_t i, const Needle& needle)
{
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + needle.rare));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + needle.other));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(va, _mm256_set1_epi8(needle.text[needle.rare])),
                                              _mm256_cmpeq_epi8(vb, _mm256_set1_epi8(needle.text[needle.other])))));
}

// The first candidate of the mask that is the needle.
inline std::size_t firstMatch(const char* s, std::size_t i, std::uint32_t mask, const Needle& needle)
{
    for (; mask != 0; mask &= mask - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
        if (sameBytes(s + i + bit, needle.text.data(), needle.size()))
            return i + bit;
    }
    return npos;
}

// Returns true once the stop is found. On false, i has moved past the blocks already tested and
// out keeps the markers seen so far, so the caller goes on from there.
__attribute__((target("avx2"))) bool notingAvx2(std::string_view haystack, std::size_t& i, std::size_t stopFrom,
                                                const Needle& stop, const Needle* seek, Sighting& out)
{
    const char* s = haystack.data();
    const std::size_t n = haystack.size();
    // The longest of the three needles sets the bound, so the loads and whole comparisons of all
    // three stay inside the text.
    const std::size_t longest = std::max({stop.size(), seek[0].size(), seek[1].size()});
    for (; i + longest - 1 + 32 <= n; i += 32) {
        std::uint32_t stops = candidatesAvx2(s, i, stop);
        // Drops stops that start before stopFrom: when it lies 5 positions into the block, bits 0
        // to 4 are cleared. A distance of 32 or more is handled apart because shifting a 32-bit
        // value that far is undefined.
        if (stopFrom > i)
            stops = stopFrom - i >= 32 ? 0 : stops & (~std::uint32_t{0} << (stopFrom - i));
        // A marker already seen is not looked for again, which keeps its first occurrence.
        const std::uint32_t seek0 = out.seen[0] == npos ? candidatesAvx2(s, i, seek[0]) : 0;
        const std::uint32_t seek1 = out.seen[1] == npos ? candidatesAvx2(s, i, seek[1]) : 0;
        if ((stops | seek0 | seek1) == 0)
            continue;
        // The sought markers are settled before the stop, or one starting earlier in the same
        // block would be lost on return.
        if (seek0 != 0)
            out.seen[0] = firstMatch(s, i, seek0, seek[0]);
        if (seek1 != 0)
            out.seen[1] = firstMatch(s, i, seek1, seek[1]);
        if (stops != 0 && (out.stop = firstMatch(s, i, stops, stop)) != npos)
            return true;
    }
    return false;
}

using FindFn = std::size_t (*)(const char*, std::size_t, std::size_t, const Needle&);

FindFn pickFind()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? findAvx2 : findSse2;
}

// The first search picks the blocks' width and keeps it for the later ones,
// with no guard to pass on every call.
std::size_t pickAndFind(const char* s, std::size_t n, std::size_t i, const Needle& needle);
// Constant-initialized, so a search made during another file's static initialization already finds
// a valid pointer here.
std::atomic<FindFn> findBlocks{pickAndFind};

std::size_t pickAndFind(const char* s, std::size_t n, std::size_t i, const Needle& needle)
{
    const FindFn chosen = pickFind();
    // Relaxed order is enough: threads that race here store the same pointer, and no other data
    // depends on it.
    findBlocks.store(chosen, std::memory_order_relaxed);
    return chosen(s, n, i, needle);
}

#endif

}  // namespace

std::size_t find(std::string_view haystack, const Needle& needle, std::size_t from)
{
    const std::size_t n = haystack.size();
    const std::size_t k = needle.size();
    if (k == 0)
        return from <= n ? from : npos;
    // Testing from >= n first keeps n - from from wrapping, and the block routines rely on both
    // conditions.
    if (from >= n || n - from < k)
        return npos;
    if (k == 1) {
        const void* hit = std::memchr(haystack.data() + from, needle.text.front(), n - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data()) : npos;
    }
#ifdef TABULON_X86
    return findBlocks.load(std::memory_order_relaxed)(haystack.data(), n, from, needle);
#else
    return haystack.find(needle.text, from);
#endif
}

Sighting findNoting(std::string_view haystack, std::size_t from, std::size_t stopFrom, const Needle& stop,
                    const Needle& seek0, const Needle& seek1)
{
    Sighting out;
    std::size_t i = from;
    const Needle seek[2] = {seek0, seek1};
#ifdef TABULON_X86
    // Until some search has picked the routine, the pointer still holds pickAndFind and the plain
    // searches below do the work, with results that meet the same promise.
    if (findBlocks.load(std::memory_order_relaxed) == findAvx2 && from <= haystack.size() &&
        notingAvx2(haystack, i, stopFrom, stop, seek, out))
        return out;
#endif
    // What is left, one marker after the other; the sought ones only as far
    // as they can start before the stop.
    out.stop = find(haystack, stop, std::max(i, stopFrom));
    const std::size_t end = out.stop == npos ? haystack.size() : out.stop;
    // The text is cut so that a marker can start no later than end - 1: with the stop at 100 and a
    // marker of 4 bytes the cut falls at 103, and the last start is 99.
    for (int m = 0; m < 2; ++m)
        if (out.seen[m] == npos && i < end)
            out.seen[m] = find(haystack.substr(0, std::min(haystack.size(), end + seek[m].size() - 1)), seek[m], i);
    return out;
}

bool hasLineBreak(std::string_view haystack)
{
    // Fields and counted cuts are short: eight bytes at a time beats two
    // calls. A CR or LF byte becomes a zero byte of the word xor'd with
    // CRs or LFs, which the borrow test flags (exactly, as to whether any).
    if (haystack.size() <= 64) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        const char* s = haystack.data();
        std::size_t n = haystack.size();
        for (; n >= 8; n -= 8, s += 8) {
            std::uint64_t w;
            std::memcpy(&w, s, 8);
            // A matching byte becomes 0, and 0 - 1 borrows to 0xFF, whose high bit survives the
            // masks. An 'A' gives 0x41 ^ 0x0A = 0x4B, whose high bit does not.
            const std::uint64_t lf = w ^ (ones * '\n');
            const std::uint64_t cr = w ^ (ones * '\r');
            if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
                return true;
        }
        for (; n > 0; --n, ++s)
            if (*s == '\n' || *s == '\r')
                return true;
        return false;
    }
    // The second scan runs only when there is no LF.
    return std::memchr(haystack.data(), '\n', haystack.size()) != nullptr ||
           std::memchr(haystack.data(), '\r', haystack.size()) != nullptr;
}

}  // namespace tabulon::text
