#include "common/Convert.h"

#include <gtest/gtest.h>

#include <optional>

namespace tabulon {
namespace {

TEST(WholeNumber, AcceptsAndRefuses)
{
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
        if (got && c.value) {
            EXPECT_EQ(*got, *c.value) << '"' << c.text << '"';
        }
    }
}

TEST(DecimalComma, AcceptsAndRefuses)
{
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

TEST(ShortestForm, FifteenDigitsAndComma)
{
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

TEST(Trim, RemovesControlCharactersAndSpaces)
{
    EXPECT_EQ(trimText(" \t12791 \r\n"), "12791");
    EXPECT_EQ(trimText("   "), "");
    EXPECT_EQ(trimText("a b"), "a b");
}

}  // namespace
}  // namespace tabulon
