#include "common/TextSearch.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define TABULON_X86 1
#endif

namespace tabulon::text {

namespace {

// Past the last block: the remaining positions one by one.
std::size_t findTail(const char* s, std::size_t n, std::size_t i, std::string_view needle)
{
    const std::size_t k = needle.size();
    for (; i + k <= n; ++i)
        if (s[i] == needle[0] && std::memcmp(s + i + 1, needle.data() + 1, k - 1) == 0)
            return i;
    return npos;
}

#ifdef TABULON_X86

std::size_t findSse2(const char* s, std::size_t n, std::size_t i, std::string_view needle)
{
    const std::size_t k = needle.size();
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; i + k - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(s + i + bit + 1, needle.data() + 1, k - 2) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
    return findTail(s, n, i, needle);
}

__attribute__((target("avx2"))) std::size_t findAvx2(const char* s, std::size_t n, std::size_t i,
                                                     std::string_view needle)
{
    const std::size_t k = needle.size();
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    for (; i + k - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + k - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(s + i + bit + 1, needle.data() + 1, k - 2) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
    return findSse2(s, n, i, needle);
}

using FindFn = std::size_t (*)(const char*, std::size_t, std::size_t, std::string_view);

FindFn pickFind()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? findAvx2 : findSse2;
}

#endif

}  // namespace

std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from)
{
    const std::size_t n = haystack.size();
    const std::size_t k = needle.size();
    if (k == 0)
        return from <= n ? from : npos;
    if (from >= n || n - from < k)
        return npos;
    if (k == 1) {
        const void* hit = std::memchr(haystack.data() + from, needle.front(), n - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data()) : npos;
    }
#ifdef TABULON_X86
    static const FindFn impl = pickFind();
    return impl(haystack.data(), n, from, needle);
#else
    return haystack.find(needle, from);
#endif
}

bool hasLineBreak(std::string_view haystack)
{
    if (haystack.empty())
        return false;
    return std::memchr(haystack.data(), '\n', haystack.size()) != nullptr ||
           std::memchr(haystack.data(), '\r', haystack.size()) != nullptr;
}

}  // namespace tabulon::text
