#pragma once
// Text in the forms the checks compare it in: code points one by one, and
// Windows-1251 bytes made from a UTF-8 text (the program only ever writes
// that form in place, into its table file).

#include "common/Cp1251.h"
#include "common/Utf8.h"

#include <string>
#include <string_view>

namespace tabulon::testing {

// The code points of a well-formed UTF-8 text.
inline std::u32string toU32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t cp = c < 0x80 ? c : c >= 0xF0 ? c & 0x07 : c >= 0xE0 ? c & 0x0F : c & 0x1F;
        ++i;
        for (std::size_t k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

inline std::string fromU32(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t cp : text)
        utf8::appendCodePoint(out, cp);
    return out;
}

// A UTF-8 text as Windows-1251 bytes, "?" for what that code page lacks.
inline std::string cp1251Encoded(std::string_view utf8Text)
{
    std::string out(utf8Text);
    cp1251::encodeInPlace(out);
    return out;
}

}  // namespace tabulon::testing
