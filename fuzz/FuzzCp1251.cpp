// Checks the Windows-1251 conversions both ways on arbitrary bytes: taken
// as Windows-1251 text, decoding and encoding again gives the bytes back;
// taken as UTF-8 text, encoding gives one byte per character, the one that
// decodes to it or "?" when there is none.

#include "common/Cp1251.h"
#include "common/Utf8.h"

#include "support/TextCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

[[noreturn]] void fail(const char* what, std::size_t at)
{
    std::fprintf(stderr, "fuzz_cp1251: %s (at %zu)\n", what, at);
    std::abort();
}

// What decode makes of each byte on its own; the model the rest is
// checked against.
struct ByteTable {
    std::array<char32_t, 256> toUnicode{};
    std::map<char32_t, char> fromUnicode;

    ByteTable()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::u32string cps = tabulon::testing::toU32(tabulon::cp1251::decode(one));
            if (cps.size() != 1)
                fail("one byte did not decode to one character", static_cast<std::size_t>(b));
            toUnicode[static_cast<std::size_t>(b)] = cps[0];
            if (cps[0] != kReplacement)
                fromUnicode.emplace(cps[0], static_cast<char>(b));
        }
        // A few fixed points of the code page, so that a table read from the
        // wrong converter cannot pass as a consistent one.
        const struct {
            unsigned char byte;
            char32_t cp;
        } known[] = {{'A', U'A'}, {0xC0, U'А'}, {0xFF, U'я'}, {0xA8, U'Ё'}, {0xB8, U'ё'}, {0xB9, U'№'}};
        for (const auto& k : known)
            if (toUnicode[k.byte] != k.cp)
                fail("a byte decodes to the wrong character", k.byte);
    }

    // The byte that decodes to `cp`, or "?" when none does.
    char byteOf(char32_t cp) const
    {
        const auto it = fromUnicode.find(cp);
        return it == fromUnicode.end() ? '?' : it->second;
    }
};

const ByteTable& table()
{
    static const ByteTable t;
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    namespace cp1251 = tabulon::cp1251;
    const ByteTable& t = table();

    // As Windows-1251 text.
    const std::string text = cp1251::decode(bytes);
    if (!tabulon::utf8::isValid(text))
        fail("decoded text is not UTF-8", 0);
    const std::u32string cps = tabulon::testing::toU32(text);
    if (cps.size() != bytes.size())
        fail("decoded text does not have one character per byte", cps.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (cps[i] != t.toUnicode[static_cast<unsigned char>(bytes[i])])
            fail("a byte decodes differently inside a text", i);
    const std::string back = tabulon::testing::cp1251Encoded(text);
    if (back.size() != bytes.size())
        fail("encoding the decoded text changed its length", back.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool hasForm = t.toUnicode[static_cast<unsigned char>(bytes[i])] != kReplacement;
        if (back[i] != (hasForm ? bytes[i] : '?'))
            fail("decoding and encoding did not give the byte back", i);
    }

    // As UTF-8 text.
    if (tabulon::utf8::isValid(bytes)) {
        const std::u32string chars = tabulon::testing::toU32(bytes);
        const std::string encoded = tabulon::testing::cp1251Encoded(bytes);
        if (encoded.size() != chars.size())
            fail("encoding does not give one byte per character", encoded.size());
        for (std::size_t i = 0; i < chars.size(); ++i)
            if (encoded[i] != t.byteOf(chars[i]))
                fail("a character encodes to the wrong byte", i);
    } else {
        // Not UTF-8: the encoder's callers never hand it such text, but it
        // must stay within it and never grow it.
        if (tabulon::testing::cp1251Encoded(bytes).size() > bytes.size())
            fail("encoding text that is not UTF-8 made it longer", bytes.size());
    }
    return 0;
}
