/*
 * Pins down how text from pages and fields becomes numbers and how numbers become text again. The
 * two parsers return an empty optional for text they refuse, so a refusal stays distinct from a
 * real zero. The decimal parser is also compared with strtod on thousands of generated figures.
 * The formatter writes a decimal comma, the same mark the decimal parser reads.
 */
#include "common/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tabulon {
namespace {

TEST(WholeNumber, AcceptsAndRefuses)
{
    // Leading spaces are accepted but a trailing one is refused. "$" and "0x" both introduce
    // hexadecimal, so "$1F" is 31, while leading zeros stay decimal and "0060" is 60. Values must
    // fit an int: 2147483647 passes and 2147483648 does not. The smallest int is written as a
    // subtraction because 2147483648 itself is no int literal.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"  12", 12},
        {"+7", 7},
        {"-7", -7},
        {"0060", 60},
        {"123456789", 123456789},
        {"1234567890", 1234567890},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X10", 16},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"12 ", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"0x", std::nullopt},
        {"-", std::nullopt},
        {"нет", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseWholeNumber(c.text);
        EXPECT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        // Both sides are tested before they are dereferenced, so a wrong refusal is reported above
        // as a failed expectation and the remaining cases still run.
        if (got && c.value) {
            EXPECT_EQ(*got, *c.value) << '"' << c.text << '"';
        }
    }
}

TEST(DecimalComma, AcceptsAndRefuses)
{
    // Spaces are accepted on both sides here, unlike for whole numbers, but not between digits. A
    // point is refused, and digits may be missing on one side of the comma but not on both.
    // Overflow is a refusal, while underflow gives zero.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"95,5", 95.5},
        {"095,5", 95.5},
        {" 3 ", 3.0},
        {"-0,25", -0.25},
        {"1,5e2", 150.0},
        {"5,", 5.0},
        {",5", 0.5},
        {"+1,5", 1.5},
        {"1e-400", 0.0},  // below the smallest double: zero, as strtod gives
        {"1e400", std::nullopt},
        {"95.5", std::nullopt},
        {"", std::nullopt},
        {",", std::nullopt},
        {"1e", std::nullopt},
        {"12 791", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseDecimalComma(c.text);
        EXPECT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got && c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << '"' << c.text << '"';
        }
    }
}

// Short figures, as the pages write them, read as the C library reads the
// same number with a decimal point: every digit count up to and past the
// shortcut's fifteen, signs, leading and trailing zeros.
TEST(DecimalComma, ReadsAsTheCLibraryDoes)
{
    std::vector<std::string> texts = {"0",     "-0",     "+0,0", "0,1",     "0,3",    "-0,7", "1,005",
                                      "9,995", "00,010", "123,", ",000001", "99,995", "4,35", "0,30000000000000004"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 rng(27);
    for (int i = 0; i < 5000; ++i) {
        const int length = 1 + static_cast<int>(rng() % 18);
        std::string text = rng() % 4 == 0 ? "-" : "";
        // The comma can fall anywhere from 0 to length. With length 3, a value of 0 gives a text
        // like ",427", 1 gives "4,27", and 3 is never reached by k, which leaves the whole number
        // "427".
        const int comma = static_cast<int>(rng() % static_cast<unsigned>(length + 1));
        for (int k = 0; k < length; ++k) {
            if (k == comma)
                text += ',';
            text += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::string c = text;
        std::replace(c.begin(), c.end(), ',', '.');
        // strtod takes its decimal mark from the current locale; the point is right for the "C"
        // locale that a program starts in.
        const double expected = std::strtod(c.c_str(), nullptr);
        const auto got = parseDecimalComma(text);
        ASSERT_TRUE(got.has_value()) << text;
        // Exact equality is meant here: EXPECT_DOUBLE_EQ would let a difference in the last bits
        // pass. The sign is compared separately because -0.0 equals 0.0.
        EXPECT_EQ(*got, expected) << text;
        EXPECT_EQ(std::signbit(*got), std::signbit(expected)) << text;
    }
}

TEST(ShortestForm, FifteenDigitsAndComma)
{
    // Fifteen significant digits hide the rounding left by arithmetic, so 612.0 / 100 * 70 prints
    // like 428.4. They also set where the exponent form begins: 123456789012345 has fifteen digits
    // and is written out, while 1e15 would need sixteen.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {95.5, "95,5"},
        {503, "503"},
        {0, "0"},
        {428.4, "428,4"},
        {612.0 / 100 * 70, "428,4"},
        {1.0 / 3, "0,333333333333333"},
        {-2.5, "-2,5"},
        // printf's exponent forms: at least two digits, sign always written.
        {1e21, "1e+21"},
        {1.5e-7, "1,5e-07"},
        {123456789012345678.0, "1,23456789012346e+17"},
        {1e15, "1e+15"},
        {123456789012345.0, "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestForm(c.value), c.text);
}

// Only the ends are trimmed; the space inside "a b" stays.
TEST(Trim, RemovesControlCharactersAndSpaces)
{
    EXPECT_EQ(trimText(" \t12791 \r\n"), "12791");
    EXPECT_EQ(trimText("   "), "");
    EXPECT_EQ(trimText("a b"), "a b");
}

}  // namespace
}  // namespace tabulon
