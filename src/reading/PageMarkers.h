#pragma once
// The literal markers of a race page's markup, shared by the pattern reading
// and the scanner. All are UTF-8 and hold no line break, so finding one in a
// page as saved or in its normalised text comes to the same; each lower- and
// upper-case pair has the same length, and all but the guest marker are
// ASCII, so their byte and character counts agree. Each knows its two bytes
// least likely in a page, which the scanner's searches test first.

#include "common/TextSearch.h"
#include "common/Utf8.h"

#include <cstddef>
#include <string_view>

namespace tabulon::markers {

using Marker = text::Needle;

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
    std::size_t end = closing;
    int stepped = 0;
    for (; stepped < 5 && end > 0; ++stepped)
        end = utf8::previousStart(markup, end);
    if (stepped < 5)
        end = 0;
    std::size_t begin = end;
    for (int i = 0; i < 4 && begin > 0; ++i)
        begin = utf8::previousStart(markup, begin);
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
