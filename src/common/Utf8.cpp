/*
 * Checks, counts, cuts and builds UTF-8 text byte by byte, without decoding it to code points.
 * isValid is the strict part, taking from leadByte how many bytes must follow and what range the
 * second may have. The counting and stepping functions only tell continuation bytes from others,
 * so they accept malformed text too, but their counts match characters only where the text is
 * valid.
 */
#include "common/Utf8.h"

#include <cstdint>
#include <cstring>

namespace tabulon::utf8 {

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}  // namespace

LeadByte leadByte(unsigned char c)
{
    // Bytes that match no branch keep the default result. Among them are 0xC0 and 0xC1, which
    // could only begin overlong forms, and 0xF5 and up, which would pass U+10FFFF. The low and
    // high limits concern the second byte alone: ED A0 80 would be the surrogate U+D800, so after
    // 0xED that byte stops at 0x9F.
    LeadByte lead;
    if (c >= 0xC2 && c <= 0xDF) {
        lead.following = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        lead.following = 2;
        if (c == 0xE0)
            lead.low = 0xA0;  // overlong
        else if (c == 0xED)
            lead.high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        lead.following = 3;
        if (c == 0xF0)
            lead.low = 0x90;  // overlong
        else if (c == 0xF4)
            lead.high = 0x8F;  // above U+10FFFF
    }
    return lead;
}

bool isValid(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Plain ASCII runs are the bulk of a page: check eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A set high bit in any of the eight bytes means non-ASCII; the code below then steps
            // singly up to that byte.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        const LeadByte lead = leadByte(c);
        const std::size_t need = lead.following;
        if (need == 0)
            return false;
        // The lead byte counts among those left, so a sequence cut off by the end fails here
        // before its missing bytes are read.
        if (static_cast<std::size_t>(end - p) <= need)
            return false;
        if (p[1] < lead.low || p[1] > lead.high)
            return false;
        for (std::size_t i = 2; i <= need; ++i)
            if (!isContinuation(p[i]))
                return false;
        p += need + 1;
    }
    return true;
}

std::size_t length(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        if (!isContinuation(c))
            ++n;
    return n;
}

std::size_t advance(std::string_view text, std::size_t from, std::size_t count)
{
    // A start inside a character counts the rest of that character as one step. The result stops
    // at the text's end when count asks for more.
    std::size_t pos = from;
    while (count > 0 && pos < text.size()) {
        ++pos;
        while (pos < text.size() && isContinuation(static_cast<unsigned char>(text[pos])))
            ++pos;
        --count;
    }
    return pos;
}

std::size_t previousStart(std::string_view text, std::size_t pos)
{
    if (pos == 0)
        return 0;
    // pos may be the text's size, which gives the start of the last character: in "aй", 3 bytes
    // long, 3 leads to 1.
    --pos;
    while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos])))
        --pos;
    return pos;
}

std::string_view leftChars(std::string_view text, std::size_t count)
{
    return text.substr(0, advance(text, 0, count));
}

std::string echoed(std::string_view text, std::size_t maxChars)
{
    const std::string_view kept = leftChars(text, maxChars);
    // The ellipsis comes on top of maxChars and is added only when something was cut.
    return kept.size() == text.size() ? std::string(text) : std::string(kept) + "…";
}

void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+0439 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x39 = 0xB9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace tabulon::utf8
