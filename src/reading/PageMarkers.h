#pragma once
// The literal markers of a race page's markup, shared by the pattern reading
// and the scanner. All are UTF-8 and hold no line break, so finding one in a
// page as saved or in its normalised text comes to the same; each lower- and
// upper-case pair has the same length, and all but the guest marker are
// ASCII, so their byte and character counts agree. Each knows its two bytes
// least likely in a page, which a search of the bytes tests first, and the
// byte by which the scanner's index of the page finds it (PageIndex.h).

#include "common/TextSearch.h"
#include "common/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabulon::markers {

// The bytes the page index notes besides "<": the line breaks, and bytes
// that stand in few places of a page's markup but in every marker without a
// "<" (and in some with one, which they find in fewer steps): "!" and ";"
// of the record mark and the ID's end, "g" and "y" of the car picture, the
// rank and the player's opening, and the second byte of the guest's "Г".
// No two of them share their low four bits, which the index's pass relies on.
inline constexpr unsigned char kRareBytes[] = {'\n', '\r', '!', ';', 'g', 'y', 0x93};

constexpr bool isRareByte(unsigned char c)
{
    for (const unsigned char r : kRareBytes)
        if (c == r)
            return true;
    return false;
}

// How the index finds a marker: by the positions of the byte at `anchor`,
// one of the rare bytes where the marker holds one, else its first "<";
// markers with neither are searched byte by byte.
enum class Anchor : std::uint8_t { None, Rare };

struct Marker : text::Needle {
    Anchor by = Anchor::None;
    std::uint8_t anchor = 0;

    constexpr Marker(std::string_view t) : text::Needle(t)
    {
        for (std::size_t i = 0; i < t.size() && i < 256; ++i)
            if (isRareByte(static_cast<unsigned char>(t[i]))) {
                by = Anchor::Rare;
                anchor = static_cast<std::uint8_t>(i);
                return;
            }
    }
    constexpr Marker(const char* t) : Marker(std::string_view(t)) {}
};

// Inside a player's markup.
inline constexpr Marker kBitmore = "<span class=\"bitmore\">";
inline constexpr Marker kBitmoreUp = "<SPAN class=\"bitmore\">";
inline constexpr Marker kDivDiv = "</div><div>";
inline constexpr Marker kDivDivUp = "</DIV><DIV>";
inline constexpr Marker kSpanSpan = "</span></span>";
inline constexpr Marker kSpanSpanUp = "</SPAN></SPAN>";
inline constexpr Marker kIns = "</ins>";
inline constexpr Marker kInsUp = "</INS>";
inline constexpr Marker kErrOpen = "(<span class=\"bitmore\">";
inline constexpr Marker kErrOpenUp = "(<SPAN class=\"bitmore\">";
inline constexpr Marker kPctOpen = "(<span class=\"bitmore\"><span class=\"bitmore\">";
inline constexpr Marker kPctOpenUp = "(<SPAN class=\"bitmore\"><SPAN class=\"bitmore\"";
inline constexpr Marker kPctClose = "</span></span>%)";
inline constexpr Marker kPctCloseUp = "</SPAN></SPAN>%)";
inline constexpr Marker kNickEnd = "</a></div></td></tr>";
inline constexpr Marker kNickEndUp = "</A></DIV></TD></TR>";
inline constexpr Marker kGuest = "class=\"name\">Гость";
inline constexpr Marker kRecordMark = "!== undefined\" class=\"\">";
inline constexpr Marker kRang = "class=\"rang";
inline constexpr Marker kMouseOut = "onmouseout=\"hideProfilePopup";
inline constexpr Marker kIdEnd = ");\">";

// A player's entry: the opening, and the closing that follows the one
// character the entry pattern's "." takes.
inline constexpr Marker kPlayerOpen = "<div class=\"player ";
inline constexpr Marker kPlayerOpenUp = "<DIV class=\"player ";
inline constexpr Marker kPlayerClose = "gif\"></div></div>";
inline constexpr Marker kPlayerCloseUp = "gif\"></DIV></DIV>";

// The players block: its container, and the ends looked for in this order.
inline constexpr Marker kPlayersOpen = "<div id=\"players\"";
inline constexpr Marker kPlayersOpenUp = "<DIV id=\"players\"";
inline constexpr Marker kBlockEnds[] = {
    ".gif\"></div></div></div>",
    ".gif\"></DIV></DIV></DIV>",
    "class=\"quimby_search_image\"></div></div></div>",
};
// Characters kept from the end marker on (from the block's start without one).
inline constexpr std::size_t kBlockEndKeep = 24;

// The author line: opening, end of the author, the title's opening, its end.
struct AuthorMarkers {
    Marker open, authorEnd, titleOpen, titleEnd;
};
inline constexpr AuthorMarkers kAuthor{"<div class=\"author\">", "</div>", "from-partner=rallytype\">", "</a></div>"};
inline constexpr AuthorMarkers kAuthorUp{"<DIV class=\"author\">", "</DIV>", "from-partner=rallytype\">", "</A></DIV>"};
// Both author patterns hold this text.
inline constexpr Marker kAuthorClass = "class=\"author\">";

// Where a player's position stands before the closing tag found at `closing`:
// the four characters before the five that precede the tag (from the
// markup's start when fewer come before it). `end` is where those five begin.
struct PositionSpan {
    std::size_t begin;
    std::size_t end;
};
inline PositionSpan positionSpan(std::string_view markup, std::size_t closing)
{
    // A step back over one character: past its continuation bytes.
    const auto back = [&](std::size_t pos) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(markup[pos]) & 0xC0) == 0x80)
            --pos;
        return pos;
    };
    std::size_t end = closing;
    int stepped = 0;
    for (; stepped < 5 && end > 0; ++stepped)
        end = back(end);
    if (stepped < 5)
        end = 0;
    std::size_t begin = end;
    for (int i = 0; i < 4 && begin > 0; ++i)
        begin = back(begin);
    return {begin, end};
}

// The position itself: the span after the first ">" in it.
inline std::string_view positionText(std::string_view markup, PositionSpan span)
{
    std::string_view head = markup.substr(span.begin, span.end - span.begin);
    if (const auto gt = head.find('>'); gt != std::string_view::npos)
        head = head.substr(gt + 1);
    return head;
}

}  // namespace tabulon::markers
