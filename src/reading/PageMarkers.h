#pragma once
// The literal markers of a race page's markup, shared by the pattern reading
// and the scanner. All are UTF-8 and hold no line break, so finding one in a
// page as saved or in its normalised text comes to the same; each lower- and
// upper-case pair has the same length, and all but the guest marker are
// ASCII, so their byte and character counts agree.

#include <string_view>

namespace tabulon::markers {

using SV = std::string_view;

// Inside a player's markup.
inline constexpr SV kBitmore = "<span class=\"bitmore\">";
inline constexpr SV kBitmoreUp = "<SPAN class=\"bitmore\">";
inline constexpr SV kDivDiv = "</div><div>";
inline constexpr SV kDivDivUp = "</DIV><DIV>";
inline constexpr SV kSpanSpan = "</span></span>";
inline constexpr SV kSpanSpanUp = "</SPAN></SPAN>";
inline constexpr SV kIns = "</ins>";
inline constexpr SV kInsUp = "</INS>";
inline constexpr SV kErrOpen = "(<span class=\"bitmore\">";
inline constexpr SV kErrOpenUp = "(<SPAN class=\"bitmore\">";
inline constexpr SV kPctOpen = "(<span class=\"bitmore\"><span class=\"bitmore\">";
inline constexpr SV kPctOpenUp = "(<SPAN class=\"bitmore\"><SPAN class=\"bitmore\"";
inline constexpr SV kPctClose = "</span></span>%)";
inline constexpr SV kPctCloseUp = "</SPAN></SPAN>%)";
inline constexpr SV kNickEnd = "</a></div></td></tr>";
inline constexpr SV kNickEndUp = "</A></DIV></TD></TR>";
inline constexpr SV kGuest = "class=\"name\">Гость";
inline constexpr SV kRecordMark = "!== undefined\" class=\"\">";
inline constexpr SV kRang = "class=\"rang";
inline constexpr SV kMouseOut = "onmouseout=\"hideProfilePopup";
inline constexpr SV kIdEnd = ");\">";

// A player's entry: the opening, and the closing that follows the one
// character the entry pattern's "." takes.
inline constexpr SV kPlayerOpen = "<div class=\"player ";
inline constexpr SV kPlayerOpenUp = "<DIV class=\"player ";
inline constexpr SV kPlayerClose = "gif\"></div></div>";
inline constexpr SV kPlayerCloseUp = "gif\"></DIV></DIV>";

// The players block: its container, and the ends looked for in this order.
inline constexpr SV kPlayersOpen = "<div id=\"players\"";
inline constexpr SV kPlayersOpenUp = "<DIV id=\"players\"";
inline constexpr SV kBlockEnds[] = {
    ".gif\"></div></div></div>",
    ".gif\"></DIV></DIV></DIV>",
    "class=\"quimby_search_image\"></div></div></div>",
};
// Characters kept from the end marker on (from the block's start without one).
inline constexpr std::size_t kBlockEndKeep = 24;

// The author line: opening, end of the author, the title's opening, its end.
struct AuthorMarkers {
    SV open, authorEnd, titleOpen, titleEnd;
};
inline constexpr AuthorMarkers kAuthor{"<div class=\"author\">", "</div>", "from-partner=rallytype\">", "</a></div>"};
inline constexpr AuthorMarkers kAuthorUp{"<DIV class=\"author\">", "</DIV>", "from-partner=rallytype\">",
                                         "</A></DIV>"};
// Both author patterns hold this text.
inline constexpr SV kAuthorClass = "class=\"author\">";

}  // namespace tabulon::markers
