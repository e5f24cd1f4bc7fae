// The generated pages are only worth having if the reader sees in them
// exactly what was put in: every shape of page and entry the saved pages
// come in goes through the real parser here.

#include "PageGenerator.h"

#include "common/FileIo.h"
#include "common/Utf8.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tabulon::testing {
namespace {

// Builds race pages by hand and from seeds, renders them to bytes, reads those bytes back through
// the real parser and compares the outcome with what was put in. Most comparisons turn both the
// parsed and the expected records into text with one line per record, so a failed check prints all
// the fields at once. Hand-made entries and the two parameter tables fix particular shapes and
// literal field values, while seeded pages cover wider combinations. The last tests leave the
// parser aside and check the rendered bytes, repeatability by seed, the make-up of random races
// and series, and the numbered files on disk.
std::string describe(const PlayerRecord& r)
{
    return r.record + "|" + r.position + "|" + r.time + "|" + r.speed + "|" + r.errors + "|" + r.errorPct + "|" +
           r.rank + "|" + r.id + "|" + r.nick;
}

// Keeps page order, so the list comparisons fail on swapped records as well as on wrong or lost
// ones.
std::vector<std::string> describeAll(const std::vector<PlayerRecord>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(describe(r));
    return out;
}

// Reads the page the way a run does: bytes to page text, then the parser.
std::vector<PlayerRecord> parse(const std::string& bytes, AuthorTable& authors,
                                ParserVariant variant = ParserVariant::Full)
{
    return parseRacePage(pageTextFromBytes(bytes), variant, authors);
}

// Seven of the eight arguments are strings, so the compiler won't catch a swap; the order is ID,
// nick, rank, place, time, speed, errors, error percentage. An empty place means the player left
// the race. The record and guest flags and the rank text keep their defaults, and callers set them
// afterwards.
GenPlayer player(std::string id, std::string nick, int rank, std::string position, std::string time, std::string speed,
                 std::string errors, std::string pct)
{
    GenPlayer p;
    p.id = std::move(id);
    p.nick = std::move(nick);
    p.rankDigit = rank;
    p.position = std::move(position);
    p.time = std::move(time);
    p.speed = std::move(speed);
    p.errors = std::move(errors);
    p.errorPct = std::move(pct);
    return p;
}

// A guest still carries a full set of results and a rank digit, so a test that expects no record
// for it shows that the reader drops the entry for being a guest and not for lacking figures.
GenPlayer guest(std::string position)
{
    GenPlayer g = player("", "Гость", 3, std::move(position), "02:21", "156.4", "7", "1,91");
    g.guest = true;
    return g;
}

// One entry of every kind the saved pages show.
std::vector<GenPlayer> mixedEntries()
{
    // Exactly one guest may stand in this list: the page shape test expects one record fewer than
    // there are entries, and a second guest would break that count.
    std::vector<GenPlayer> v;
    v.push_back(player("267673", "speedy", 8, "3", "07:02", "628.6", "77", "1,74"));
    v.push_back(guest("12"));
    v.push_back(player("774231", "скорость_4", 1, "10", "58:57", "75.1", "15", "0,34"));
    GenPlayer rec = player("895143", "Zebra_Ветер", 9, "1", "00:25", "1003", "3", "0,71");
    rec.record = true;
    v.push_back(rec);
    v.push_back(player("21108", "волк_3", 2, "", "02:28", "0", "71", "2,02"));  // left the race
    v.push_back(player("1305074", "max,min", 6, "105", "08:34", "516.2", "92", "2,08"));
    v.push_back(player("684976", "=Stalker=", 2, "8", "20:37", "214", "83", "1,88"));
    // Texts go into the page verbatim, so the ampersand is written here already escaped.
    v.push_back(player("1", "Tom&amp;Jerry", 5, "4", "10:46", "410.7", "0", "0"));
    // A registered nick that begins with the word used for guests. It has to come back as a
    // record, so the reader can't tell guests by the start of the nick alone.
    v.push_back(player("1504225", "Гостья_из_будущего", 4, "2", "01:10", "99.9", "1", "0,2"));
    GenPlayer unranked = player("48268", "Вася59", 0, "5", "07:15", "610.1", "8", "0,18");
    v.push_back(unranked);
    GenPlayer oddRank = player("48269", "Вася60", 1, "6", "07:16", "609", "8", "0,18");
    // The text takes the place of the digit 1 after "rang", giving an entry whose rank is present
    // but isn't a digit.
    oddRank.rankText = "x";
    v.push_back(oddRank);
    return v;
}

// One form of the page around the same mixed entries. The name becomes part of the test name, so
// it has to be unique and made of plain letters and digits.
struct ShapeCase {
    const char* name;
    bool upper;
    bool crlf;
    bool bom;
    bool searchImageEnd;
    bool author;
};

class PageShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PageShapes, ParserReadsBackEveryRegisteredEntry)
{
    const ShapeCase& c = GetParam();
    GenPage page;
    page.players = mixedEntries();
    page.upperCaseTags = c.upper;
    page.crlf = c.crlf;
    page.bom = c.bom;
    page.searchImageEnd = c.searchImageEnd;
    if (c.author)
        page.author = std::make_pair(std::string("Лев Толстой"), std::string("Война и мир"));

    // Starts empty for each page, since the checks below expect its counter to be 1 or 0 from this
    // one reading.
    AuthorTable authors;
    const auto records = parse(renderRacePage(page), authors);

    // Stands before the fatal count check, so that when entries are lost the output still shows
    // which ones.
    EXPECT_EQ(describeAll(records), describeAll(expectedRecords(page)));
    // The comparison above would also pass if the parser and the expected list lost the same
    // entry; this count comes from the page itself.
    ASSERT_EQ(records.size(), page.players.size() - 1);  // the guest is skipped
    if (c.author) {
        ASSERT_EQ(authors.counter, 1);
        // The author goes to cell (0, 0) and the title to cell (1, 0) of the same table.
        EXPECT_EQ(authors.grid.cell(0, 0), "Лев Толстой");
        EXPECT_EQ(authors.grid.cell(1, 0), "Война и мир");
    } else {
        EXPECT_EQ(authors.counter, 0);
    }
}

// The flags after the name are upper case, CR LF, byte order mark, search image end and author
// line, in that order. The first six cases change at most one thing from the plain page, so a
// failure there points at its cause; the last three combine several.
INSTANTIATE_TEST_SUITE_P(Generator, PageShapes,
                         ::testing::Values(ShapeCase{"lower", false, false, false, false, true},
                                           ShapeCase{"upper", true, false, false, false, true},
                                           ShapeCase{"crlf", false, true, false, false, true},
                                           ShapeCase{"bom", false, false, true, false, true},
                                           ShapeCase{"searchImageEnd", false, false, false, true, true},
                                           ShapeCase{"noAuthor", false, false, false, false, false},
                                           ShapeCase{"upperCrlfBom", true, true, true, false, true},
                                           ShapeCase{"upperNoAuthor", true, false, false, false, false},
                                           ShapeCase{"crlfBomSearchImage", false, true, true, true, false}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The fields as printed on the page against what the reader keeps of them.
struct FieldCase {
    // The four texts after the entry are literals for what the reader keeps. A place comes back
    // with a trailing space ("7" gives "7 "), but a player who left gives an empty text without
    // one. The speed loses its decimals without rounding: "400.5" gives "400". The rank digit
    // becomes a name, or an empty text when there is no usable digit.
    const char* name;
    GenPlayer entry;
    const char* position;
    const char* speed;
    const char* rank;
    const char* record;
};

// Takes the entry by value, so the shared base entry stays unchanged for the other cases.
GenPlayer withRecord(GenPlayer p)
{
    p.record = true;
    return p;
}

GenPlayer withRankText(GenPlayer p, const char* text)
{
    p.rankText = text;
    return p;
}

class EntryFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EntryFields, ReadAsPrinted)
{
    const FieldCase& c = GetParam();
    // The printed values must not depend on the case of the tag names, so each entry is read both
    // ways.
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper-case tags" : "lower-case tags");
        GenPage page;
        page.upperCaseTags = upper;
        page.players = {c.entry};
        AuthorTable authors;
        const auto records = parse(renderRacePage(page), authors);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].position, c.position);
        EXPECT_EQ(records[0].speed, c.speed);
        EXPECT_EQ(records[0].rank, c.rank);
        EXPECT_EQ(records[0].record, c.record);
        // The lines above hold the parser to literals; this one ties expectedRecords to them too,
        // as the other tests rely on it for their answers.
        EXPECT_EQ(describe(records[0]), describe(expectedRecords(page)[0]));
    }
}

const GenPlayer kBase = player("1391847", "lynx_raven", 2, "7", "01:25", "299.4", "5", "1,19");

// The last two cases show that the rank text wins over the digit. The base entry has digit 2, yet
// with the text "7" it reads as the name of rank 7, and with a letter it has no rank name while
// the record itself is still kept.
INSTANTIATE_TEST_SUITE_P(
    Generator, EntryFields,
    ::testing::Values(
        FieldCase{"decimalSpeed", kBase, "7 ", "299", "Любитель", kRecordNo},
        FieldCase{"wholeSpeed", player("2", "a", 9, "1", "00:25", "1003", "0", "0"), "1 ", "1003", "Экстракибер",
                  kRecordNo},
        FieldCase{"slowSpeed", player("3", "b", 1, "12", "09:59", "60.0", "1", "0,1"), "12 ", "60", "Новичок",
                  kRecordNo},
        FieldCase{"threeDigitPlace", player("4", "c", 5, "100", "01:00", "400.5", "2", "0,5"), "100 ", "400", "Гонщик",
                  kRecordNo},
        FieldCase{"leftTheRace", player("5", "d", 3, "", "00:40", "0", "9", "2,2"), "", "0", "Таксист", kRecordNo},
        FieldCase{"record", withRecord(kBase), "7 ", "299", "Любитель", kRecordYes},
        FieldCase{"noRankDigit", player("6", "e", 0, "2", "01:00", "300", "0", "0"), "2 ", "300", "", kRecordNo},
        FieldCase{"rankNotADigit", withRankText(kBase, "Ж"), "7 ", "299", "", kRecordNo},
        FieldCase{"rankTextDigit", withRankText(kBase, "7"), "7 ", "299", "Супермен", kRecordNo}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(GeneratedPages, GuestsOnlyGiveNoRecords)
{
    GenPage page;
    page.players = {guest("1"), guest("2")};
    AuthorTable authors;
    EXPECT_TRUE(parse(renderRacePage(page), authors).empty());
}

TEST(GeneratedPages, EmptyPlayersBlockGivesNoRecords)
{
    // The entry list stays empty by default, but the author line must still be counted: reading it
    // doesn't depend on there being any players.
    GenPage page;
    page.author = std::make_pair(std::string("A"), std::string("T"));
    AuthorTable authors;
    EXPECT_TRUE(parse(renderRacePage(page), authors).empty());
    EXPECT_EQ(authors.counter, 1);
}

// Random pages cover the combinations the hand-made ones do not; both
// parser variants must read them, as they differ only on mixed-case pages.
TEST(GeneratedPages, RandomPagesReadBackUnderBothVariants)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        RaceMix mix;
        mix.guests = 0.15;
        mix.leavers = 0.1;
        mix.records = 0.2;
        GenPage page = randomPage(seed, 25, mix);
        // The three forms follow different divisors, so the seeds run through their combinations:
        // seed 1 has none of them, seed 6 has CR LF and the byte order mark, and seed 30 has all
        // three.
        page.crlf = seed % 2 == 0;
        page.bom = seed % 3 == 0;
        page.searchImageEnd = seed % 5 == 0;
        const std::string bytes = renderRacePage(page);
        for (const ParserVariant variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // Each variant gets its own table, so the counter below speaks of a single reading.
            AuthorTable authors;
            EXPECT_EQ(describeAll(parse(bytes, authors, variant)), describeAll(expectedRecords(page)));
            // The author line is itself drawn at random, so both outcomes are valid and the page
            // says which one to expect.
            EXPECT_EQ(authors.counter, page.author ? 1 : 0);
        }
    }
}

TEST(GeneratedPages, RandomUpperCasePagesReadBack)
{
    for (std::uint32_t seed = 100; seed < 120; ++seed) {
        GenPage page = randomPage(seed, 15);
        page.upperCaseTags = true;
        page.crlf = seed % 2 == 1;
        AuthorTable authors;
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(describeAll(parse(renderRacePage(page), authors)), describeAll(expectedRecords(page)));
    }
}

TEST(GeneratedPages, PageBytesFollowTheRequestedForm)
{
    GenPage page = randomPage(7, 6);
    // A random page may come without an author line, and the markup checks at the end look for
    // exactly these two texts.
    page.author = std::make_pair(std::string("X"), std::string("T"));
    const std::string plain = renderRacePage(page);
    EXPECT_TRUE(utf8::isValid(plain));
    EXPECT_EQ(plain.find('\r'), std::string::npos);
    // With a start position of 0, rfind can match only at the very beginning, so this tests the
    // prefix.
    EXPECT_EQ(plain.rfind("<!DOCTYPE html>", 0), 0u);

    page.crlf = true;
    page.bom = true;
    const std::string crlfBom = renderRacePage(page);
    EXPECT_EQ(crlfBom.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u);
    // Skips the three bytes of the byte order mark. What remains must be the plain page with
    // nothing changed but its line ends.
    EXPECT_EQ(normaliseLineBreaks(plain), crlfBom.substr(3));

    page.crlf = false;
    page.bom = false;
    page.upperCaseTags = true;
    const std::string upper = renderRacePage(page);
    for (const char* lower : {"<div", "</div", "<span", "</span", "<ins", "</ins", "<a ", "</a>", "<td", "</td", "<tr",
                              "</tr", "<table", "<tbody", "<img"})
        EXPECT_EQ(upper.find(lower), std::string::npos) << lower;
    // Only the tag names change case: attribute names, their values and the texts between the tags
    // stay as they were.
    for (const char* expected :
         {"<DIV class=\"player lane1\" id=\"pl1\">", "<SPAN class=\"bitmore\">", "</INS>", "<DIV id=\"players\"",
          ".gif\"></DIV></DIV></DIV>", "<DIV class=\"author\">X</DIV>", "from-partner=rallytype\">T</A></DIV>"})
        EXPECT_NE(upper.find(expected), std::string::npos) << expected;
}

TEST(GeneratedPages, SameSeedSamePage)
{
    EXPECT_EQ(renderRacePage(randomPage(42, 30)), renderRacePage(randomPage(42, 30)));
    // Guards against a generator that ignores its seed, which would pass the line above.
    EXPECT_NE(renderRacePage(randomPage(42, 30)), renderRacePage(randomPage(43, 30)));
}

TEST(GeneratedPages, RandomPlayersLookLikeTheSite)
{
    RaceMix mix;
    mix.guests = 0.2;
    const GenPage page = randomPage(3, 200, mix);
    ASSERT_EQ(page.players.size(), 200u);
    int guests = 0;
    std::set<std::string> nicks, ids, places;
    for (const GenPlayer& p : page.players) {
        if (p.guest) {
            ++guests;
        } else {
            EXPECT_TRUE(nicks.insert(p.nick).second) << "nick twice: " << p.nick;
            EXPECT_TRUE(ids.insert(p.id).second) << "ID twice: " << p.id;
            EXPECT_GE(p.rankDigit, 1);
            EXPECT_LE(p.rankDigit, 9);
        }
        // Players who left have no place and a speed outside the range below, so they are passed
        // over. Guests do take places, and these must be unique across the whole page.
        if (!p.position.empty()) {
            EXPECT_TRUE(places.insert(p.position).second) << "place twice: " << p.position;
            const double speed = std::stod(p.speed);
            EXPECT_GE(speed, 60.0);
            EXPECT_LE(speed, 1100.0);
        }
        // The site prints the percentage with a decimal comma, as in "1,91", while speeds use a
        // point.
        EXPECT_EQ(p.errorPct.find('.'), std::string::npos);
    }
    // The share is met exactly and not just on average: 0.2 of 200 entries is 40.
    EXPECT_EQ(guests, 40);
}

TEST(GeneratedSeries, PlayersRecurAndRegularsEnterEveryRace)
{
    SeriesPlan plan;
    plan.races = 5;
    plan.rosterSize = 10;
    plan.playersPerRace = 8;
    // Guests would be counted as one more nick in the maps below and upset the limit of 11.
    plan.mix.guests = 0.0;
    GenPlayer host;
    // The default ID is "1"; an empty one asks the generator to fill it in.
    host.id.clear();
    host.nick = "Формула-2";
    host.rankDigit = 5;
    plan.regulars = {host};
    plan.noErrorRaces = {4, 5};
    const auto pages = randomSeries(11, plan);
    ASSERT_EQ(pages.size(), 5u);

    std::map<std::string, std::set<std::string>> idsOfNick;
    std::map<std::string, int> racesOfNick;
    for (std::size_t race = 0; race < pages.size(); ++race) {
        // Regulars count towards the entries per race: here the host and seven players from the
        // roster make eight.
        ASSERT_EQ(pages[race].players.size(), 8u);
        for (const GenPlayer& p : pages[race].players) {
            idsOfNick[p.nick].insert(p.id);
            ++racesOfNick[p.nick];
            // The index starts at 0 and the plan's race numbers at 1, so index 3 onwards means
            // races 4 and 5. Players who left are exempt from typing without errors.
            if (race >= 3 && !p.position.empty()) {
                EXPECT_EQ(p.errors, "0");
            }
        }
    }
    EXPECT_EQ(racesOfNick["Формула-2"], 5);
    // Ten roster players and the host are all the nicks there can be.
    EXPECT_LE(idsOfNick.size(), 11u);
    for (const auto& [nick, ids] : idsOfNick)
        EXPECT_EQ(ids.size(), 1u) << nick;
}

TEST(GeneratedSeries, WrittenAsNumberedFiles)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "tabulon-generated-series";
    // Files left by an earlier run that stopped halfway, such as a 3.htm, would spoil the check
    // that no third file exists.
    std::filesystem::remove_all(dir);
    std::vector<GenPage> pages = {randomPage(1, 3), randomPage(2, 4)};
    // One page with LF and one with CR LF: the byte comparison below fails if writing translates
    // line ends.
    pages[1].crlf = true;
    writeSeries(dir, pages, ".htm");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto bytes = readWholeFile(dir / (std::to_string(i + 1) + ".htm"));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, renderRacePage(pages[i]));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "3.htm"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tabulon::testing
