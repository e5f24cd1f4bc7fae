// Holds the page scanner to the patterns: feeds arbitrary pages to both
// readings and stops at the first difference. The scanner reads a page with
// its line breaks as saved, the patterns read it normalised, so inputs with
// line breaks of every form in every place are what this is about. It also
// holds the scanner's claim that a page's entries read as its stretches do,
// and the reading of the stretches record by record to the one that lists them.

#include "common/Utf8.h"
#include "reading/PageScanner.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tabulon::ParserVariant;
using tabulon::PlayerRecord;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_page_scanner: %s\n", what);
    std::abort();
}

bool sameRecord(const PlayerRecord& a, const PlayerRecord& b)
{
    return a.record == b.record && a.position == b.position && a.time == b.time && a.speed == b.speed &&
           a.errors == b.errors && a.errorPct == b.errorPct && a.rank == b.rank && a.id == b.id && a.nick == b.nick;
}

bool sameRecords(const std::vector<PlayerRecord>& a, const std::vector<PlayerRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i]))
            return false;
    return true;
}

bool sameAuthors(const tabulon::AuthorTable& a, const tabulon::AuthorTable& b)
{
    return a.counter == b.counter && a.grid.cell(0, 0) == b.grid.cell(0, 0) && a.grid.cell(1, 0) == b.grid.cell(1, 0);
}

// Malformed bytes would only make both readings see an empty page; each one
// becomes "?" so that the rest of the input still counts.
std::string asUtf8(std::string_view bytes)
{
    if (tabulon::utf8::isValid(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (i + len <= bytes.size() && tabulon::utf8::isValid(bytes.substr(i, len))) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

void compareWholePages(std::string_view page, const std::string& normalised)
{
    for (auto variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
        tabulon::AuthorTable scanned, defined;
        if (!sameRecords(tabulon::parseRacePage(page, variant, scanned),
                         tabulon::parseRacePageByPatterns(page, variant, defined)))
            fail("the page's records differ");
        if (!sameAuthors(scanned, defined))
            fail("the author lines differ");
        // As views of the page, the way a run places them.
        tabulon::RecordViews views;
        tabulon::AuthorTable viewed;
        tabulon::parseRacePage(page, variant, viewed, views);
        std::vector<PlayerRecord> fromViews;
        for (const tabulon::RecordView& view : views)
            fromViews.push_back(view.toRecord());
        if (!sameRecords(fromViews, tabulon::parseRacePageByPatterns(page, variant, defined)))
            fail("the page's records as views differ");
        const auto stretches = tabulon::parseStretchesByPatterns(page, variant);
        if (!sameRecords(tabulon::parseStretches(page, variant), stretches))
            fail("the records of the stretches differ");
        std::vector<PlayerRecord> handed;
        tabulon::forEachStretchRecord(page, variant, [&](PlayerRecord& record) { handed.push_back(record); });
        if (!sameRecords(handed, stretches))
            fail("the records of the stretches handed on one by one differ");
        // Where the entries' records are said to serve for the stretches,
        // they must be the stretches' records.
        bool alike = false;
        tabulon::AuthorTable unused;
        const auto entries = tabulon::parseRacePage(page, variant, unused, &alike);
        if (alike && !sameRecords(entries, stretches))
            fail("the entries were taken for stretches that read otherwise");

        // Each way of the scanner on its own: as saved where it gets through,
        // and over the normalised text.
        std::vector<PlayerRecord> asSaved, onNormalised;
        const auto expected = tabulon::parseRacePageByPatterns(normalised, variant, defined);
        if (tabulon::scanRacePage(page, tabulon::LineBreaks::AsSaved, variant, asSaved) &&
            !sameRecords(asSaved, expected))
            fail("the scan as saved differs");
        if (!tabulon::scanRacePage(normalised, tabulon::LineBreaks::Normalised, variant, onNormalised))
            fail("the scan of normalised text stopped at a line break");
        if (!sameRecords(onNormalised, expected))
            fail("the scan of the normalised text differs");
    }
}

void comparePieces(std::string_view page, const std::string& normalised)
{
    const auto line = tabulon::scanAuthorLine(page);
    const auto definedLine = tabulon::findAuthorLine(normalised);
    if (line.has_value() != definedLine.has_value() ||
        (line && (line->author != definedLine->author || line->title != definedLine->title)))
        fail("the author line differs");

    const std::string block = tabulon::playersBlock(normalised);
    const auto markups = tabulon::scanPlayerMarkups(block);
    const auto definedMarkups = tabulon::playerMarkups(block);
    if (markups != definedMarkups)
        fail("the markups of a normalised block differ");
    if (const auto saved = tabulon::scanPlayersBlock(page, tabulon::LineBreaks::AsSaved)) {
        const auto savedMarkups = tabulon::scanPlayerMarkups(*saved);
        if (savedMarkups.size() != definedMarkups.size())
            fail("the number of markups in the block as saved differs");
    }

    // The whole input as one player's markup, as saved and normalised.
    for (auto variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
        const auto defined = tabulon::extractRecord(normalised, variant);
        PlayerRecord onNormalised;
        const auto scan = tabulon::scanRecord(normalised, variant, tabulon::LineBreaks::Normalised, onNormalised);
        if (scan == tabulon::EntryScan::LineBreakReached)
            fail("the fields of normalised text stopped at a line break");
        if ((scan == tabulon::EntryScan::Guest) != !defined.has_value() ||
            (defined && !sameRecord(onNormalised, *defined)))
            fail("the fields of a normalised markup differ");
        PlayerRecord asSaved;
        if (tabulon::scanRecord(page, variant, tabulon::LineBreaks::AsSaved, asSaved) == tabulon::EntryScan::Record &&
            (!defined || !sameRecord(asSaved, *defined)))
            fail("the fields of a markup as saved differ");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string page = asUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string normalised = tabulon::normaliseLineBreaks(page);
    compareWholePages(page, normalised);
    comparePieces(page, normalised);
    return 0;
}
