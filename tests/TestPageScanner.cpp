// The scanner reads a page with its line breaks as saved and must give what
// the patterns give over the normalised page. Every page of the table goes
// through both readings; breaks sit in each form and in the places where
// the two forms count differently.

#include "reading/PageScanner.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;
using testing::pageMarkup;
using testing::replaceAll;

// The generated pages have LF line ends.
std::string breaksAs(std::string page, const std::string& form)
{
    replaceAll(page, "\n", form);
    return page;
}

// Only the first occurrence changes; the rest of the page stays as it was. A text that is not
// found fails the running test but gives the page back unchanged. It has to be EXPECT, since a
// gtest ASSERT cannot stand in a function that returns a value.
std::string replacedOnce(std::string page, const std::string& from, const std::string& to)
{
    const auto at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        page.replace(at, from.size(), to);
    return page;
}

// Lanes follow the list: 1 plain, 2 a record with a nick outside ASCII, 3 a guest, 4 a leaver. The
// tables below rely on this order, because they pick entries by texts such as "car1.gif" or
// "lane3"; the first "rang2" is lane 1's. The empty position is what makes entryMarkup() write the
// leaver's mark.
Page fourEntries()
{
    Entry record;
    record.record = true;
    record.nick = "Ёжик_7";
    record.rankDigit = "9";
    Entry guest;
    guest.guest = true;
    Entry leaver;
    leaver.position.clear();
    leaver.speed = "0";
    return Page{{Entry{}, record, guest, leaver}};
}

// `what` labels a failing case, and it is also the key by which
// BreaksInsideFieldsComeOutNormalised finds its page, so a new wording is needed in both places.
struct PageCase {
    const char* what;
    std::string page;
    bool readAsSaved;  // the scanner gets through without the normalised text
};

std::vector<PageCase> pageCases()
{
    const std::string lf = pageMarkup(fourEntries());
    Page upper = fourEntries();
    upper.upper = true;
    const std::string upperLf = pageMarkup(upper);

    // LF, CR and CR LF each land inside some field. The plain entry behind this one shows whether
    // the reading finds its place again.
    Entry broken;
    broken.time = "01:\n25";
    broken.speed = "29\r9.4";
    broken.errors = "5\r\n";
    broken.errorPct = "1,\n19";
    broken.id = "13\n91847";
    broken.nick = "lynx\nraven";
    Page brokenFields{{broken, Entry{}}};
    brokenFields.author = "Лев\nТолстой";
    brokenFields.title = "Война\rи мир";

    // One LF here becomes two characters in the normalised text, so a cut by count ends at another
    // place: two characters are "1\n" as saved, but "1\r" after normalising.
    Entry twoLinePlace;
    twoLinePlace.position = "1\n2";
    Page search = fourEntries();
    // With an end other than the default, pageMarkup() keeps the line break after the last car.
    // Three closings straight after ".gif" then never occur, and the search image has to mark the
    // block's end.
    search.end = "\n<div class=\"quimby\"><img src=\"/s.png\" class=\"quimby_search_image\"></div></div></div>\n";

    // The 24 is the length of the end marker: 4 for ".gif", 2 for the quote and bracket, 18 for
    // three closings of 6. Cutting there leaves nothing behind the marker; 25 also keeps the LF
    // after it, which breaksAs() turns into CR LF. A false in the last column is no failed
    // reading: the records must still match the patterns, only by way of the normalised text.
    return {
        {"LF", lf, true},
        {"CR LF", breaksAs(lf, "\r\n"), true},
        {"CR", breaksAs(lf, "\r"), true},
        {"LF CR, two breaks each", breaksAs(lf, "\n\r"), true},
        {"upper-case tags", upperLf, true},
        {"upper-case tags, CR LF", breaksAs(upperLf, "\r\n"), true},
        {"the block's end marker last in the text", lf.substr(0, lf.find(".gif\"></div></div></div>") + 24), true},
        {"the block's end marker before a CR LF",
         breaksAs(lf.substr(0, lf.find(".gif\"></div></div></div>") + 25), "\r\n"), true},
        {"the search image ends the block", pageMarkup(search), true},
        {"the block's end marker before the first entry",
         replacedOnce(lf, "<div class=\"player lane1\"", ".gif\"></div></div></div>\n<div class=\"player lane1\""),
         true},
        {"the search image before the first entry",
         replacedOnce(lf, "<div class=\"player lane1\"",
                      "<img class=\"quimby_search_image\"></div></div></div><div class=\"player lane1\""),
         true},
        {"a break in every field and the author line", pageMarkup(brokenFields), false},
        {"a break in the counted place", pageMarkup(Page{{twoLinePlace}}), false},
        {"a break for the profile call's parenthesis", replacedOnce(lf, "hideProfilePopup(", "hideProfilePopup\n"),
         false},
        {"a break where the rank digit is", replacedOnce(lf, "rang2", "rang\n2"), true},
        {"an LF for the character before gif", replacedOnce(lf, "car1.gif", "car1\ngif"), true},
        {"a CR for the character before gif", replacedOnce(lf, "car1.gif", "car1\rgif"), true},
        {"a break for the upper-case error share's last character",
         replacedOnce(upperLf, "(<SPAN class=\"bitmore\"><SPAN class=\"bitmore\">",
                      "(<SPAN class=\"bitmore\"><SPAN class=\"bitmore\"\n"),
         false},
        {"no end marker, breaks in the block's first characters",
         "<div id=\"players\">\n\n\n<div class=\"player x\">\n</div>", false},
        {"no players container, no end marker", "\n\n<div class=\"player x</ins>", false},
        {"bare openings before the entries",
         replacedOnce(lf, "<div class=\"player lane1\"",
                      "<div class=\"player lane0\">\n<div class=\"player lane0\">\n<div class=\"player lane1\""),
         false},
        {"lower-case openings, then upper-case ones",
         replacedOnce(replacedOnce(lf, "<div class=\"player lane3\"", "<DIV class=\"player lane3\""),
                      "<div class=\"player lane4\"", "<DIV class=\"player lane4\""),
         true},
    };
}

// The pattern reading is the reference for the records, the views, the stretches and the callback
// alike. No field values are written out here; BreaksInsideFieldsComeOutNormalised has those.
TEST(PageScanner, GivesWhatThePatternsGiveOverTheNormalisedPage)
{
    RecordViews views;  // one list for every page, as a run reads its series
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.what);
        for (auto variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
            // Each reading fills an empty table of its own, so the counters compare this page
            // alone and row 0 is this page's row.
            AuthorTable scannedAuthors, definedAuthors, viewedAuthors;
            const std::vector<PlayerRecord> defined = parseRacePageByPatterns(c.page, variant, definedAuthors);
            EXPECT_EQ(parseRacePage(c.page, variant, scannedAuthors), defined);
            // The list still holds the views of the page before. The call has to replace them, not
            // append, or `viewed` would be longer than `defined`. The views are turned into
            // records before the next call fills the list again.
            parseRacePage(c.page, variant, viewedAuthors, views);
            std::vector<PlayerRecord> viewed;
            for (const RecordView& view : views)
                viewed.push_back(view.toRecord());
            EXPECT_EQ(viewed, defined) << "as views";
            EXPECT_EQ(viewedAuthors.counter, definedAuthors.counter);
            EXPECT_EQ(scannedAuthors.counter, definedAuthors.counter);
            EXPECT_EQ(scannedAuthors.grid.cell(0, 0), definedAuthors.grid.cell(0, 0));
            EXPECT_EQ(scannedAuthors.grid.cell(1, 0), definedAuthors.grid.cell(1, 0));
            EXPECT_EQ(parseStretches(c.page, variant), parseStretchesByPatterns(c.page, variant));
            std::vector<PlayerRecord> handed;
            // The callback is handed a record by reference, so it keeps a copy. Comparing the
            // whole list checks order and number as well as fields.
            forEachStretchRecord(c.page, variant, [&](PlayerRecord& record) { handed.push_back(record); });
            EXPECT_EQ(handed, parseStretchesByPatterns(c.page, variant));
        }
    }
}

// Pages as the site saves them, in any line-break form, are read where they
// lie; only a break inside a field or a counted cut needs the normalised text.
TEST(PageScanner, ReadsPagesAsSaved)
{
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.what);
        std::vector<PlayerRecord> records;
        // True needs both scans to get through; for false one refusal is enough, and && then skips
        // the second scan. The records are not compared here, as the test above does that through
        // the parse functions.
        EXPECT_EQ(scanRacePage(c.page, LineBreaks::AsSaved, ParserVariant::Full, records) &&
                      scanStretches(c.page, LineBreaks::AsSaved, ParserVariant::Full, records),
                  c.readAsSaved);
    }
}

TEST(PageScanner, BreaksInsideFieldsComeOutNormalised)
{
    std::string page;
    for (const PageCase& c : pageCases())
        if (std::string(c.what) == "a break in every field and the author line")
            page = c.page;
    AuthorTable authors;
    const auto records = parseRacePage(page, ParserVariant::Full, authors);
    // ASSERT, not EXPECT: the lines below index the records and must not run with fewer than two.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].time, "01:\r\n25");
    // The lone CR in "29\r9.4" comes out as CR LF, and the text from the dot on is dropped, which
    // leaves "29\r\n9".
    EXPECT_EQ(records[0].speed, "29\r\n9");
    EXPECT_EQ(records[0].errors, "5\r\n");
    EXPECT_EQ(records[0].errorPct, "1,\r\n19");
    EXPECT_EQ(records[0].id, "13\r\n91847");
    EXPECT_EQ(records[0].nick, "lynx\r\nraven");
    EXPECT_EQ(records[1].nick, "lynx_raven");
    EXPECT_EQ(authors.grid.cell(0, 0), "Лев\r\nТолстой");
    EXPECT_EQ(authors.grid.cell(1, 0), "Война\r\nи мир");
}

TEST(PageScanner, EntriesOfTheBlock)
{
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.what);
        // Normalising first gives both functions the same text, so a difference here lies in how
        // entries are found, not in how line breaks are read.
        const std::string block = playersBlock(normaliseLineBreaks(c.page));
        EXPECT_EQ(scanPlayerMarkups(block), playerMarkups(block));
    }
}

// A reading that needs a page both by entries and by stretches takes the
// entries' records for the stretches only where they are the same: the
// claim is made for pages as the site saves them and never where the text
// after an entry's markup changes what its stretch reads.
TEST(PageScanner, StretchesAlikeOnlyWhereTheyReadTheSame)
{
    const std::string lf = pageMarkup(fourEntries());
    Page upper = fourEntries();
    upper.upper = true;
    Entry nested;
    nested.nick = "a<div class=\"player b";
    // The first match is the end of lane 1's car, in the same entry whose nick's end the inner
    // replacement spoils with an upper-case TR. The intact nick's end then stands only behind that
    // entry's markup, where its stretch can still reach it.
    const std::string close = ".gif\"></div></div>\n";
    // Four entries and `tail` before a block end of its own.
    const auto endingWith = [](const std::string& tail) {
        // The search image ends the block, so `tail` lies behind the last entry and still inside
        // the block. As this is not the default end, the last car keeps its line break too.
        Page page = fourEntries();
        page.end = tail + "<div class=\"quimby\"><img class=\"quimby_search_image\"></div></div></div>\n";
        return pageMarkup(page);
    };
    // The true cases matter as much as the false ones: a parser that never made the claim would
    // skip the comparison below, and only these cases would catch it.
    const struct {
        const char* what;
        std::string page;
        bool alike;  // the claim that must be made
    } cases[] = {
        {"as saved, LF", lf, true},
        {"as saved, CR LF", breaksAs(lf, "\r\n"), true},
        {"a break inside a field", pageMarkup(Page{{Entry{}, Entry{}}}), true},
        {"upper-case tags", pageMarkup(upper), false},
        {"the nick's end only after the markup",
         replacedOnce(replacedOnce(lf, "</a></div></td></tr>", "</a></div></td></TR>"), close,
                      ".gif\"></div></div></a></div></td></tr>\n"),
         false},
        {"a guest marker that the markup's last character completes",
         replacedOnce(lf, "car1.gif", "car1class=\"name\">Гостьgif"), false},
        {"a record marker that the markup's last character completes",
         replacedOnce(lf, "car1.gif", "car1!== undefined\" class=\"\">gif"), false},
        {"an opening inside a markup", pageMarkup(Page{{nested, Entry{}}}), false},
        {"an opening without a closing between two entries",
         replacedOnce(lf, "car3.gif\"></div></div>\n", "car3.gif\"></div></div>\n<div class=\"player x\">"), false},
        {"an opening without a closing after the last entry", endingWith("\n<div class=\"player y\">"), false},
        {"an upper-case opening after the last entry", endingWith("\n<DIV class=\"player y\">"), false},
        {"the search image ends the block", endingWith(""), true},
        {"a guest marker after the last entry", endingWith("\nclass=\"name\">Гость"), false},
        {"a record marker after the last entry", endingWith("\n!== undefined\" class=\"\">"), false},
        {"a position's closing after the last entry, a leaver's", endingWith("\n</ins>"), false},
        {"a player opening after the last entry, without its entry", endingWith("\n<div class=\"player z\"></div>"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
            AuthorTable authors;
            // Starts as the opposite of what is expected, so a call that leaves it unwritten fails
            // the check.
            bool alike = !c.alike;
            const auto records = parseRacePage(c.page, variant, authors, &alike);
            EXPECT_EQ(alike, c.alike);
            // Where the claim is made, the entries' records must equal the stretches' in full.
            // Without it nothing is compared, since the two readings may differ or happen to
            // agree.
            if (alike) {
                EXPECT_EQ(records, parseStretches(c.page, variant));
            }
        }
    }
}

// Entries in the site's own markup are read in one walk; texts in their
// fields or fixed parts that hold a marker's bytes must send the entry to
// the searches (or read the same in the walk). Each case is one odd entry
// between two plain ones.
TEST(PageScanner, OddTextsInTheSiteMarkupReadAsTheSearchesRead)
{
    // Lanes are 1 plain, 2 odd, 3 a leaver, 4 plain, so an odd text that spills over would show in
    // the entries behind it. In fourEntries() lane 3 is the guest; the case that adds a closing
    // after "car3.gif" starts from this page to reach a leaver.
    const auto withEntry = [](const std::function<void(Entry&)>& change) {
        Entry odd;
        change(odd);
        Entry leaver;
        leaver.position.clear();
        return pageMarkup(Page{{Entry{}, odd, leaver, Entry{}}});
    };
    const std::string lf = pageMarkup(fourEntries());
    // No expected records or claims are listed. The pattern reading decides what an odd text
    // gives, however strange: a speed of "2.9.9" must be cut wherever the patterns cut it.
    const struct {
        const char* what;
        std::string page;
    } cases[] = {
        {"a position with the position's closing", withEntry([](Entry& e) { e.position = "3</ins>"; })},
        {"a position with a tag", withEntry([](Entry& e) { e.position = "3<b>4</b>"; })},
        {"a time with the figures' closing", withEntry([](Entry& e) { e.time = "01:25</span></span></div><div>7"; })},
        {"a speed with a parenthesis", withEntry([](Entry& e) { e.speed = "29(9"; })},
        {"a speed of two dots", withEntry([](Entry& e) { e.speed = "2.9.9"; })},
        {"errors with the share's opening",
         withEntry([](Entry& e) { e.errors = "5 (<span class=\"bitmore\"><span class=\"bitmore\">1"; })},
        {"an error share with its closing", withEntry([](Entry& e) { e.errorPct = "1,1</span></span>%)9"; })},
        {"a rank of two digits", withEntry([](Entry& e) { e.rankDigit = "12"; })},
        {"no rank digit", withEntry([](Entry& e) { e.rankDigit = ""; })},
        {"a rank in Cyrillic", withEntry([](Entry& e) { e.rankDigit = "Ж"; })},
        {"a rank with the profile call",
         withEntry([](Entry& e) { e.rankDigit = "1\" onmouseout=\"hideProfilePopup(5);\">x</a></div></td></tr>"; })},
        {"an ID with the ID's end", withEntry([](Entry& e) { e.id = "13);\">9"; })},
        {"an ID with a parenthesis", withEntry([](Entry& e) { e.id = "13(9"; })},
        {"a nick with the guest marker", withEntry([](Entry& e) { e.nick = "class=\"name\">Гость"; })},
        {"a nick with the record marker", withEntry([](Entry& e) { e.nick = "!== undefined\" class=\"\">"; })},
        {"a nick with the closing", withEntry([](Entry& e) { e.nick = "x.gif\"></div></div>y"; })},
        {"a nick with quotes and parentheses", withEntry([](Entry& e) { e.nick = "\"(o_o)\""; })},
        {"a nick with the nick's end in upper case", withEntry([](Entry& e) { e.nick = "a</A></DIV></TD></TR>b"; })},
        {"an empty nick", withEntry([](Entry& e) { e.nick = ""; })},
        {"a record", withEntry([](Entry& e) { e.record = true; })},
        {"the record marker in an entry's opening tag",
         replacedOnce(lf, "id=\"pl1\">", "id=\"pl1!== undefined\" class=\"\">\">")},
        {"the guest marker in an entry's opening tag",
         replacedOnce(lf, "id=\"pl2\">", "id=\"pl2\" class=\"name\">Гость\">")},
        {"another record class", replacedOnce(lf, "class=\"hidden\"", "class=\"hidden shown\"")},
        {"a record class with the record marker's end", replacedOnce(lf, "class=\"hidden\"", "class=\"\" \"")},
        {"the speed's unit with a parenthesis", replacedOnce(lf, " зн/мин", " зн(мин)")},
        {"the error word with a tag", replacedOnce(lf, " ошибок", " <i>ошибок</i>")},
        {"the error word with the share's opening", replacedOnce(lf, " ошибок", " (<span class=\"bitmore\">ошибок")},
        {"a car with the closing twice", replacedOnce(lf, "car2.gif", "car2.gif\"></div></div>.gif")},
        {"a car picture without a dot", replacedOnce(lf, "car2.gif", "car2gif")},
        {"a leaver's mark with a tag",
         replacedOnce(lf, "<span class=\"dnf\">сход</span>", "<span class=\"dnf\"><ins>сход</ins></span>")},
        {"a position's closing after a leaver's entry",
         replacedOnce(withEntry([](Entry&) {}), "car3.gif\"></div></div>\n", "car3.gif\"></div></div>\n</ins>")},
        {"more line breaks between the figures and the name",
         replacedOnce(lf, "%)</div></div></td>\n", "%)</div></div></td>\n\r\n\n")},
        {"no line break before the car",
         replacedOnce(lf, "</table></div>\n<div class=\"car\"", "</table></div><div class=\"car\"")},
        {"a line break in the fixed part",
         replacedOnce(lf, "<div class=\"stats\"><div>", "<div class=\"stats\">\n<div>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto variant : {ParserVariant::Full, ParserVariant::LowerAfterTime}) {
            // The table's pages are written with LF and converted here. One case has a CR of its
            // own: its "\n\r\n\n" is three breaks, but with CR LF it becomes "\r\n\r\r\n\r\n",
            // which is four. Both sides read the converted page, so the comparison still holds.
            for (const char* breaks : {"\n", "\r\n"}) {
                const std::string page = breaksAs(c.page, breaks);
                AuthorTable scannedAuthors, definedAuthors;
                bool alike = false;
                const auto records = parseRacePage(page, variant, scannedAuthors, &alike);
                EXPECT_EQ(records, parseRacePageByPatterns(page, variant, definedAuthors));
                const auto stretches = parseStretchesByPatterns(page, variant);
                EXPECT_EQ(parseStretches(page, variant), stretches);
                if (alike) {
                    EXPECT_EQ(records, stretches);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tabulon
