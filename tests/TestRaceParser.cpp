#include "reading/PageScanner.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;
using testing::pageMarkup;
using testing::replaceAll;

// Both readings of a page text: the scanner the run uses, and the patterns
// that define what a page yields. They must agree; the scanner's records and
// author lines are returned.
std::vector<PlayerRecord> parseText(const std::string& text, ParserVariant variant, AuthorTable& authors)
{
    AuthorTable defined = authors;
    auto records = parseRacePage(text, variant, authors);
    EXPECT_EQ(records, parseRacePageByPatterns(text, variant, defined));
    EXPECT_EQ(authors.counter, defined.counter);
    for (int row = 0; row < authors.counter; ++row) {
        EXPECT_EQ(authors.grid.cell(0, row), defined.grid.cell(0, row));
        EXPECT_EQ(authors.grid.cell(1, row), defined.grid.cell(1, row));
    }
    return records;
}

// The fields of one markup (normalised), cut by both readings.
std::optional<PlayerRecord> fields(std::string_view markup, ParserVariant variant)
{
    auto defined = extractRecord(markup, variant);
    PlayerRecord scanned;
    const EntryScan scan = scanRecord(markup, variant, LineBreaks::Normalised, scanned);
    EXPECT_EQ(scan == EntryScan::Guest, !defined.has_value());
    if (defined) {
        EXPECT_EQ(scanned, *defined);
    }
    return defined;
}

std::vector<PlayerRecord> parse(const Page& page, ParserVariant variant = ParserVariant::Full)
{
    AuthorTable authors;
    return parseText(normaliseLineBreaks(pageMarkup(page)), variant, authors);
}

// Pages read one after the other into one list of views read as each page
// alone: nothing of an earlier page's records, or of the texts the list kept
// for them, stays.
TEST(RaceParser, ListOfViewsKeepsNothingOfEarlierPages)
{
    const std::string longNick = "Очень_длинный_ник_гонщика";
    Entry full{"12", "04:28", "1003", "11", "2,5", "9", "48268", longNick, true};
    Entry leaver = full;
    leaver.position.clear();
    leaver.nick = "x";
    Entry bare{"3", "", "", "", "", "x", "", "y", false};
    Entry guest;
    guest.guest = true;
    Page upper{{full, bare}};
    upper.upper = true;
    Entry twoLinePlace = full;  // read from the normalised text
    twoLinePlace.position = "1\n2";
    const std::vector<std::string> pages = {
        pageMarkup(Page{{full, full, full}}),
        pageMarkup(Page{{leaver, guest, bare}}),
        pageMarkup(Page{{}}),
        pageMarkup(upper),
        normaliseLineBreaks(pageMarkup(Page{{bare, full}})),
        pageMarkup(Page{{twoLinePlace, bare}}),
        pageMarkup(Page{{leaver}}),
    };
    RecordViews list;
    AuthorTable listAuthors;
    AuthorTable alone;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        parseRacePage(pages[i], ParserVariant::Full, listAuthors, list);
        std::vector<PlayerRecord> records;
        for (const RecordView& view : list)
            records.push_back(view.toRecord());
        EXPECT_EQ(records, parseRacePage(pages[i], ParserVariant::Full, alone)) << "page " << i + 1;
    }
    EXPECT_EQ(listAuthors.counter, alone.counter);
}

TEST(RaceParser, ReadsEveryField)
{
    Entry a;
    Entry b{"12", "04:28", "1003", "0", "0", "9", "48268", "=Stalker=", true};
    const auto records = parse(Page{{a, b}});
    ASSERT_EQ(records.size(), 2u);
    const PlayerRecord& r = records[0];
    EXPECT_EQ(r.record, "Нет");
    EXPECT_EQ(r.position, "7 ");
    EXPECT_EQ(r.time, "01:25");
    EXPECT_EQ(r.speed, "299");
    EXPECT_EQ(r.errors, "5");
    EXPECT_EQ(r.errorPct, "1,19");
    EXPECT_EQ(r.rank, "Любитель");
    EXPECT_EQ(r.id, "1391847");
    EXPECT_EQ(r.nick, "lynx_raven");
    const PlayerRecord& s = records[1];
    EXPECT_EQ(s.record, "ДА");
    EXPECT_EQ(s.position, "12 ");
    EXPECT_EQ(s.speed, "1003");
    EXPECT_EQ(s.rank, "Экстракибер");
    EXPECT_EQ(s.nick, "=Stalker=");
}

TEST(RaceParser, GuestsGiveNoRecordEvenWithARecordMark)
{
    Entry guest;
    guest.guest = true;
    guest.record = true;
    Entry player;
    const auto records = parse(Page{{guest, player, guest}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nick, "lynx_raven");
}

TEST(RaceParser, RankDigits)
{
    const struct {
        const char* digit;
        const char* rank;
    } cases[] = {{"1", "Новичок"}, {"5", "Гонщик"}, {"6", "Маньяк"}, {"8", "Кибергонщик"}, {"0", ""}, {"x", ""}};
    for (const auto& c : cases) {
        Entry e;
        e.rankDigit = c.digit;
        const auto records = parse(Page{{e}});
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].rank, c.rank) << c.digit;
    }
}

TEST(RaceParser, PositionsAsPrinted)
{
    const struct {
        const char* printed;
        const char* position;
    } cases[] = {{"1", "1 "},   {"13", "13 "},    {"100", "100 "}, {"1000", "000 "},    {"№7", "№7 "},
                 {"7й", "7й "}, {"ёёёё", "ёёё "}, {"a№", "a№ "},   {"12345678", "678 "}};
    for (const auto& c : cases) {
        Entry e;
        e.position = c.printed;
        EXPECT_EQ(parse(Page{{e}})[0].position, c.position) << c.printed;
    }
}

TEST(RaceParser, UpperCaseTagsPerVariant)
{
    Page page{{Entry{}}};
    page.upper = true;

    const auto full = parse(page, ParserVariant::Full);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].speed, "299");
    EXPECT_EQ(full[0].errors, "5");
    EXPECT_EQ(full[0].errorPct, "1,19");
    EXPECT_EQ(full[0].nick, "lynx_raven");
    EXPECT_EQ(full[0].position, "7 ");
    EXPECT_EQ(full[0].time, "01:25");

    const auto lower = parse(page, ParserVariant::LowerAfterTime);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].record, "Нет");
    EXPECT_EQ(lower[0].position, "7 ");
    EXPECT_EQ(lower[0].time, "01:25");
    EXPECT_EQ(lower[0].rank, "Любитель");
    EXPECT_EQ(lower[0].id, "1391847");
    EXPECT_EQ(lower[0].speed, "");
    EXPECT_EQ(lower[0].errors, "");
    EXPECT_EQ(lower[0].errorPct, "");
    EXPECT_EQ(lower[0].nick, "");
}

TEST(RaceParser, UpperCaseAuthorLine)
{
    Page page{{Entry{}}};
    page.upper = true;
    AuthorTable authors;
    parseText(normaliseLineBreaks(pageMarkup(page)), ParserVariant::Full, authors);
    ASSERT_EQ(authors.counter, 1);
    EXPECT_EQ(authors.grid.cell(0, 0), "Лев Толстой");
    EXPECT_EQ(authors.grid.cell(1, 0), "Война и мир");
}

TEST(RaceParser, AuthorTableHasNoGaps)
{
    AuthorTable authors;
    for (int race = 1; race <= 11; ++race) {
        Page page{{Entry{}}};
        page.withAuthor = race != 4;
        page.author = "A" + std::to_string(race);
        page.title = "T" + std::to_string(race);
        parseText(normaliseLineBreaks(pageMarkup(page)), ParserVariant::Full, authors);
    }
    EXPECT_EQ(authors.counter, 10);
    EXPECT_EQ(authors.grid.cell(0, 2), "A3");
    EXPECT_EQ(authors.grid.cell(0, 3), "A5");
    EXPECT_EQ(authors.grid.cell(1, 9), "T11");
}

TEST(RaceParser, EndOfTheBlock)
{
    Entry e;
    Page noEnd{{e}};
    noEnd.end = "\n<div class=\"other\"></div>\n";
    EXPECT_TRUE(parse(noEnd).empty());

    Page search{{e, e}};
    search.end =
        "<div class=\"quimby\"><img src=\"/img/search.png\" class=\"quimby_search_image\"></div></div></div>\n";
    EXPECT_EQ(parse(search).size(), 2u);
}

TEST(RaceParser, PageWithoutPlayersContainerIsReadFromTheStart)
{
    std::string page = pageMarkup(Page{{Entry{}}});
    replaceAll(page, "<div id=\"players\" class=\"players\">", "<div class=\"players\">");
    AuthorTable authors;
    const auto records = parseText(normaliseLineBreaks(page), ParserVariant::Full, authors);
    // The block is cut 24 characters after the first car's end marker.
    EXPECT_EQ(records.size(), 1u);
}

TEST(RaceParser, NoPlayersBlockAtAll)
{
    AuthorTable authors;
    EXPECT_TRUE(
        parseText(normaliseLineBreaks("<html><body>nothing here</body></html>"), ParserVariant::Full, authors).empty());
    EXPECT_TRUE(parseText("", ParserVariant::Full, authors).empty());
    EXPECT_EQ(authors.counter, 0);
}

TEST(RaceParser, MissingMarkersGiveEmptyFields)
{
    // An entry cut short after the time: fields after it come out empty, the
    // entry is still delivered.
    const std::string markup =
        "lane1\" id=\"pl1\"><ins class=\"place\">3 место</ins><div><span class=\"bitmore\"><span "
        "class=\"bitmore\">00:37</span></span></div><div>broken";
    const auto rec = fields(markup, ParserVariant::Full);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->position, "3 ");
    EXPECT_EQ(rec->time, "00:37");
    EXPECT_EQ(rec->speed, "");
    EXPECT_EQ(rec->errors, "");
    EXPECT_EQ(rec->errorPct, "");
    EXPECT_EQ(rec->rank, "");
    EXPECT_EQ(rec->id, "");
    EXPECT_EQ(rec->nick, "");

    const auto empty = fields("", ParserVariant::LowerAfterTime);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->record, "Нет");
    EXPECT_EQ(empty->position, "");
}

TEST(RaceParser, AnyCharacterBeforeGifEndsAnEntry)
{
    std::string page = pageMarkup(Page{{Entry{}, Entry{}}});
    replaceAll(page, "car1.gif", "car1Жgif");
    AuthorTable authors;
    EXPECT_EQ(parseText(normaliseLineBreaks(page), ParserVariant::Full, authors).size(), 2u);
}

TEST(RaceParser, ManyUnclosedAuthorOpenings)
{
    std::string page;
    for (int i = 0; i < 10000; ++i)
        page += "<div class=\"author\">x";
    page += pageMarkup(Page{{Entry{}}});
    AuthorTable authors;
    const auto records = parseText(normaliseLineBreaks(page), ParserVariant::Full, authors);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(authors.counter, 1);
    EXPECT_EQ(authors.grid.cell(1, 0), "Война и мир");
}

TEST(RaceParser, FiftyMegabytePage)
{
    Page page;
    for (int i = 0; i < 57000; ++i) {
        Entry e;
        e.nick = "player" + std::to_string(i);
        page.entries.push_back(e);
    }
    const std::string text = normaliseLineBreaks(pageMarkup(page));
    ASSERT_GT(text.size(), 50u << 20);
    AuthorTable authors;
    const auto records = parseText(text, ParserVariant::Full, authors);
    ASSERT_EQ(records.size(), 57000u);
    EXPECT_EQ(records.back().nick, "player56999");
}

}  // namespace
}  // namespace tabulon
