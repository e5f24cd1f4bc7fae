// Feeds arbitrary bytes through the race page reader the way a saved page
// reaches it, and checks the few things every parse must keep no matter how
// broken the page is.

#include "common/Utf8.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_race_page: %s\n", what);
    std::abort();
}

// Everything the parser hands on ends up in grids and exported files, which
// assume UTF-8; a cut inside a character would corrupt them.
void checkText(const std::string& text, const char* what)
{
    if (!tabulon::utf8::isValid(text))
        fail(what);
}

void checkRecord(const tabulon::PlayerRecord& r)
{
    checkText(r.record, "record flag is not UTF-8");
    checkText(r.position, "position is not UTF-8");
    checkText(r.time, "time is not UTF-8");
    checkText(r.speed, "speed is not UTF-8");
    checkText(r.errors, "errors is not UTF-8");
    checkText(r.errorPct, "error percentage is not UTF-8");
    checkText(r.rank, "rank is not UTF-8");
    checkText(r.id, "id is not UTF-8");
    checkText(r.nick, "nick is not UTF-8");
    if (r.record != tabulon::kRecordYes && r.record != tabulon::kRecordNo)
        fail("record flag is neither yes nor no");
}

void parseWhole(std::string_view pageText)
{
    // Both variants decide the same way which entries are guests, so they
    // must agree on how many players the page has.
    std::size_t counts[2] = {0, 0};
    int index = 0;
    for (auto variant : {tabulon::ParserVariant::Full, tabulon::ParserVariant::LowerAfterTime}) {
        tabulon::AuthorTable authors;
        const auto records = tabulon::parseRacePage(pageText, variant, authors);
        if (authors.counter > 1)
            fail("one page added more than one author line");
        if (authors.counter == 1) {
            checkText(authors.grid.cell(0, 0), "author is not UTF-8");
            checkText(authors.grid.cell(1, 0), "title is not UTF-8");
        }
        for (const auto& r : records)
            checkRecord(r);
        counts[index++] = records.size();
    }
    if (counts[0] != counts[1])
        fail("the two variants found a different number of players");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string pageText = tabulon::pageTextFromBytes(bytes);
    parseWhole(pageText);

    // The pieces on their own, on text that did not go through the page
    // buffer: their callers may hand them anything that is UTF-8.
    if (tabulon::utf8::isValid(bytes)) {
        const std::string block = tabulon::playersBlock(bytes);
        checkText(block, "players block is not UTF-8");
        const auto markups = tabulon::playerMarkups(block);
        for (std::string_view markup : markups) {
            const auto full = tabulon::extractRecord(markup, tabulon::ParserVariant::Full);
            const auto lower = tabulon::extractRecord(markup, tabulon::ParserVariant::LowerAfterTime);
            if (full.has_value() != lower.has_value())
                fail("the variants disagree about a guest");
            if (full)
                checkRecord(*full);
            if (lower)
                checkRecord(*lower);
        }
        for (auto variant : {tabulon::ParserVariant::Full, tabulon::ParserVariant::LowerAfterTime})
            if (const auto rec = tabulon::extractRecord(bytes, variant))
                checkRecord(*rec);
    }
    return 0;
}
