#include "common/Cp1251.h"

#include "common/Utf8.h"

#include <array>
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace tabulon::cp1251 {

namespace {

constexpr char32_t kCyrillic = 0x400;

// Both directions are tabulated once from ICU's own converter with fallbacks
// off, so only the code page's round-trip mappings are used.
struct Tables {
    std::array<char32_t, 256> toUnicode{};
    std::unordered_map<char32_t, unsigned char> fromUnicode;
    // The Cyrillic block, which nearly every non-ASCII character of a table
    // is in, looked up directly; 0 where it has no byte.
    std::array<unsigned char, 256> fromCyrillic{};

    Tables()
    {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* conv = ucnv_open("windows-1251", &status);
        if (U_FAILURE(status))
            throw std::runtime_error("ICU has no windows-1251 converter");
        ucnv_setFallback(conv, false);
        for (int b = 0; b < 256; ++b) {
            const char in = static_cast<char>(b);
            UChar out[4];
            status = U_ZERO_ERROR;
            ucnv_reset(conv);
            const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
            char32_t cp = 0xFFFD;
            if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A)
                cp = out[0];
            if (b < 0x80)
                cp = static_cast<char32_t>(b);
            toUnicode[static_cast<std::size_t>(b)] = cp;
            if (cp != 0xFFFD)
                fromUnicode.emplace(cp, static_cast<unsigned char>(b));
            if (cp >= kCyrillic && cp < kCyrillic + 256)
                fromCyrillic[cp - kCyrillic] = static_cast<unsigned char>(b);
        }
        ucnv_close(conv);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

std::string decode(std::string_view bytes)
{
    const auto& t = tables();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes)
        utf8::appendCodePoint(out, t.toUnicode[b]);
    return out;
}

void encodeInPlace(std::string& text)
{
    const auto& t = tables();
    auto* p = reinterpret_cast<unsigned char*>(text.data());
    const auto* end = p + text.size();
    auto* out = p;
    while (p < end) {
        // ASCII eight bytes at a time: a table is mostly digits and
        // separators. The word is read before it is written, and the output
        // never runs ahead of the input, so the copy moves down in place.
        std::uint64_t w;
        if (end - p >= 8 && (std::memcpy(&w, p, 8), (w & 0x8080808080808080ull) == 0)) {
            std::memcpy(out, &w, 8);
            p += 8;
            out += 8;
            continue;
        }
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        // Cyrillic letters, nearly every other character of a table.
        if ((*p == 0xD0 || *p == 0xD1) && end - p >= 2) {
            const char32_t cp = (static_cast<char32_t>(*p & 0x1F) << 6) | (p[1] & 0x3F);
            if (t.fromCyrillic[cp - kCyrillic] != 0) {
                *out++ = t.fromCyrillic[cp - kCyrillic];
                p += 2;
                continue;
            }
        }
        char32_t cp;
        int n;
        if (*p >= 0xF0) {
            cp = *p & 0x07;
            n = 3;
        } else if (*p >= 0xE0) {
            cp = *p & 0x0F;
            n = 2;
        } else {
            cp = *p & 0x1F;
            n = 1;
        }
        ++p;
        for (int i = 0; i < n && p < end; ++i)
            cp = (cp << 6) | (*p++ & 0x3F);
        if (cp >= kCyrillic && cp < kCyrillic + 256 && t.fromCyrillic[cp - kCyrillic] != 0) {
            *out++ = t.fromCyrillic[cp - kCyrillic];
            continue;
        }
        const auto it = t.fromUnicode.find(cp);
        *out++ = it == t.fromUnicode.end() ? static_cast<unsigned char>('?') : it->second;
    }
    text.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(text.data())));
}

}  // namespace tabulon::cp1251
