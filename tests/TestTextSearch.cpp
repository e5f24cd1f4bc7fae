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
        haystack +=
            "<div class=\"player lane\">gif\"></div></div>Гость" + std::string(static_cast<std::size_t>(i * 5), 'x');
    haystack += "gif\"></div>";  // a marker cut short by the end
    const std::string needles[] = {
        "gif\"></div></div>", "g",       "\"", "Гость",  "xx",          "</div></div>Гость" + std::string(3, 'x'),
        "gif\"></div>",       "absent!", "",   haystack, haystack + "x"};
    for (const std::string& needle : needles)
        for (std::size_t from = 0; from <= haystack.size() + 1; ++from)
            ASSERT_EQ(text::find(haystack, text::Needle(needle), from), std::string_view(haystack).find(needle, from))
                << "needle \"" << needle << "\" from " << from;
}

// The one-pass search notes what the plain searches find before its stop.
TEST(TextSearch, NotingOnTheWayToTheStop)
{
    std::string haystack;
    for (int i = 0; i < 9; ++i)
        haystack += std::string(static_cast<std::size_t>(i * 7), '.') + (i % 3 == 0 ? "Гость" : "") + "!== x" +
                    (i % 4 == 1 ? "gif\"></div></div>" : "") + "<div class=\"player ";
    const text::Needle stop("gif\"></div></div>"), guest("Гость"), record("!== x");
    const std::string_view h(haystack);
    for (std::size_t from = 0; from <= haystack.size(); ++from) {
        const text::Sighting s = text::findNoting(h, from, from + 1, stop, guest, record);
        const std::size_t plainStop = h.find(stop.text, from + 1);
        ASSERT_EQ(s.stop, plainStop) << from;
        const std::size_t plain[2] = {h.find(guest.text, from), h.find(record.text, from)};
        for (int m = 0; m < 2; ++m) {
            if (plain[m] != std::string_view::npos && plain[m] < plainStop)
                ASSERT_EQ(s.seen[m], plain[m]) << from;
            else
                ASSERT_TRUE(s.seen[m] == std::string_view::npos || s.seen[m] >= plainStop) << from;
        }
    }
}

TEST(TextSearch, LineBreaks)
{
    EXPECT_FALSE(text::hasLineBreak(""));
    EXPECT_FALSE(text::hasLineBreak("no break"));
    EXPECT_TRUE(text::hasLineBreak("a\rb"));
    EXPECT_TRUE(text::hasLineBreak("a\nb"));
}

// The word-at-a-time check of short texts: a break at every place against
// the words and the tail, and bytes a bit away from CR and LF (0x0B, 0x0C,
// 0x0E, 0x8A, 0x8D, and a zero byte) that are no break.
TEST(TextSearch, LineBreakAtEveryPlace)
{
    const std::string nearMisses("\x0b\x0c\x0e\x8a\x8d\x09\x00\x2a\x2d", 9);
    for (std::size_t size = 1; size <= 65; ++size) {
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = nearMisses[i % nearMisses.size()];
        ASSERT_FALSE(text::hasLineBreak(text)) << size;
        for (std::size_t at = 0; at < size; ++at)
            for (const char c : {'\r', '\n'}) {
                std::string withBreak = text;
                withBreak[at] = c;
                ASSERT_TRUE(text::hasLineBreak(withBreak)) << size << " at " << at;
            }
    }
}

}  // namespace
}  // namespace tabulon
