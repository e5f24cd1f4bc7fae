// The page index must answer every search as a search of the bytes does:
// markers and line breaks are placed on both sides of the 64-byte words the
// index keeps, in the last partial word, and cut off by the end of a view,
// and every start of every view is asked.

#include "reading/PageIndex.h"

#include "common/TextSearch.h"
#include "reading/PageMarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulon {
namespace {

using namespace markers;

// A text of `size` bytes of markup without rare bytes, with `marker` written
// at each of `at` (later ones overwrite earlier ones where they overlap).
std::string textWith(std::size_t size, std::string_view marker, const std::vector<std::size_t>& at)
{
    std::string text;
    const std::string_view filler = "<div class=\"stats\"><span>12:34</span></div>";
    while (text.size() < size)
        text += filler;
    text.resize(size);
    for (const std::size_t p : at)
        if (p + marker.size() <= size)
            text.replace(p, marker.size(), marker);
    return text;
}

struct MarkerCase {
    const char* what;
    const Marker* marker;
};

const MarkerCase kMarkers[] = {
    {"entry opening (anchored on y)", &kPlayerOpen},       {"entry closing (anchored on g)", &kPlayerClose},
    {"guest (anchored inside a character)", &kGuest},      {"record mark (anchored on !)", &kRecordMark},
    {"rank (anchored on its last byte)", &kRang},          {"ID's end (anchored on ;)", &kIdEnd},
    {"figure opening (searched in the bytes)", &kBitmore},
};

// Positions around the words' edges, and the text's end.
std::vector<std::size_t> edges(std::size_t size, std::size_t markerSize)
{
    std::vector<std::size_t> at = {0, 1, 30, 62, 63, 64, 65, 100, 127, 128, 129};
    at.push_back(size - markerSize);
    at.push_back(size - markerSize - 1);
    return at;
}

TEST(PageIndex, FindsWhatASearchOfTheBytesFinds)
{
    for (const MarkerCase& c : kMarkers) {
        const Marker& m = *c.marker;
        for (const std::size_t size : {std::size_t{64}, std::size_t{150}, std::size_t{192}, std::size_t{211}}) {
            for (const std::size_t at : edges(size, m.size())) {
                const std::string text = textWith(size, m.text, {at});
                const PageIndex ix(text);
                const std::string_view all = text;
                // Views that end inside the marker must not find it.
                for (const std::size_t end : {size, at + m.size(), at + m.size() - 1, at + 1}) {
                    if (end > size)
                        continue;
                    for (std::size_t begin = 0; begin <= end; begin += 3) {
                        const std::string_view part = all.substr(begin, end - begin);
                        for (std::size_t from = 0; from <= part.size() + 1; from += 5)
                            ASSERT_EQ(ix.find(part, m, from), text::find(part, m, from))
                                << c.what << ", size " << size << ", at " << at << ", view " << begin << ".." << end
                                << ", from " << from;
                    }
                }
            }
        }
    }
}

TEST(PageIndex, AnchorBytesWithoutTheirMarkerAreSkipped)
{
    // Every rare byte, and markers broken one byte short, all over the text.
    std::string text = textWith(300, "", {});
    for (std::size_t i = 0; i + 40 < text.size(); i += 37)
        text.replace(i, 12, "g!;y\r\n\x93 gif\"><");
    text.replace(150, kPlayerClose.size() - 1, kPlayerClose.text.substr(0, kPlayerClose.size() - 1));
    text.replace(200, kPlayerClose.size(), kPlayerClose.text);
    const PageIndex ix(text);
    for (const MarkerCase& c : kMarkers)
        for (std::size_t from = 0; from <= text.size(); ++from)
            ASSERT_EQ(ix.find(text, *c.marker, from), text::find(text, *c.marker, from)) << c.what << " from " << from;
}

TEST(PageIndex, LineBreaksOfEveryView)
{
    const std::vector<std::size_t> places = {0, 63, 64, 65, 128, 190};
    for (const char* brk : {"\n", "\r", "\r\n"}) {
        const std::string text = textWith(193, brk, places);
        const PageIndex ix(text);
        const std::string_view all = text;
        for (std::size_t begin = 0; begin <= text.size(); ++begin)
            for (std::size_t end = begin; end <= text.size(); ++end) {
                const std::string_view part = all.substr(begin, end - begin);
                ASSERT_EQ(ix.hasLineBreak(part), text::hasLineBreak(part)) << begin << ".." << end;
            }
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::size_t lf = text.find_first_of("\r\n", from);
            ASSERT_EQ(ix.nextLineBreak(from), lf) << from;
        }
    }
}

TEST(PageIndex, NotesWhatEndsBeforeTheStop)
{
    // Entries with and without guest and record marks, some of them running
    // into the next opening.
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += kPlayerOpen.text;
        text += "lane\">";
        if (i % 2 == 1)
            text += kGuest.text;
        if (i % 3 == 0)
            text += kRecordMark.text;
        text += textWith(40 + 13 * i, "", {});
    }
    text += kRecordMark.text.substr(0, 5);
    const PageIndex ix(text);
    for (std::size_t from = 0; from <= text.size(); ++from) {
        const text::Sighting seen = ix.findNoting(text, from, from, kPlayerOpen, kGuest, kRecordMark);
        const std::size_t stop = text::find(text, kPlayerOpen, from);
        ASSERT_EQ(seen.stop, stop) << from;
        const std::size_t end = stop == text::npos ? text.size() : stop;
        const Marker* sought[2] = {&kGuest, &kRecordMark};
        for (int s = 0; s < 2; ++s) {
            const std::size_t first = text::find(text, *sought[s], from);
            if (first != text::npos && first + sought[s]->size() <= end)
                ASSERT_EQ(seen.seen[s], first) << from << " sought " << s;
            else
                ASSERT_TRUE(seen.seen[s] == text::npos || seen.seen[s] == first) << from << " sought " << s;
        }
    }
}

}  // namespace
}  // namespace tabulon
