// Checks the number texts against plain models written here: the whole
// number by its digits counted after the leading zeros, the decimal-comma
// number by std::from_chars on the same number in C notation, and the
// shortest form by reading it back.

#include "common/Convert.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "fuzz_convert: %s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

int digitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Spaces, a sign, "$" or "0x" for hexadecimal, then only digits. A decimal
// number fits from -2^31 to 2^31 - 1; a hexadecimal one is any 32-bit
// pattern, its sign negating the pattern.
std::optional<std::int32_t> modelWholeNumber(std::string_view text)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int base = 10;
    if (text.substr(i, 1) == "$") {
        base = 16;
        i += 1;
    } else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    }
    std::string_view digits = text.substr(i);
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits)
        if (digitValue(c, base) < 0)
            return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.size() > (base == 16 ? 8u : 10u))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(c, base));
    if (base == 16) {
        const auto bits = static_cast<std::uint32_t>(negative ? 0x100000000ULL - value : value);
        return static_cast<std::int32_t>(bits);
    }
    if (value > (negative ? 2147483648ULL : 2147483647ULL))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

// What the decimal-comma model expects: refused, or a value; a value that
// underflows is only known to be zero or subnormal, with its sign.
struct DecimalExpectation {
    bool accepted = false;
    bool underflow = false;
    bool negative = false;
    double value = 0;
};

DecimalExpectation modelDecimalComma(std::string_view text)
{
    DecimalExpectation refused;
    const std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return refused;
    std::string_view t = text.substr(b, text.find_last_not_of(' ') - b + 1);

    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    const std::size_t intEnd = std::min(t.find_first_not_of("0123456789"), t.size());
    const std::string_view whole = t.substr(0, intEnd);
    t.remove_prefix(intEnd);
    std::string_view fraction;
    if (!t.empty() && t[0] == ',') {
        t.remove_prefix(1);
        const std::size_t end = std::min(t.find_first_not_of("0123456789"), t.size());
        fraction = t.substr(0, end);
        t.remove_prefix(end);
    }
    if (whole.empty() && fraction.empty())
        return refused;
    std::string_view exponentSign;
    std::string_view exponent;
    if (!t.empty() && (t[0] == 'e' || t[0] == 'E')) {
        t.remove_prefix(1);
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            exponentSign = t.substr(0, 1);
            t.remove_prefix(1);
        }
        const std::size_t end = std::min(t.find_first_not_of("0123456789"), t.size());
        exponent = t.substr(0, end);
        t.remove_prefix(end);
        if (exponent.empty())
            return refused;
    }
    if (!t.empty())
        return refused;

    std::string c;
    if (negative)
        c += '-';
    c.append(whole.empty() ? "0" : whole);
    c += '.';
    c.append(fraction);
    if (!exponent.empty()) {
        c += 'e';
        c.append(exponentSign == "-" ? "-" : "");
        c.append(exponent);
    }
    DecimalExpectation out;
    out.accepted = true;
    out.negative = negative;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), out.value);
    if (end != c.data() + c.size())
        fail("the model's C notation did not read whole", c);
    if (ec == std::errc::result_out_of_range) {
        // The power of ten of the first significant digit tells overflow
        // (refused) from underflow (taken, as zero or a subnormal).
        const std::string digits = std::string(whole) + std::string(fraction);
        const std::size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos)
            fail("zero out of range", c);
        long long power = 0;
        for (const char d : exponent)
            power = std::min(power * 10 + (d - '0'), 1000000000LL);
        if (exponentSign == "-")
            power = -power;
        power += static_cast<long long>(whole.size()) - static_cast<long long>(first) - 1;
        if (power > 0)
            return refused;
        out.underflow = true;
    } else if (ec != std::errc()) {
        fail("the model could not read its C notation", c);
    }
    return out;
}

void checkWholeNumber(std::string_view text)
{
    const auto got = tabulon::parseWholeNumber(text);
    const auto expected = modelWholeNumber(text);
    if (got != expected)
        fail(got ? (expected ? "whole number differs" : "whole number taken, model refuses")
                 : "whole number refused, model takes it",
             text);
}

void checkDecimalComma(std::string_view text)
{
    const auto got = tabulon::parseDecimalComma(text);
    const DecimalExpectation expected = modelDecimalComma(text);
    if (got.has_value() != expected.accepted)
        fail(got ? "decimal taken, model refuses" : "decimal refused, model takes it", text);
    if (!got)
        return;
    if (std::signbit(*got) != expected.negative)
        fail("decimal has the wrong sign", text);
    if (expected.underflow ? std::fabs(*got) >= DBL_MIN : *got != expected.value)
        fail("decimal differs", text);

    // The shortest form reads back as nearly the same number, and once read
    // back it no longer changes. Above the largest 15-digit number below the
    // double range, 15 digits round up out of it.
    const std::string form = tabulon::shortestForm(*got);
    if (form.find('.') != std::string::npos)
        fail("shortest form holds a point", form);
    if (std::fabs(*got) > 1.79769313486231e308)
        return;
    const auto again = tabulon::parseDecimalComma(form);
    if (!again)
        fail("shortest form does not read back", form);
    if (std::fabs(*again - *got) > std::fabs(*got) * 1e-14 + DBL_TRUE_MIN)
        fail("shortest form reads back as another number", form);
    if ((std::fabs(*again) >= DBL_MIN || *again == 0) && tabulon::shortestForm(*again) != form)
        fail("shortest form changes when read back", form);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkWholeNumber(text);
    checkDecimalComma(text);

    // Every 32-bit number written out in each accepted form reads back.
    if (size >= 4) {
        std::int32_t n;
        std::memcpy(&n, data, sizeof n);
        const auto bits = static_cast<std::uint32_t>(n);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", bits);
        const std::string forms[] = {std::to_string(n), " " + std::to_string(n), std::string("$") + hex,
                                     std::string("0x") + hex};
        for (const std::string& form : forms) {
            if (tabulon::parseWholeNumber(form) != n)
                fail("a whole number does not read back", form);
            checkWholeNumber(form);
        }
    }
    return 0;
}
