#include "reading/RaceParser.h"

#include "common/Utf8.h"
#include "reading/PageMarkers.h"
#include "reading/PageScanner.h"
#include "reading/PageText.h"

#include <re2/re2.h>

#include <algorithm>

namespace tabulon {

namespace {

using SV = std::string_view;
using namespace markers;
constexpr std::size_t npos = SV::npos;

constexpr std::string_view kRankNames[9] = {"Новичок", "Любитель", "Таксист",     "Профи",      "Гонщик",
                                            "Маньяк",  "Супермен", "Кибергонщик", "Экстракибер"};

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

// The marker in lower case, else (when allowed) in upper case; npos when
// neither is there.
std::size_t find(SV text, SV lower, SV upper, bool upperAllowed)
{
    const std::size_t p = text.find(lower);
    return (p == npos && upperAllowed) ? text.find(upper) : p;
}

// Drops the text through the marker; when the marker is absent, as many
// characters as its length minus one.
void dropThrough(SV& text, SV lower, SV upper, bool upperAllowed)
{
    const std::size_t p = find(text, lower, upper, upperAllowed);
    const std::size_t n = p != npos ? p + lower.size() : utf8::advance(text, 0, lower.size() - 1);
    text.remove_prefix(std::min(n, text.size()));
}

void dropThrough(SV& text, SV marker)
{
    dropThrough(text, marker, marker, false);
}

// Removes the first occurrence of the lower-case marker, else of the
// upper-case one; nothing when neither is there.
void removeFirst(std::string& text, SV lower, SV upper, bool upperAllowed)
{
    if (const std::size_t p = find(text, lower, upper, upperAllowed); p != npos)
        text.erase(p, lower.size());
}

// Cuts the text at the first marker (lower, else upper), to the end.
void cutFrom(std::string& text, SV lower, SV upper, bool upperAllowed)
{
    if (const std::size_t p = find(text, lower, upper, upperAllowed); p != npos)
        text.erase(p);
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

// Every match of the entry pattern, each search starting where the previous
// match ended; the markup is the pattern's group.
void collectMarkups(SV block, const RE2& pattern, std::vector<SV>& markups)
{
    const re2::StringPiece text(block.data(), block.size());
    re2::StringPiece groups[2];
    std::size_t at = 0;
    while (pattern.Match(text, at, block.size(), RE2::UNANCHORED, groups, 2)) {
        markups.emplace_back(groups[1].data(), groups[1].size());
        at = static_cast<std::size_t>(groups[0].data() + groups[0].size() - block.data());
    }
}

std::size_t findBytes(std::string_view text, std::string_view marker)
{
    return text.find(marker);
}

}  // namespace

std::string_view rankNameView(char32_t digit)
{
    if (digit >= U'1' && digit <= U'9')
        return kRankNames[digit - U'1'];
    return {};
}

std::string rankName(char32_t digit)
{
    return std::string(rankNameView(digit));
}

void AuthorTable::add(const std::string& author, const std::string& title)
{
    grid.setCell(0, counter, author);
    grid.setCell(1, counter, title);
    ++counter;
}

std::optional<AuthorLine> findAuthorLine(std::string_view pageText)
{
    // Both patterns need this text; most of a page is not an author line,
    // and without one the regexes would scan the whole page twice.
    if (pageText.find("class=\"author\">") == std::string_view::npos)
        return std::nullopt;
    re2::StringPiece author, skipped, title;
    const re2::StringPiece text(pageText.data(), pageText.size());
    if (RE2::PartialMatch(text, authorPattern(), &author, &skipped, &title) ||
        RE2::PartialMatch(text, authorPatternUpper(), &author, &skipped, &title))
        return AuthorLine{std::string(author.data(), author.size()), std::string(title.data(), title.size())};
    return std::nullopt;
}

namespace {

// The players block, as a view into the page text where the page text
// already has it in page form (the usual case), else in `storage`.
std::string_view cutPlayersBlock(std::string_view pageText, std::string& storage)
{
    std::size_t start = findBytes(pageText, kPlayersOpen);
    if (start == std::string_view::npos)
        start = findBytes(pageText, kPlayersOpenUp);
    if (start == std::string_view::npos)
        start = 0;
    std::string_view rest = pageText.substr(start);
    std::string normalised;
    if (!isNormalised(rest)) {
        normalised = normaliseLineBreaks(rest);
        rest = normalised;
    }

    std::size_t end = std::string::npos;
    for (std::string_view marker : kBlockEnds) {
        end = rest.find(marker);
        if (end != std::string::npos)
            break;
    }
    // Keep the characters before the marker and 24 more (position + 24 in
    // the 1-based count); with no marker, the first 24 characters.
    const std::size_t before = end == std::string::npos ? 0 : end;
    const std::size_t keepTo =
        utf8::advance(rest, before, end == std::string::npos ? kBlockEndKeep : kBlockEndKeep + 1);
    std::string_view block = rest.substr(0, keepTo);
    // A cut through text in page form can only leave its end unfinished:
    // the line break it needs is either the rest of a CR LF or a new one.
    if (block.empty() || block.back() == '\n') {
    } else if (block.back() == '\r' && keepTo < rest.size()) {
        block = rest.substr(0, keepTo + 1);  // the LF that follows
    } else {
        storage.reserve(block.size() + 2);
        storage.assign(block);
        storage += storage.back() == '\r' ? "\n" : "\r\n";
        return storage;
    }
    if (!normalised.empty()) {
        storage.assign(block);
        return storage;
    }
    return block;
}

}  // namespace

std::string playersBlock(std::string_view pageText)
{
    std::string storage;
    return std::string(cutPlayersBlock(pageText, storage));
}

std::vector<std::string_view> playerMarkups(std::string_view block)
{
    std::vector<std::string_view> markups;
    collectMarkups(block, playerPattern(), markups);
    if (markups.empty())  // a page saved with upper-case tags
        collectMarkups(block, playerPatternUpper(), markups);
    return markups;
}

std::optional<PlayerRecord> extractRecord(std::string_view markup, ParserVariant variant)
{
    // The markup is read from the front; the cuts count characters, which
    // only matters where a count reaches past a marker.
    SV p = markup;
    if (p.find(kGuest) != npos)
        return std::nullopt;

    const bool up = variant == ParserVariant::Full;  // upper case after the time
    PlayerRecord rec;
    rec.record = p.find(kRecordMark) != npos ? kRecordYes : kRecordNo;

    // Position: the last four characters before the five that precede the
    // closing tag, after the first ">" among them.
    if (const std::size_t k = find(p, kIns, kInsUp, true); k != npos)
        rec.position = std::string(positionText(p, positionSpan(p, k)));

    dropThrough(p, kBitmore, kBitmoreUp, true);

    if (const std::size_t d = find(p, kDivDiv, kDivDivUp, true); d != npos) {
        std::string t(p.substr(0, d));
        removeFirst(t, kBitmore, kBitmoreUp, true);
        removeFirst(t, kSpanSpan, kSpanSpanUp, true);
        rec.time = std::move(t);
    }

    dropThrough(p, kDivDiv, kDivDivUp, up);
    dropThrough(p, kBitmore, kBitmoreUp, up);

    if (const std::size_t r = find(p, kDivDiv, kDivDivUp, up); r != npos) {
        std::string t(p.substr(0, r));
        removeFirst(t, kBitmore, kBitmoreUp, up);
        cutFrom(t, kSpanSpan, kSpanSpanUp, up);
        if (const auto dot = t.find('.'); dot != npos)
            t.erase(dot);
        rec.speed = std::move(t);
    }

    dropThrough(p, kDivDiv, kDivDivUp, up);
    dropThrough(p, kBitmore, kBitmoreUp, up);

    if (const std::size_t v = find(p, kErrOpen, kErrOpenUp, up); v != npos) {
        std::string t(p.substr(0, v));
        removeFirst(t, kBitmore, kBitmoreUp, up);
        cutFrom(t, kSpanSpan, kSpanSpanUp, up);
        rec.errors = std::move(t);
    }

    if (const std::size_t w = find(p, kPctOpen, kPctOpenUp, up); w != npos) {
        // Right after the lower-case marker, counted in characters.
        const SV rest = p.substr(utf8::advance(p, w, kPctOpen.size()));
        const std::size_t end = find(rest, kPctClose, kPctCloseUp, up);
        rec.errorPct = end == npos ? std::string() : std::string(rest.substr(0, end));
    }

    dropThrough(p, kRang);
    // Only an ASCII digit names a rank.
    rec.rank = p.empty() || static_cast<unsigned char>(p.front()) >= 0x80 ? std::string()
                                                                          : rankName(static_cast<char32_t>(p.front()));

    // The cut takes the opening parenthesis of the profile call as well, so
    // the ID is the bare number.
    {
        const std::size_t m = p.find(kMouseOut);
        const std::size_t n =
            m != npos ? utf8::advance(p, m + kMouseOut.size(), 1) : utf8::advance(p, 0, kMouseOut.size());
        p.remove_prefix(std::min(n, p.size()));
    }
    if (const std::size_t e = p.find(kIdEnd); e != npos)
        rec.id = std::string(p.substr(0, e));
    dropThrough(p, kIdEnd);

    if (const std::size_t nickEnd = find(p, kNickEnd, kNickEndUp, up); nickEnd != npos)
        rec.nick = std::string(p.substr(0, nickEnd));
    return rec;
}

std::vector<std::string_view> playerStretches(std::string_view block)
{
    const auto nextMarker = [&](std::size_t from) {
        const std::size_t p = block.find(kPlayerOpen, from);
        return p != npos ? p : block.find(kPlayerOpenUp, from);
    };
    std::vector<std::string_view> stretches;
    for (std::size_t at = nextMarker(0); at != npos;) {
        const std::size_t start = at + kPlayerOpen.size();
        at = nextMarker(start);
        const std::size_t end = at == npos ? block.size() : at;
        stretches.push_back(block.substr(start, end - start));
    }
    return stretches;
}

std::vector<PlayerRecord> parseRacePageByPatterns(std::string_view pageText, ParserVariant variant,
                                                  AuthorTable& authors)
{
    const std::string text = normaliseLineBreaks(pageText);
    if (auto line = findAuthorLine(text))
        authors.add(line->author, line->title);

    std::string storage;
    const std::string_view block = cutPlayersBlock(text, storage);
    std::vector<PlayerRecord> records;
    for (std::string_view markup : playerMarkups(block))
        if (auto rec = extractRecord(markup, variant))
            records.push_back(std::move(*rec));
    return records;
}

std::vector<PlayerRecord> parseStretchesByPatterns(std::string_view pageText, ParserVariant variant)
{
    const std::string block = playersBlock(normaliseLineBreaks(pageText));
    std::vector<PlayerRecord> records;
    for (std::string_view stretch : playerStretches(block))
        if (auto rec = extractRecord(stretch, variant))
            records.push_back(std::move(*rec));
    return records;
}

namespace {

// The normalised copy of a page that a second reading goes over: records
// are copies of its texts, views point into it and keep it.
std::string_view normalisedCopy(std::string_view pageText, std::vector<PlayerRecord>&, std::string& copy)
{
    copy = normaliseLineBreaks(pageText);
    return copy;
}
std::string_view normalisedCopy(std::string_view pageText, RecordViews& views, std::string&)
{
    return views.keep(normaliseLineBreaks(pageText));
}

// parseRacePage into an empty list of either kind.
template <typename Records>
void parseRacePageInto(std::string_view pageText, ParserVariant variant, AuthorTable& authors, Records& records,
                       bool* stretchesAlike)
{
    std::optional<AuthorLine> line = scanAuthorLine(pageText);
    if (!scanRacePage(pageText, LineBreaks::AsSaved, variant, records, stretchesAlike)) {
        // A line break where the normalised text has two characters for it.
        records.clear();
        std::string copy;
        scanRacePage(normalisedCopy(pageText, records, copy), LineBreaks::Normalised, variant, records, stretchesAlike);
    }
    if (line)
        authors.add(line->author, line->title);
}

}  // namespace

std::vector<PlayerRecord> parseRacePage(std::string_view pageText, ParserVariant variant, AuthorTable& authors,
                                        bool* stretchesAlike)
{
    std::vector<PlayerRecord> records;
    parseRacePageInto(pageText, variant, authors, records, stretchesAlike);
    return records;
}

void parseRacePage(std::string_view pageText, ParserVariant variant, AuthorTable& authors, RecordViews& records,
                   bool* stretchesAlike)
{
    records.clear();
    parseRacePageInto(pageText, variant, authors, records, stretchesAlike);
}

std::vector<PlayerRecord> parseStretches(std::string_view pageText, ParserVariant variant)
{
    std::vector<PlayerRecord> records;
    if (!scanStretches(pageText, LineBreaks::AsSaved, variant, records)) {
        records.clear();
        scanStretches(normaliseLineBreaks(pageText), LineBreaks::Normalised, variant, records);
    }
    return records;
}

void forEachStretchRecord(std::string_view pageText, ParserVariant variant,
                          const std::function<void(PlayerRecord&)>& take)
{
    // Whether the page as saved reads as its normalised text is known only
    // once the scan is through, and no record may be handed on before: a
    // first scan keeps none, and a page that fails it is read normalised.
    if (isNormalised(pageText)) {
        scanStretches(pageText, LineBreaks::Normalised, variant, take);
    } else if (scanStretches(pageText, LineBreaks::AsSaved, variant, [](PlayerRecord&) {})) {
        scanStretches(pageText, LineBreaks::AsSaved, variant, take);
    } else {
        scanStretches(normaliseLineBreaks(pageText), LineBreaks::Normalised, variant, take);
    }
}

}  // namespace tabulon
