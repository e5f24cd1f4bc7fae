#include "common/TextSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

// The block-wise search must find what the plain one finds, from every start,
// wherever the marker falls against the blocks and the text's end.
TEST(TextSearch, FindsWhatThePlainSearchFinds)
{
    std::string haystack;
    for (int i = 0; i < 7; ++i)
        haystack += "<div class=\"player lane\">gif\"></div></div>Гость" + std::string(static_cast<std::size_t>(i * 5), 'x');
    haystack += "gif\"></div>";  // a marker cut short by the end
    const std::string needles[] = {"gif\"></div></div>", "g", "\"", "Гость", "xx", "</div></div>Гость" + std::string(3, 'x'),
                                   "gif\"></div>", "absent!", "", haystack, haystack + "x"};
    for (const std::string& needle : needles)
        for (std::size_t from = 0; from <= haystack.size() + 1; ++from)
            ASSERT_EQ(text::find(haystack, needle, from), std::string_view(haystack).find(needle, from))
                << "needle \"" << needle << "\" from " << from;
}

TEST(TextSearch, LineBreaks)
{
    EXPECT_FALSE(text::hasLineBreak(""));
    EXPECT_FALSE(text::hasLineBreak("no break"));
    EXPECT_TRUE(text::hasLineBreak("a\rb"));
    EXPECT_TRUE(text::hasLineBreak("a\nb"));
}

}  // namespace
}  // namespace tabulon
