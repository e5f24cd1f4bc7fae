#include "common/Convert.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tabulon {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number of at most fifteen digits, an optional sign, an optional comma
// and no exponent, as the figures of the pages are written: its digits as a
// whole number, divided by the power of ten of its decimals. Both are exact
// doubles, so the one rounding of the division gives the nearest double, as
// a conversion of the text gives. Nothing for any other text.
std::optional<double> plainDecimal(std::string_view t)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool comma = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            digits = digits * 10 + static_cast<unsigned>(t[i] - '0');
            ++count;
            decimals += comma ? 1 : 0;
        } else if (t[i] == ',' && !comma) {
            comma = true;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || count > 15)
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -value : value;
}

}  // namespace

std::optional<std::int32_t> parseWholeNumber(std::string_view text)
{
    // A few digits and nothing else, as nearly every figure of a page: the
    // same value as below, without the signs, spaces and hex it allows.
    if (!text.empty() && text.size() <= 9) {
        std::int32_t value = 0;
        bool digits = true;
        for (const char c : text) {
            if (!isDigit(c)) {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits)
            return value;
    }
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;

    std::uint64_t value = 0;
    if (hex) {
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
            if (value > 0xFFFFFFFFULL)
                return std::nullopt;
        }
        // Hexadecimal covers the 32 bits, as the number's bit pattern.
        auto bits = static_cast<std::uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > 2147483648ULL)
            return std::nullopt;
    }
    if (negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    if (value > 2147483647ULL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<double> parseDecimalComma(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    const std::string_view t = text.substr(b, e - b);
    if (const auto value = plainDecimal(t))
        return value;

    std::string c;  // the same number in C notation, for strtod
    c.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        c.push_back(t[i++]);
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        c.push_back(t[i++]);
        ++digits;
    }
    if (i < t.size() && t[i] == ',') {
        c.push_back('.');
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            c.push_back(t[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            c.push_back(t[i++]);
        std::size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) {
            c.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // from_chars rounds as strtod does, without the locale; it leaves out
    // the plus sign and the ranges strtod reports, which strtod handles.
    if (c.front() != '+') {
        double value = 0;
        const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
        if (ec == std::errc() && end == c.data() + c.size())
            return value;
    }
    errno = 0;
    const double value = std::strtod(c.c_str(), nullptr);
    if (errno == ERANGE && (value == HUGE_VAL || value == -HUGE_VAL))
        return std::nullopt;
    return value;
}

std::string shortestForm(double value)
{
    // The same text as printf's "%.15g" in the C locale, without its
    // format parsing and locale look-ups.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    std::string out(buf, end);
    for (char& ch : out)
        if (ch == '.')
            ch = ',';
    return out;
}

void appendNumber(std::string& out, long long value)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

std::string_view trimText(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

std::string commaToPoint(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        if (ch == ',')
            ch = '.';
    return out;
}

}  // namespace tabulon
