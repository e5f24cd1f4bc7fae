#include "reading/RaceParser.h"

#include "common/Utf8.h"
#include "reading/PageText.h"

#include <re2/re2.h>

#include <algorithm>

namespace tabulon {

namespace {

using U32 = std::u32string;
using U32View = std::u32string_view;

// Markers of a player's markup. Each pair has the same length in both cases.
constexpr U32View kBitmore = U"<span class=\"bitmore\">";
constexpr U32View kBitmoreUp = U"<SPAN class=\"bitmore\">";
constexpr U32View kDivDiv = U"</div><div>";
constexpr U32View kDivDivUp = U"</DIV><DIV>";
constexpr U32View kSpanSpan = U"</span></span>";
constexpr U32View kSpanSpanUp = U"</SPAN></SPAN>";
constexpr U32View kIns = U"</ins>";
constexpr U32View kInsUp = U"</INS>";
constexpr U32View kErrOpen = U"(<span class=\"bitmore\">";
constexpr U32View kErrOpenUp = U"(<SPAN class=\"bitmore\">";
constexpr U32View kPctOpen = U"(<span class=\"bitmore\"><span class=\"bitmore\">";
constexpr U32View kPctOpenUp = U"(<SPAN class=\"bitmore\"><SPAN class=\"bitmore\"";
constexpr U32View kPctClose = U"</span></span>%)";
constexpr U32View kPctCloseUp = U"</SPAN></SPAN>%)";
constexpr U32View kNickEnd = U"</a></div></td></tr>";
constexpr U32View kNickEndUp = U"</A></DIV></TD></TR>";
constexpr U32View kGuest = U"class=\"name\">Гость";
constexpr U32View kRecordMark = U"!== undefined\" class=\"\">";
constexpr U32View kRang = U"class=\"rang";
constexpr U32View kMouseOut = U"onmouseout=\"hideProfilePopup";
constexpr U32View kIdEnd = U");\">";

constexpr std::string_view kPlayersOpen = "<div id=\"players\"";
constexpr std::string_view kPlayersOpenUp = "<DIV id=\"players\"";
constexpr std::string_view kBlockEnds[] = {
    ".gif\"></div></div></div>",
    ".gif\"></DIV></DIV></DIV>",
    "class=\"quimby_search_image\"></div></div></div>",
};
constexpr std::size_t kBlockEndKeep = 24;

const char* const kRankNames[9] = {"Новичок", "Любитель",    "Таксист",    "Профи",      "Гонщик",
                                   "Маньяк",  "Супермен",    "Кибергонщик", "Экстракибер"};

RE2::Options regexOptions()
{
    RE2::Options o;
    o.set_dot_nl(true);
    o.set_case_sensitive(true);
    o.set_log_errors(false);
    o.set_max_mem(64 << 20);
    return o;
}

const RE2& authorPattern()
{
    static const RE2 re("<div class=\"author\">(.*?)</div>(.*?)from-partner=rallytype\">(.*?)</a></div>",
                        regexOptions());
    return re;
}

const RE2& authorPatternUpper()
{
    static const RE2 re("<DIV class=\"author\">(.*?)</DIV>(.*?)from-partner=rallytype\">(.*?)</A></DIV>",
                        regexOptions());
    return re;
}

const RE2& playerPattern()
{
    static const RE2 re("<div class=\"player (.*?).gif\"></div></div>", regexOptions());
    return re;
}

const RE2& playerPatternUpper()
{
    static const RE2 re("<DIV class=\"player (.*?).gif\"></DIV></DIV>", regexOptions());
    return re;
}

// 1-based position of a marker, 0 when absent.
std::size_t pos(const U32& text, U32View marker)
{
    const auto p = text.find(marker);
    return p == U32::npos ? 0 : p + 1;
}

// The marker in lower case, else (when allowed) in upper case.
std::size_t pos(const U32& text, U32View lower, U32View upper, bool upperAllowed)
{
    const std::size_t p = pos(text, lower);
    return (p == 0 && upperAllowed) ? pos(text, upper) : p;
}

// Deletes from the start through the marker; when the marker is absent, as
// many characters as its length minus one.
void deleteThrough(U32& text, U32View lower, U32View upper, bool upperAllowed)
{
    const std::size_t p = pos(text, lower, upper, upperAllowed);
    const std::size_t n = p ? p + lower.size() - 1 : lower.size() - 1;
    text.erase(0, std::min(n, text.size()));
}

void deleteThrough(U32& text, U32View marker)
{
    deleteThrough(text, marker, marker, false);
}

// Removes the first occurrence of the lower-case marker, else of the
// upper-case one; nothing when neither is there.
void removeFirst(U32& text, U32View lower, U32View upper, bool upperAllowed)
{
    auto p = text.find(lower);
    if (p == U32::npos && upperAllowed)
        p = text.find(upper);
    if (p != U32::npos)
        text.erase(p, lower.size());
}

// Cuts the text at the first marker (lower, else upper), to the end.
void cutFrom(U32& text, U32View lower, U32View upper, bool upperAllowed)
{
    auto p = text.find(lower);
    if (p == U32::npos && upperAllowed)
        p = text.find(upper);
    if (p != U32::npos)
        text.erase(p);
}

std::string out(U32View text) { return utf8::fromU32(text); }

std::size_t findBytes(std::string_view text, std::string_view marker)
{
    return text.find(marker);
}

}  // namespace

std::string rankName(char32_t digit)
{
    if (digit >= U'1' && digit <= U'9')
        return kRankNames[digit - U'1'];
    return std::string();
}

void AuthorTable::add(const std::string& author, const std::string& title)
{
    grid.setCell(0, counter, author);
    grid.setCell(1, counter, title);
    ++counter;
}

std::optional<AuthorLine> findAuthorLine(std::string_view pageText)
{
    re2::StringPiece author, skipped, title;
    const re2::StringPiece text(pageText.data(), pageText.size());
    if (RE2::PartialMatch(text, authorPattern(), &author, &skipped, &title) ||
        RE2::PartialMatch(text, authorPatternUpper(), &author, &skipped, &title))
        return AuthorLine{std::string(author.data(), author.size()), std::string(title.data(), title.size())};
    return std::nullopt;
}

std::string playersBlock(std::string_view pageText)
{
    std::size_t start = findBytes(pageText, kPlayersOpen);
    if (start == std::string_view::npos)
        start = findBytes(pageText, kPlayersOpenUp);
    if (start == std::string_view::npos)
        start = 0;
    std::string block = normaliseLineBreaks(pageText.substr(start));

    std::size_t end = std::string::npos;
    for (std::string_view marker : kBlockEnds) {
        end = block.find(marker);
        if (end != std::string::npos)
            break;
    }
    // Keep the characters before the marker and 24 more (position + 24 in
    // the 1-based count); with no marker, the first 24 characters.
    const std::size_t before = end == std::string::npos ? 0 : end;
    const std::size_t keepTo = utf8::advance(block, before, end == std::string::npos ? kBlockEndKeep : kBlockEndKeep + 1);
    block.resize(keepTo);
    normaliseLineBreaksInPlace(block);
    return block;
}

std::vector<std::string_view> playerMarkups(std::string_view block)
{
    std::vector<std::string_view> markups;
    re2::StringPiece input(block.data(), block.size());
    re2::StringPiece markup;
    while (RE2::FindAndConsume(&input, playerPattern(), &markup))
        markups.emplace_back(markup.data(), markup.size());
    if (markups.empty()) {
        // A page saved with upper-case tags.
        input = re2::StringPiece(block.data(), block.size());
        while (RE2::FindAndConsume(&input, playerPatternUpper(), &markup))
            markups.emplace_back(markup.data(), markup.size());
    }
    return markups;
}

std::optional<PlayerRecord> extractRecord(std::string_view markup, ParserVariant variant)
{
    U32 p = utf8::toU32(markup);
    if (pos(p, kGuest) != 0)
        return std::nullopt;

    const bool up = variant == ParserVariant::Full;  // upper case after the time
    PlayerRecord rec;
    rec.record = pos(p, kRecordMark) != 0 ? kRecordYes : kRecordNo;

    // Position: the last four characters before the five that precede the
    // closing tag, after the first ">" among them.
    if (const std::size_t k = pos(p, kIns, kInsUp, true); k != 0) {
        const std::size_t take = k > 6 ? k - 6 : 0;
        U32View head = U32View(p).substr(0, take);
        if (head.size() > 4)
            head = head.substr(head.size() - 4);
        if (const auto gt = head.find(U'>'); gt != U32View::npos)
            head = head.substr(gt + 1);
        rec.position = out(head);
    }

    deleteThrough(p, kBitmore, kBitmoreUp, true);

    if (const std::size_t d = pos(p, kDivDiv, kDivDivUp, true); d != 0) {
        U32 t = p.substr(0, d - 1);
        removeFirst(t, kBitmore, kBitmoreUp, true);
        removeFirst(t, kSpanSpan, kSpanSpanUp, true);
        rec.time = out(t);
    }

    deleteThrough(p, kDivDiv, kDivDivUp, up);
    deleteThrough(p, kBitmore, kBitmoreUp, up);

    if (const std::size_t r = pos(p, kDivDiv, kDivDivUp, up); r != 0) {
        U32 t = p.substr(0, r - 1);
        removeFirst(t, kBitmore, kBitmoreUp, up);
        cutFrom(t, kSpanSpan, kSpanSpanUp, up);
        if (const auto dot = t.find(U'.'); dot != U32::npos)
            t.erase(dot);
        rec.speed = out(t);
    }

    deleteThrough(p, kDivDiv, kDivDivUp, up);
    deleteThrough(p, kBitmore, kBitmoreUp, up);

    if (const std::size_t v = pos(p, kErrOpen, kErrOpenUp, up); v != 0) {
        U32 t = p.substr(0, v - 1);
        removeFirst(t, kBitmore, kBitmoreUp, up);
        cutFrom(t, kSpanSpan, kSpanSpanUp, up);
        rec.errors = out(t);
    }

    if (const std::size_t w = pos(p, kPctOpen, kPctOpenUp, up); w != 0) {
        // From position w + 45 on: right after the lower-case marker.
        const std::size_t from = std::min(w + 44, p.size());
        U32View rest = U32View(p).substr(from);
        auto end = rest.find(kPctClose);
        if (end == U32View::npos && up)
            end = rest.find(kPctCloseUp);
        rec.errorPct = end == U32View::npos ? std::string() : out(rest.substr(0, end));
    }

    deleteThrough(p, kRang);
    rec.rank = p.empty() ? std::string() : rankName(p.front());

    // The cut takes the opening parenthesis of the profile call as well, so
    // the ID is the bare number.
    {
        const std::size_t m = pos(p, kMouseOut);
        const std::size_t n = m ? m + kMouseOut.size() : kMouseOut.size();
        p.erase(0, std::min(n, p.size()));
    }
    if (const auto e = p.find(kIdEnd); e != U32::npos)
        rec.id = out(U32View(p).substr(0, e));
    deleteThrough(p, kIdEnd);

    auto nickEnd = p.find(kNickEnd);
    if (nickEnd == U32::npos && up)
        nickEnd = p.find(kNickEndUp);
    if (nickEnd != U32::npos)
        rec.nick = out(U32View(p).substr(0, nickEnd));
    return rec;
}

std::vector<PlayerRecord> parseRacePage(std::string_view pageText, ParserVariant variant, AuthorTable& authors)
{
    if (auto line = findAuthorLine(pageText))
        authors.add(line->author, line->title);

    const std::string block = playersBlock(pageText);
    std::vector<PlayerRecord> records;
    for (std::string_view markup : playerMarkups(block))
        if (auto rec = extractRecord(markup, variant))
            records.push_back(std::move(*rec));
    return records;
}

}  // namespace tabulon
