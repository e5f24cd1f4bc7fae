#include "reading/PageScanner.h"

#include "common/TextSearch.h"
#include "common/Utf8.h"
#include "reading/PageIndex.h"
#include "reading/PageMarkers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TABULON_X86 1
#endif

namespace tabulon {

namespace {

using SV = std::string_view;
using namespace markers;
constexpr std::size_t npos = SV::npos;

// Every line break as CR LF, with no break added at the end: the form a
// stretch of the page between two markers has in the normalised text.
std::string normalisedInside(SV text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string lineText(SV text)
{
    return text::hasLineBreak(text) ? normalisedInside(text) : std::string(text);
}

std::optional<AuthorLine> scanAuthor(SV page, const AuthorMarkers& m, std::size_t from)
{
    // The pattern's lazy groups take the first closing that still lets the
    // rest match, and an earlier closing leaves the rest more room than a
    // later one: so each marker is the first one after the last, and where
    // that chain breaks no later opening can match either.
    const std::size_t open = text::find(page, m.open, from);
    if (open == npos)
        return std::nullopt;
    const std::size_t authorFrom = open + m.open.size();
    const std::size_t authorEnd = text::find(page, m.authorEnd, authorFrom);
    if (authorEnd == npos)
        return std::nullopt;
    const std::size_t titleOpen = text::find(page, m.titleOpen, authorEnd + m.authorEnd.size());
    if (titleOpen == npos)
        return std::nullopt;
    const std::size_t titleFrom = titleOpen + m.titleOpen.size();
    const std::size_t titleEnd = text::find(page, m.titleEnd, titleFrom);
    if (titleEnd == npos)
        return std::nullopt;
    return AuthorLine{lineText(page.substr(authorFrom, authorEnd - authorFrom)),
                      lineText(page.substr(titleFrom, titleEnd - titleFrom))};
}

// What the scan of an entry looked for in the rest of it and did not find:
// text after the entry could hold it. Where the scan ran into the entry's
// end in a cut that counts characters, it cannot tell.
struct Misses {
    struct Miss {
        const Marker* marker;
        const char* from;
    };
    static constexpr int kRoom = 24;
    Miss list[kRoom];
    int count = 0;
    bool atEnd = false;

    void add(const Marker& marker, const char* from)
    {
        if (count < kRoom)
            list[count++] = {&marker, from};
        else
            atEnd = true;
    }
};

// Keeps track of whether a line break reached what the scan cuts or counts,
// and, where asked, of what the scan missed.
struct Watch {
    bool on;
    const PageIndex& ix;
    bool reached = false;
    Misses* misses = nullptr;

    void missed(const Marker& marker, SV from)
    {
        if (misses)
            misses->add(marker, from.data());
    }
    void reachedEnd()
    {
        if (misses)
            misses->atEnd = true;
    }

    void look(SV text)
    {
        if (!on || reached)
            return;
        if (!ix.covers(text)) {
            reached = text::hasLineBreak(text);
            return;
        }
        // The fields and cuts of an entry mostly follow one another, and
        // the next line break found for one mostly serves the next ones.
        const auto from = static_cast<std::size_t>(text.data() - ix.text().data());
        if (from < breakFrom || (breakAt < from && breakAt != npos)) {
            breakFrom = from;
            breakAt = ix.nextLineBreak(from);
        }
        reached = breakAt != npos && breakAt < from + text.size();
    }

    // The first line break at or after breakFrom, once looked for.
    std::size_t breakFrom = npos;
    std::size_t breakAt = npos;
};

// Where the lower-case marker is, else (where allowed) the upper-case one.
struct Hit {
    std::size_t pos = npos;
    bool upper = false;
};

Hit findEither(const PageIndex& ix, SV text, const Marker& lower, const Marker& upper, bool upperAllowed)
{
    if (const std::size_t p = ix.find(text, lower); p != npos)
        return {p, false};
    if (upperAllowed)
        if (const std::size_t p = ix.find(text, upper); p != npos)
            return {p, true};
    return {};
}

// findEither over the rest of an entry, telling the watch what it missed.
Hit seek(SV text, const Marker& lower, const Marker& upper, bool upperAllowed, Watch& watch)
{
    const Hit hit = findEither(watch.ix, text, lower, upper, upperAllowed);
    if (hit.pos == npos || hit.upper)
        watch.missed(lower, text);
    if (hit.pos == npos && upperAllowed)
        watch.missed(upper, text);
    return hit;
}

// Drops the text through a marker found at `hit`; when it was not found, as
// many characters as the marker's length minus one.
void dropAt(SV& text, std::size_t markerSize, Hit hit, Watch& watch)
{
    std::size_t n;
    if (hit.pos != npos) {
        n = hit.pos + markerSize;
    } else {
        n = utf8::advance(text, 0, markerSize - 1);
        watch.look(text.substr(0, n));
        if (n >= text.size())
            watch.reachedEnd();
    }
    text.remove_prefix(std::min(n, text.size()));
}

void dropThrough(SV& text, const Marker& lower, const Marker& upper, bool upperAllowed, Watch& watch)
{
    dropAt(text, lower.size(), seek(text, lower, upper, upperAllowed, watch), watch);
}

// The same where the marker mostly opens the text, as the opening of the
// time, speed and error figures does: the search is spared then.
Hit findLeading(const PageIndex& ix, SV text, const Marker& lower, const Marker& upper, bool upperAllowed)
{
    if (text.starts_with(lower.text))
        return {0, false};
    return findEither(ix, text, lower, upper, upperAllowed);
}

void dropThroughLeading(SV& text, const Marker& lower, const Marker& upper, bool upperAllowed, Watch& watch)
{
    dropAt(text, lower.size(),
           text.starts_with(lower.text) ? Hit{0, false} : seek(text, lower, upper, upperAllowed, watch), watch);
}

// `text` with its first lower-case marker (else upper-case, where allowed)
// taken out, into `out`.
void removeFirstInto(const PageIndex& ix, std::string& out, SV text, const Marker& lower, const Marker& upper,
                     bool upperAllowed)
{
    const std::size_t p = findLeading(ix, text, lower, upper, upperAllowed).pos;
    if (p == npos) {
        out.assign(text);
        return;
    }
    out.assign(text.data(), p);
    out.append(text.substr(p + lower.size()));
}

// The marker in a field's text of the scan's own making: a few characters,
// where a search by the first byte beats setting up one of the page's.
std::size_t findShort(SV text, const Marker& lower, const Marker& upper, bool upperAllowed)
{
    const std::size_t p = text.find(lower.text);
    return (p == npos && upperAllowed) ? text.find(upper.text) : p;
}

// The same as the two above within such a text.
void removeFirst(std::string& text, const Marker& lower, const Marker& upper, bool upperAllowed)
{
    if (const std::size_t p = findShort(text, lower, upper, upperAllowed); p != npos)
        text.erase(p, lower.size());
}

void cutFrom(std::string& text, const Marker& lower, const Marker& upper, bool upperAllowed)
{
    if (const std::size_t p = findShort(text, lower, upper, upperAllowed); p != npos)
        text.erase(p);
}

// The field's text, unless a line break in it reads differently normalised.
void setField(std::string& field, SV text, Watch& watch)
{
    field.assign(text);
    watch.look(text);
}

// Whether a markup holds the guest and the record markers, where its search
// has noted them already.
struct Marks {
    bool known = false;
    bool guest = false;
    bool record = false;
};

// An entry in the markup the site writes, read in one walk forward: its
// fixed parts compared where they must stand, the texts between them (the
// figures, the error word, the rank, the IDs, the nick) taken up to the
// byte that ends each.
//
// Each of scanEntry's searches finds the first occurrence of its marker
// after its last cut, and in this markup that is where the walk stands: the
// markers it looks for begin with "<", "(" or ")", and the two that begin
// with a letter ("class=\"rang", "onmouseout=\"hide...") hold a quote, with
// a fixed text around it that no quote of the fixed parts before them has.
// So as long as the texts between the fixed parts hold none of those bytes,
// no marker can begin earlier than the walk says. They hold no line break
// either, so nothing the scan cuts or counts reads differently normalised.
// The same holds for the entry's closing and its guest and record marks,
// which hold a quote too, when the walk goes on to the car picture: the
// nick then may not hold a quote either.
//
// The walk gives up at the first difference, and the entry goes to the
// searches, which read any markup; where it does not, the two read alike.
class SiteEntryWalk {
public:
    explicit SiteEntryWalk(SV text) : m_(text) {}

    // How far the caller walks: the fields only, or on to the closing.
    enum class Reach { Fields, WholeEntry };

    // The fields up to the nick's end, as views of the markup, into `rec`'s
    // empty views (all but the record mark, which the caller knows); false,
    // and `rec` untouched, where the markup differs. A player who did not
    // finish has no position in the markup, and the searches look for one
    // in all the text they are given; a guest's entry has no fields at all,
    // only the guest's mark: the walk takes such entries only for a caller
    // that walks on to the closing (and leaves `rec` untouched for a guest).
    bool readFields(RecordView& rec, Reach reach)
    {
        const bool withoutPosition = reach == Reach::WholeEntry;
        // The entry's opening tag runs to its first "<", which none of the
        // markers before the position can begin in. The guest and record
        // marks could stand in it whole: a tag with the bytes they are told
        // by ("!", and the second of "Г") is left to the searches.
        static_assert(kRecordMark.text.find('!') != npos && kGuest.text.find('\x93') != npos);
        at_ = reach == Reach::WholeEntry ? firstOf(m_, 0, '<', '!', '\x93', '<') : m_.find('<');
        if (at_ == npos || m_[at_] != '<')
            return false;
        fixed(R"(<div class="info"><table class="result"><tbody><tr><td class="place">)");
        std::size_t ins = npos;
        if (withoutPosition && ok_ && SV(m_).substr(at_).starts_with(R"(<span class="dnf">)")) {
            fixed(R"(<span class="dnf">)");
            text('<');
            fixed("</span>");
            withoutPosition_ = true;
        } else {
            fixed(R"(<ins class="place">)");
            text('<');
            ins = at_;
            fixed("</ins>");
        }
        fixed(R"(</td><td class="rec"><span data-show="res.newrecord !== undefined" class=")");
        const SV recordClass = text('"');
        fixed(R"(">рекорд!</span></td><td class="stats"><div class="stats"><div><span class="bitmore">)"
              R"(<span class="bitmore">)");
        const SV time = text('<');
        fixed(R"(</span></span></div><div><span class="bitmore"><span class="bitmore">)");
        const SV speed = text('<');
        fixed("</span></span>");
        text('<');
        fixed(R"(</div><div><span class="bitmore"><span class="bitmore">)");
        const SV errors = text('<');
        fixed("</span></span>");
        text('(');
        fixed(R"((<span class="bitmore"><span class="bitmore">)");
        static_assert(kPctOpen.text == R"((<span class="bitmore"><span class="bitmore">)");
        const SV errorPct = text('<');
        fixed("</span></span>%)</div></div></td>");
        lineBreaks();
        fixed(R"(<td class="name"><div class=")");
        if (reach == Reach::WholeEntry && ok_ && m_.substr(at_).starts_with('n')) {
            fixed(R"(name">Гость</div></td></tr>)");
            recordMark_ = recordClass.empty();
            guest_ = ok_;
            return ok_;
        }
        fixed("rang");
        const std::size_t rankAt = at_;
        text('"');
        fixed(R"(" title=")");
        text('"');
        fixed(R"("></div><div class="nick"><a class="profile" href="/profile/)");
        // The profile's ID three times, mostly the same each time.
        const SV id = text('/');
        fixed(R"(/" onmouseover="showProfilePopup()");
        sameText(id, ',');
        fixed(R"(, this);" onmouseout="hideProfilePopup()");
        const SV idEnd = sameText(id, ')');
        fixed(R"();">)");
        const SV nick = nickText();
        fixed("</a></div></td></tr>");
        if (!ok_)
            return false;

        recordMark_ = recordClass.empty();
        // The fields as scanEntry cuts them.
        if (ins != npos)
            rec.position = positionText(m_, positionSpan(m_, ins));
        rec.time = time;
        rec.speed = beforeDot(speed);
        rec.errors = errors;
        rec.errorPct = errorPct;
        const auto rankByte = static_cast<unsigned char>(m_[rankAt]);
        rec.rank = rankByte >= 0x80 ? SV() : rankNameView(static_cast<char32_t>(rankByte));
        rec.id = idEnd;
        rec.nick = nick;
        return true;
    }

    // After readFields, the rest of the entry to its closing "gif\"></div>
    // </div>": where the closing starts, npos where the markup differs.
    std::size_t readClosing()
    {
        fixed("</tbody></table></div>");
        lineBreaks();
        fixed(R"(<div class="car"><img src="/img/cars/car)");
        text('.');
        fixed(".");
        const std::size_t closing = at_;
        fixed(R"(gif"></div></div>)");
        return ok_ ? closing : npos;
    }

    // Whether the record mark stands in the entry (after readFields).
    bool recordMark() const { return recordMark_; }
    // Whether the nick held a quote (after readFields).
    bool nickQuoted() const { return nickQuoted_; }
    // Whether the entry had no position (after readFields).
    bool withoutPosition() const { return withoutPosition_; }
    // Whether the entry was a guest's (after readFields).
    bool guest() const { return guest_; }

    // Where the first of four bytes stands in `text` at or after `from`,
    // npos where none does (a byte may be given twice).
    static std::size_t firstOf(SV text, std::size_t from, char a, char b, char c, char d)
    {
        std::size_t i = from;
#ifdef TABULON_X86
        const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
        for (; i + 16 <= text.size(); i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb)),
                                             _mm_or_si128(_mm_cmpeq_epi8(bytes, vc), _mm_cmpeq_epi8(bytes, vd)));
            if (const int mask = _mm_movemask_epi8(hit))
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
#endif
        for (; i < text.size(); ++i)
            if (text[i] == a || text[i] == b || text[i] == c || text[i] == d)
                return i;
        return npos;
    }

private:
    // The bytes a text between fixed parts may hold.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0; c < 256; ++c)
            plain[c] = c != '<' && c != '>' && c != '"' && c != '(' && c != ')' && c != '\r' && c != '\n';
        return plain;
    }();

    // Compares `part` where the walk stands (where the walk so far held).
    template <std::size_t N>
    void fixed(const char (&part)[N])
    {
        fixed(SV(part, N - 1));
    }
    void fixed(SV part)
    {
        if (!ok_ || m_.size() - at_ < part.size()) {
            ok_ = false;
            return;
        }
        if (sameBytes(m_.data() + at_, part))
            at_ += part.size();
        else
            ok_ = false;
    }

    // A figure up to its first ".", looked for byte by byte in a text that
    // is a few bytes long.
    static SV beforeDot(SV figure)
    {
        std::size_t i = 0;
        while (i < figure.size() && figure[i] != '.')
            ++i;
        return figure.substr(0, i);
    }

    // Whether the bytes at `here` are those of `part`: short ones a word or
    // two at a time, the first and last words overlapping.
    static bool sameBytes(const char* here, SV part)
    {
        const std::size_t n = part.size();
        if (n >= 16)
            return sameLong(here, part);
        if (n >= 8)
            return text::detail::sameWord<std::uint64_t>(here, part.data()) &&
                   text::detail::sameWord<std::uint64_t>(here + n - 8, part.data() + n - 8);
        if (n >= 4)
            return text::detail::sameWord<std::uint32_t>(here, part.data()) &&
                   text::detail::sameWord<std::uint32_t>(here + n - 4, part.data() + n - 4);
        return std::memcmp(here, part.data(), n) == 0;
    }

    // Whether the bytes at `here` are those of `part`, sixteen or more.
    static bool sameLong(const char* here, SV part)
    {
#ifdef TABULON_X86
        // Sixteen at a time, the last sixteen overlapping the ones before,
        // the differences gathered and tested once.
        const auto equal = [&](std::size_t i) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(part.data() + i)));
        };
        __m128i all = equal(part.size() - 16);
        for (std::size_t i = 0; i + 16 < part.size(); i += 16)
            all = _mm_and_si128(all, equal(i));
        return _mm_movemask_epi8(all) == 0xFFFF;
#else
        return std::memcmp(here, part.data(), part.size()) == 0;
#endif
    }

    // The text up to `stop`, of plain bytes; the walk stands on `stop`.
    SV text(char stop)
    {
        const std::size_t from = at_;
#ifdef TABULON_X86
        // Sixteen bytes at a time while the markup holds that many: "<"
        // and ">" are told by one test, as are "(" and ")", and the line
        // breaks by being below 0x0E with the other control bytes, which
        // no text of the site's holds either.
        if (m_.size() - at_ >= 16) {
            const __m128i angle = _mm_set1_epi8('>'), round = _mm_set1_epi8(')'), quote = _mm_set1_epi8('"'),
                          control = _mm_set1_epi8(0x0D), ends = _mm_set1_epi8(stop), two = _mm_set1_epi8(2),
                          one = _mm_set1_epi8(1);
            do {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_.data() + at_));
                const __m128i hit =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, two), angle),
                                              _mm_cmpeq_epi8(_mm_or_si128(bytes, one), round)),
                                 _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, ends)),
                                              _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes)));
                if (const int mask = _mm_movemask_epi8(hit)) {
                    at_ += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                    if (m_[at_] != stop)
                        ok_ = false;
                    return m_.substr(from, at_ - from);
                }
                at_ += 16;
            } while (m_.size() - at_ >= 16);
        }
#endif
        while (at_ < m_.size() && m_[at_] != stop && kPlain[static_cast<unsigned char>(m_[at_])])
            ++at_;
        if (at_ >= m_.size() || m_[at_] != stop)
            ok_ = false;
        return m_.substr(from, at_ - from);
    }

    // text(stop) where it mostly repeats `earlier`: the same bytes and
    // `stop` after them are taken as they are.
    SV sameText(SV earlier, char stop)
    {
        if (ok_ && m_.size() - at_ > earlier.size() && sameBytes(m_.data() + at_, earlier) &&
            m_[at_ + earlier.size()] == stop) {
            const SV same(m_.data() + at_, earlier.size());
            at_ += earlier.size();
            return same;
        }
        return text(stop);
    }

    // The nick: up to the first "<", without a line break; a quote in it
    // is noted.
    SV nickText()
    {
        const std::size_t from = at_;
        while ((at_ = firstOf(m_, at_, '<', '\r', '\n', '"')) != npos && m_[at_] == '"') {
            nickQuoted_ = true;
            ++at_;
        }
        if (at_ == npos)
            at_ = m_.size();
        else if (m_[at_] != '<')
            ok_ = false;
        return m_.substr(from, at_ - from);
    }

    void lineBreaks()
    {
        while (at_ < m_.size() && (m_[at_] == '\r' || m_[at_] == '\n'))
            ++at_;
    }

    SV m_;
    std::size_t at_ = 0;
    bool ok_ = true;
    bool recordMark_ = false;
    bool nickQuoted_ = false;
    bool withoutPosition_ = false;
    bool guest_ = false;
};

// Calls `entry` for every markup the entry pattern finds in the block, each
// search starting where the last match ended; returns how many. A match
// starts at the pattern's literal opening and ends with the first closing
// that leaves one character for the "." before it; once one opening has no
// closing after it, no later one has. The pass that looks for the closing
// notes the guest and record markers on the way; `walk(from, closing,
// marks)` may give both first, for an entry it reads itself.
template <typename Walk, typename Entry>
std::size_t forEachMarkup(const PageIndex& ix, SV block, const Marker& open, const Marker& close, Walk&& walk,
                          Entry&& entry)
{
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = ix.find(block, open, at);
        if (start == npos)
            return count;
        const std::size_t from = start + open.size();
        std::size_t stop = npos;
        Marks marks;
        if (!walk(from, stop, marks)) {
            const text::Sighting seen = ix.findNoting(block, from, from + 1, close, kGuest, kRecordMark);
            if (seen.stop == npos)
                return count;
            stop = seen.stop;
            const std::size_t to = utf8::previousStart(block, stop);
            const auto inside = [&](std::size_t at, std::size_t size) { return at != npos && at + size <= to; };
            marks = Marks{true, inside(seen.seen[0], kGuest.size()), inside(seen.seen[1], kRecordMark.size())};
        }
        const std::size_t to = utf8::previousStart(block, stop);
        ++count;
        if (!entry(block.substr(from, to - from), marks))
            return count;
        at = stop + close.size();
    }
}

constexpr auto kNoWalk = [](std::size_t, std::size_t&, Marks&) { return false; };

// A walked record at the end of a list: a record made from its views in
// its place (each text built once, not built and then moved), or the views.
struct MadeRecord {
    const RecordView& fields;
    operator PlayerRecord() const { return fields.toRecord(); }
};
void addWalked(std::vector<PlayerRecord>& records, const RecordView& fields)
{
    records.emplace_back(MadeRecord{fields});
}
void addWalked(RecordViews& records, const RecordView& fields)
{
    records.emplace_back() = fields;
}

EntryScan scanEntry(const PageIndex& ix, SV markup, Marks marks, ParserVariant variant, LineBreaks lines,
                    PlayerRecord& rec, std::string& t, Misses* misses = nullptr);

// Appends the record of a markup or stretch unless it is a guest's; false
// when a line break was reached.
template <typename Records>
bool addRecord(const PageIndex& ix, SV markup, Marks marks, ParserVariant variant, LineBreaks lines, Records& records,
               std::string& scratch, Misses* misses = nullptr)
{
    PlayerRecord& rec = records.emplace_back();
    switch (scanEntry(ix, markup, marks, variant, lines, rec, scratch, misses)) {
    case EntryScan::Record: return true;
    case EntryScan::Guest: records.pop_back(); return true;
    case EntryScan::LineBreakReached: break;
    }
    records.pop_back();
    return false;
}

// The same into views: the texts the searches cut are kept by the list.
bool addRecord(const PageIndex& ix, SV markup, Marks marks, ParserVariant variant, LineBreaks lines,
               RecordViews& records, std::string& scratch, Misses* misses = nullptr)
{
    PlayerRecord rec;
    switch (scanEntry(ix, markup, marks, variant, lines, rec, scratch, misses)) {
    case EntryScan::Record: records.keep(std::move(rec)); return true;
    case EntryScan::Guest: return true;
    case EntryScan::LineBreakReached: break;
    }
    return false;
}

}  // namespace

std::optional<AuthorLine> scanAuthorLine(std::string_view page)
{
    // Both openings hold the author's class at the same place, so neither
    // starts before the first of it less that many characters, and a page
    // without it is searched once rather than once for each opening.
    const std::size_t cls = text::find(page, kAuthorClass);
    if (cls == npos)
        return std::nullopt;
    static_assert(kAuthor.open.text.find(kAuthorClass.text) == kAuthorUp.open.text.find(kAuthorClass.text));
    const std::size_t from = cls - std::min(cls, kAuthor.open.text.find(kAuthorClass.text));
    if (auto line = scanAuthor(page, kAuthor, from))
        return line;
    return scanAuthor(page, kAuthorUp, from);
}

namespace {

// The page from the players container on (the whole page without one).
SV fromPlayersOpen(SV page)
{
    std::size_t start = text::find(page, kPlayersOpen);
    if (start == npos)
        start = text::find(page, kPlayersOpenUp);
    if (start == npos)
        start = 0;
    return page.substr(start);
}

// scanPlayersBlock, with `ix` left indexing the page from the block's start
// on.
std::optional<SV> cutPlayersBlock(SV page, LineBreaks lines, PageIndex& ix)
{
    const SV rest = fromPlayersOpen(page);
    ix.build(rest);

    std::size_t end = npos;
    for (const Marker& marker : kBlockEnds) {
        end = text::find(rest, marker);
        if (end != npos)
            break;
    }
    std::size_t keep;
    if (end != npos) {
        // The end markers hold no line break: the count goes through the
        // marker (or its first 25 characters) and at most one character on,
        // and a break there ends the block the same way in both forms.
        keep = utf8::advance(rest, end, kBlockEndKeep + 1);
    } else {
        keep = utf8::advance(rest, 0, kBlockEndKeep);
        if (lines == LineBreaks::AsSaved && ix.hasLineBreak(rest.substr(0, keep)))
            return std::nullopt;
    }
    return rest.substr(0, keep);
}

}  // namespace

std::optional<std::string_view> scanPlayersBlock(std::string_view page, LineBreaks lines)
{
    PageIndex ix;
    return cutPlayersBlock(page, lines, ix);
}

std::vector<std::string_view> scanPlayerMarkups(std::string_view block)
{
    const PageIndex ix(block);
    std::vector<std::string_view> markups;
    const auto add = [&](SV markup, Marks) {
        markups.push_back(markup);
        return true;
    };
    if (forEachMarkup(ix, block, kPlayerOpen, kPlayerClose, kNoWalk, add) == 0)
        forEachMarkup(ix, block, kPlayerOpenUp, kPlayerCloseUp, kNoWalk, add);
    return markups;
}

namespace {

// scanRecord with the caller's scratch text, so that a page's fields need no
// allocation of their own on the way.
EntryScan scanEntry(const PageIndex& ix, SV markup, Marks marks, ParserVariant variant, LineBreaks lines,
                    PlayerRecord& rec, std::string& t, Misses* misses)
{
    SV p = markup;
    if (marks.known ? marks.guest : ix.find(p, kGuest) != npos)
        return EntryScan::Guest;
    if (marks.known) {
        RecordView fields;
        if (SiteEntryWalk(markup).readFields(fields, SiteEntryWalk::Reach::Fields)) {
            fields.record = marks.record ? kRecordYes : kRecordNo;
            rec = fields.toRecord();
            return EntryScan::Record;
        }
    }

    Watch watch{lines == LineBreaks::AsSaved, ix};
    watch.misses = misses;
    const bool up = variant == ParserVariant::Full;  // upper case after the time
    rec.record = (marks.known ? marks.record : ix.find(p, kRecordMark) != npos) ? kRecordYes : kRecordNo;

    // Position: the last four characters before the five that precede the
    // closing tag, after the first ">" among them.
    const Hit ins = seek(p, kIns, kInsUp, true, watch);
    if (const std::size_t k = ins.pos; k != npos) {
        const PositionSpan span = positionSpan(p, k);
        watch.look(p.substr(span.begin, k - span.begin));
        rec.position.assign(positionText(p, span));
    }

    dropThrough(p, kBitmore, kBitmoreUp, true, watch);

    // The time's closing is looked for in both cases; the cut through it
    // only where the variant allows, so an upper-case one counts as absent.
    // Where the figure's opening leads its text, as on the site's pages, the
    // figure is cut from the page where it lies.
    const Hit d = seek(p, kDivDiv, kDivDivUp, true, watch);
    if (d.pos != npos) {
        const SV text = p.substr(0, d.pos);
        if (text.starts_with(kBitmore.text)) {
            const SV figure = text.substr(kBitmore.size());
            const std::size_t end = findShort(figure, kSpanSpan, kSpanSpanUp, true);
            rec.time.assign(figure.substr(0, end));
            if (end != npos)
                rec.time.append(figure.substr(end + kSpanSpan.size()));
            watch.look(figure);
        } else {
            removeFirstInto(ix, t, text, kBitmore, kBitmoreUp, true);
            removeFirst(t, kSpanSpan, kSpanSpanUp, true);
            setField(rec.time, t, watch);
        }
    }

    dropAt(p, kDivDiv.size(), up || !d.upper ? d : Hit{}, watch);
    dropThroughLeading(p, kBitmore, kBitmoreUp, up, watch);

    const Hit r = seek(p, kDivDiv, kDivDivUp, up, watch);
    if (r.pos != npos) {
        const SV text = p.substr(0, r.pos);
        if (text.starts_with(kBitmore.text)) {
            SV figure = text.substr(kBitmore.size());
            figure = figure.substr(0, findShort(figure, kSpanSpan, kSpanSpanUp, up));
            setField(rec.speed, figure.substr(0, figure.find('.')), watch);
        } else {
            removeFirstInto(ix, t, text, kBitmore, kBitmoreUp, up);
            cutFrom(t, kSpanSpan, kSpanSpanUp, up);
            if (const auto dot = t.find('.'); dot != npos)
                t.erase(dot);
            setField(rec.speed, t, watch);
        }
    }

    dropAt(p, kDivDiv.size(), r, watch);
    dropThroughLeading(p, kBitmore, kBitmoreUp, up, watch);

    const Hit v = seek(p, kErrOpen, kErrOpenUp, up, watch);
    if (v.pos != npos) {
        const SV text = p.substr(0, v.pos);
        if (text.starts_with(kBitmore.text)) {
            const SV figure = text.substr(kBitmore.size());
            setField(rec.errors, figure.substr(0, findShort(figure, kSpanSpan, kSpanSpanUp, up)), watch);
        } else {
            removeFirstInto(ix, t, text, kBitmore, kBitmoreUp, up);
            cutFrom(t, kSpanSpan, kSpanSpanUp, up);
            setField(rec.errors, t, watch);
        }
    }

    // An error share's opening begins with the errors' opening of its case,
    // so neither comes before the first of those.
    std::size_t w = v.pos != npos && !v.upper ? ix.find(p, kPctOpen, v.pos) : npos;
    if (w == npos && v.pos != npos && !v.upper)
        watch.missed(kPctOpen, p.substr(v.pos));
    if (w == npos && up) {
        w = ix.find(p, kPctOpenUp, v.upper ? v.pos : 0);
        if (w == npos)
            watch.missed(kPctOpenUp, p.substr(v.upper ? v.pos : 0));
    }
    if (w != npos) {
        // Right after the lower-case marker, counted in characters: one past
        // the upper-case one, which is a character shorter.
        const std::size_t upperEnd = w + kPctOpenUp.size();
        if (upperEnd >= p.size())
            watch.reachedEnd();
        const std::size_t from = utf8::advance(p, upperEnd, kPctOpen.size() - kPctOpenUp.size());
        watch.look(p.substr(upperEnd, from - upperEnd));
        const SV rest = p.substr(from);
        const Hit end = seek(rest, kPctClose, kPctCloseUp, up, watch);
        if (end.pos != npos)
            setField(rec.errorPct, rest.substr(0, end.pos), watch);
    }

    dropThrough(p, kRang, kRang, false, watch);
    if (p.empty())
        watch.reachedEnd();
    // Only an ASCII digit names a rank; a line break is none in either form.
    if (p.empty() || static_cast<unsigned char>(p.front()) >= 0x80)
        rec.rank.clear();
    else
        rec.rank.assign(rankNameView(static_cast<char32_t>(p.front())));

    // The cut takes the opening parenthesis of the profile call as well, so
    // the ID is the bare number.
    {
        const std::size_t m = ix.find(p, kMouseOut);
        if (m == npos)
            watch.missed(kMouseOut, p);
        const std::size_t from = m != npos ? m + kMouseOut.size() : 0;
        const std::size_t n = utf8::advance(p, from, m != npos ? 1 : kMouseOut.size());
        if (n >= p.size())
            watch.reachedEnd();
        watch.look(p.substr(from, n - from));
        p.remove_prefix(std::min(n, p.size()));
    }
    const Hit e = seek(p, kIdEnd, kIdEnd, false, watch);
    if (e.pos != npos)
        setField(rec.id, p.substr(0, e.pos), watch);
    dropAt(p, kIdEnd.size(), e, watch);

    const Hit nickEnd = seek(p, kNickEnd, kNickEndUp, up, watch);
    if (nickEnd.pos != npos)
        setField(rec.nick, p.substr(0, nickEnd.pos), watch);
    return watch.reached ? EntryScan::LineBreakReached : EntryScan::Record;
}

}  // namespace

EntryScan scanRecord(std::string_view markup, ParserVariant variant, LineBreaks lines, PlayerRecord& record)
{
    const PageIndex ix(markup);
    std::string scratch;
    return scanEntry(ix, markup, Marks{}, variant, lines, record, scratch);
}

namespace {

// A page whose players block is a run of entries in the site's markup, one
// after the other with line breaks between, read by walking them: the
// block needs no index, and its end is looked for past the last entry only.
// No end marker can stand inside the run (each needs a quote its text has
// in none of the run's places), and none stands before it, as checked; so
// the first of each end marker is where a search of the whole block would
// find it. False, with `records` as they were, where the page is not such a
// page; scanRacePage's searches then read it.
template <typename Records>
bool walkRacePage(SV page, Records& records, bool* stretchesAlike)
{
    const SV rest = fromPlayersOpen(page);
    const std::size_t first = text::find(rest, kPlayerOpen);
    if (first == npos)
        return false;
    const SV before = rest.substr(0, first + kPlayerOpen.size());
    for (const Marker& marker : kBlockEnds)
        if (text::find(before, marker) != npos)
            return false;

    const std::size_t countBefore = records.size();
    // Room for the entries of a page at the site's size of an entry.
    records.reserve(countBefore + rest.size() / 1024 + 1);
    const auto giveUp = [&] {
        records.resize(countBefore);
        return false;
    };
    // The last entry of the run: where its markup starts and ends, what it
    // held, and where its closing ends.
    std::size_t from = 0, to = 0, after = 0;
    bool guest = false, recordMark = false, withoutPosition = false;
    for (std::size_t at = first;;) {
        from = at + kPlayerOpen.size();
        SiteEntryWalk walk(rest.substr(from));
        RecordView fields;
        if (!walk.readFields(fields, SiteEntryWalk::Reach::WholeEntry) || walk.nickQuoted())
            return giveUp();
        const std::size_t closing = walk.readClosing();
        if (closing == npos)
            return giveUp();
        guest = walk.guest();
        recordMark = walk.recordMark();
        withoutPosition = walk.withoutPosition();
        if (!guest) {
            fields.record = recordMark ? kRecordYes : kRecordNo;
            addWalked(records, fields);
        }
        to = from + closing - 1;  // the "." before the closing
        after = from + closing + kPlayerClose.size();
        std::size_t next = after;
        while (next < rest.size() && (rest[next] == '\r' || rest[next] == '\n'))
            ++next;
        if (!rest.substr(next).starts_with(kPlayerOpen.text))
            break;
        at = next;
    }

    std::size_t end = npos;
    for (const Marker& marker : kBlockEnds) {
        end = text::find(rest, marker, to);
        if (end != npos)
            break;
    }
    if (end == npos)
        return giveUp();
    const SV b = rest.substr(0, utf8::advance(rest, end, kBlockEndKeep + 1));
    // An opening after the run, in the block, is one more entry or stretch.
    if (text::find(b, kPlayerOpen, after) != npos)
        return giveUp();

    if (stretchesAlike) {
        // The last stretch runs to the block's end: what the searches of its
        // markup missed, or did not look for, may stand in its tail, and an
        // upper-case opening there starts a stretch of its own.
        const auto inTail = [&](const Marker& marker) {
            return text::find(b, marker, std::max(from, to + 1 > marker.size() ? to + 1 - marker.size() : 0)) != npos;
        };
        bool alike = text::find(b, kPlayerOpenUp, after) == npos;
        if ((!guest && inTail(kGuest)) || (!recordMark && inTail(kRecordMark)))
            alike = false;
        if (!guest && withoutPosition && (inTail(kIns) || inTail(kInsUp)))
            alike = false;
        *stretchesAlike = alike;
    }
    return true;
}

}  // namespace

namespace {

template <typename Records>
bool scanRacePageInto(SV page, LineBreaks lines, ParserVariant variant, Records& records, bool* stretchesAlike)
{
    if (walkRacePage(page, records, stretchesAlike))
        return true;
    if (stretchesAlike)
        *stretchesAlike = false;
    PageIndex ix;
    const auto block = cutPlayersBlock(page, lines, ix);
    if (!block)
        return false;
    const SV b = *block;
    // Room for the entries of a page at the site's size of an entry.
    records.reserve(records.size() + b.size() / 1024 + 1);
    bool complete = true;
    std::string scratch;

    // Whether the stretches read the same, entry by entry: a stretch runs
    // from an opening to the next one, so it is the markup and what follows
    // it up to that opening. What the scan found inside the markup it finds
    // there in the stretch too; what it missed, the tail may hold (whole, or
    // completing what the markup's end begins), and the tail may hold an
    // opening of its own.
    bool alike = stretchesAlike != nullptr;
    std::size_t expectedOpening = npos;  // where the last stretch ends
    const auto stretchEnd = [&](std::size_t from) {
        expectedOpening = ix.find(b, kPlayerOpen, from);
        if (expectedOpening != npos)
            return expectedOpening;
        // Past the last lower-case opening, an upper-case one would start
        // another stretch.
        if (ix.find(b, kPlayerOpenUp, from) != npos)
            alike = false;
        return b.size();
    };
    // Whether a marker missed from `from` on stands in the stretch, ending
    // in its tail.
    const auto inTail = [&](const Marker& marker, std::size_t from, std::size_t to, std::size_t end) {
        const std::size_t start = std::max(from, to + 1 > marker.size() ? to + 1 - marker.size() : 0);
        return ix.find(b.substr(0, end), marker, start) != npos;
    };

    // Entries in the site's markup are read by one walk each, the rest by
    // the searches.
    bool walked = false;
    bool walkedWithoutPosition = false;
    const auto walk = [&](std::size_t from, std::size_t& closing, Marks& marks) {
        SiteEntryWalk entryWalk(b.substr(from));
        RecordView fields;
        if (entryWalk.readFields(fields, SiteEntryWalk::Reach::WholeEntry) && !entryWalk.nickQuoted() &&
            !entryWalk.guest()) {
            if (const std::size_t at = entryWalk.readClosing(); at != npos) {
                closing = from + at;
                marks = Marks{true, false, entryWalk.recordMark()};
                fields.record = marks.record ? kRecordYes : kRecordNo;
                addWalked(records, fields);
                walked = true;
                walkedWithoutPosition = entryWalk.withoutPosition();
                return true;
            }
        }
        return false;
    };
    const auto add = [&](SV markup, Marks marks) {
        Misses misses;
        const std::size_t countBefore = records.size() - (walked ? 1 : 0);
        if (walked) {
            // What the searches would have missed: the position's closing,
            // looked for in the whole markup in both cases.
            if (walkedWithoutPosition) {
                misses.add(kIns, markup.data());
                misses.add(kInsUp, markup.data());
            }
            complete = true;
        } else {
            complete = addRecord(ix, markup, marks, variant, lines, records, scratch, alike ? &misses : nullptr);
        }
        walked = false;
        if (alike) {
            const auto from = static_cast<std::size_t>(markup.data() - b.data());
            const std::size_t to = from + markup.size();
            if (expectedOpening != npos && expectedOpening + kPlayerOpen.size() != from)
                alike = false;
            const std::size_t end = stretchEnd(from);
            if ((!marks.guest && inTail(kGuest, from, to, end)) ||
                (!marks.record && inTail(kRecordMark, from, to, end)))
                alike = false;
            if (records.size() > countBefore) {
                if (misses.atEnd)
                    alike = false;
                for (int i = 0; i < misses.count && alike; ++i) {
                    const Misses::Miss& miss = misses.list[i];
                    if (inTail(*miss.marker, static_cast<std::size_t>(miss.from - b.data()), to, end))
                        alike = false;
                }
            }
        }
        return complete;
    };
    // Upper-case entries count only on a page without lower-case ones.
    if (forEachMarkup(ix, b, kPlayerOpen, kPlayerClose, walk, add) == 0) {
        alike = false;
        forEachMarkup(ix, b, kPlayerOpenUp, kPlayerCloseUp, kNoWalk, add);
    }
    // An opening after the last markup starts a stretch of its own.
    if (stretchesAlike)
        *stretchesAlike = alike && complete && expectedOpening == npos;
    return complete;
}

}  // namespace

bool scanRacePage(std::string_view page, LineBreaks lines, ParserVariant variant, std::vector<PlayerRecord>& records,
                  bool* stretchesAlike)
{
    return scanRacePageInto(page, lines, variant, records, stretchesAlike);
}

bool scanRacePage(std::string_view page, LineBreaks lines, ParserVariant variant, RecordViews& records,
                  bool* stretchesAlike)
{
    return scanRacePageInto(page, lines, variant, records, stretchesAlike);
}

namespace {

// Calls `entry` with the page's index, every stretch of its players block
// and the guest and record markers noted in it; false when the block could
// not be cut or `entry` said stop.
template <typename Entry>
bool forEachStretch(std::string_view page, LineBreaks lines, Entry&& entry)
{
    PageIndex ix;
    const auto block = cutPlayersBlock(page, lines, ix);
    if (!block)
        return false;
    const SV b = *block;
    const auto nextMarker = [&](std::size_t from) {
        const std::size_t p = ix.find(b, kPlayerOpen, from);
        return p != npos ? p : ix.find(b, kPlayerOpenUp, from);
    };
    // Once no lower-case opening follows, none follows a later one either,
    // and the search goes for the upper-case ones alone: a page of those
    // would otherwise be searched to its end for every entry.
    bool lowerAhead = true;
    for (std::size_t at = nextMarker(0); at != npos;) {
        const std::size_t start = at + kPlayerOpen.size();
        // The search for the next opening notes the guest and record markers
        // on the way; an upper-case opening is looked for only without a
        // lower-case one, as nextMarker does.
        text::Sighting seen;
        if (lowerAhead) {
            seen = ix.findNoting(b, start, start, kPlayerOpen, kGuest, kRecordMark);
            lowerAhead = seen.stop != npos;
        }
        if (!lowerAhead)
            seen = ix.findNoting(b, start, start, kPlayerOpenUp, kGuest, kRecordMark);
        at = seen.stop;
        const std::size_t end = at == npos ? b.size() : at;
        const auto inside = [&](std::size_t pos, std::size_t size) { return pos != npos && pos + size <= end; };
        const Marks marks{true, inside(seen.seen[0], kGuest.size()), inside(seen.seen[1], kRecordMark.size())};
        if (!entry(ix, b.substr(start, end - start), marks))
            return false;
    }
    return true;
}

}  // namespace

bool scanStretches(std::string_view page, LineBreaks lines, ParserVariant variant, std::vector<PlayerRecord>& records)
{
    std::string scratch;
    return forEachStretch(page, lines, [&](const PageIndex& ix, SV stretch, Marks marks) {
        return addRecord(ix, stretch, marks, variant, lines, records, scratch);
    });
}

bool scanStretches(std::string_view page, LineBreaks lines, ParserVariant variant,
                   const std::function<void(PlayerRecord&)>& take)
{
    std::string scratch;
    return forEachStretch(page, lines, [&](const PageIndex& ix, SV stretch, Marks marks) {
        PlayerRecord record;
        switch (scanEntry(ix, stretch, marks, variant, lines, record, scratch)) {
        case EntryScan::Record: take(record); return true;
        case EntryScan::Guest: return true;
        case EntryScan::LineBreakReached: break;
        }
        return false;
    });
}

}  // namespace tabulon
