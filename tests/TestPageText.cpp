/*
 * Checks how saved bytes become page text: each line-break form turns into CR LF, an unclosed last
 * line gets one too, and text that is not UTF-8 is refused whole.
 */
#include "reading/PageText.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(PageText, LineBreaksBecomeCrLf)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\r\nb", "a\r\n\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR: two breaks
        {"\n", "\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {std::string("x\0y", 3), std::string("x\0y\r\n", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseLineBreaks(c.in), c.out) << ::testing::PrintToString(c.in);
}

// 0xCF opens a two-byte sequence and 0xF0 cannot continue it. The sound tags around it are dropped
// as well.
TEST(PageText, MalformedUtf8ReadsAsEmpty)
{
    EXPECT_EQ(pageTextFromBytes("<div>\xCF\xF0\xE8</div>"), "");
    EXPECT_EQ(pageTextFromBytes("<div>Гонщик</div>\n"), "<div>Гонщик</div>\r\n");
}

TEST(PageText, ByteOrderMarkStaysAsACharacter)
{
    EXPECT_EQ(pageTextFromBytes("\xEF\xBB\xBF<html>\n"), "\xEF\xBB\xBF<html>\r\n");
}

}  // namespace
}  // namespace tabulon
