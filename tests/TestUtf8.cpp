#include "common/Cp1251.h"
#include "common/Utf8.h"

#include "support/TextCodes.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Utf8, Validity)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii text that is longer than eight bytes", true},
        {"Гонщик", true},
        {"\xEF\xBB\xBF<html>", true},
        {"Zo\xC3\xAB", true},
        {"\xF0\x9F\x8F\x81", true},   // a four-byte character
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xD0", false},              // cut short
        {"abc\xD0", false},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // Windows-1251 text
        {"\x80", false},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::isValid(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, CountsCharactersNotBytes)
{
    const std::string text = "Ёж1";
    EXPECT_EQ(utf8::length(text), 3u);
    EXPECT_EQ(utf8::advance(text, 0, 1), 2u);
    EXPECT_EQ(utf8::advance(text, 0, 10), text.size());
    EXPECT_EQ(utf8::leftChars(text, 2), "Ёж");
    EXPECT_EQ(utf8::previousStart(text, 4), 2u);
    EXPECT_EQ(testing::fromU32(testing::toU32("Zoë Гость 🏁")), "Zoë Гость 🏁");
}

TEST(Cp1251, BothDirections)
{
    EXPECT_EQ(testing::cp1251Encoded("Привет, Ёж!"), "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6!");
    EXPECT_EQ(cp1251::decode("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6!"), "Привет, Ёж!");
    // No Windows-1251 form: one "?" per character.
    EXPECT_EQ(testing::cp1251Encoded("Zoë 🏁 €"), "Zo? ? \x88");
    EXPECT_EQ(testing::cp1251Encoded("№"), "\xB9");
}

// The text is taken eight bytes at a time where they are ASCII: every
// character must come out the same wherever it falls against those words,
// including letters of the Cyrillic block without a Windows-1251 form (ѐ)
// and characters outside it.
TEST(Cp1251, SameAtEveryPlaceAgainstTheWords)
{
    const std::string chars[] = {"Я", "ё", "ѐ", "№", "€", "🏁", "é", "Ґ"};
    for (const std::string& c : chars) {
        const std::string one = testing::cp1251Encoded(c);
        for (std::size_t before = 0; before <= 17; ++before)
            for (std::size_t after = 0; after <= 9; after += 3) {
                const std::string text = std::string(before, 'a') + c + std::string(after, '7') + c + ";";
                ASSERT_EQ(testing::cp1251Encoded(text),
                          std::string(before, 'a') + one + std::string(after, '7') + one + ";")
                    << c << " after " << before;
            }
    }
}

}  // namespace
}  // namespace tabulon
