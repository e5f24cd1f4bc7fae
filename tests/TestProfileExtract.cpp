/*
 * Checks what is cut out of a profile page, the address such a page is asked from, and the message
 * about failed lookups. Mileage and best speed are found alike: a marker, six skipped characters,
 * then the text up to a space and one Cyrillic letter. The text total has an opening tag and no
 * skip. Small made-up pages pin down the edges first; the last test then runs all three extractors
 * over stored pages and compares them with truth.json, read by the JsonReader tested just before
 * it.
 */
#include "webstats/ProfileSource.h"

#include "JsonReader.h"
#include "TestHelpers.h"
#include "common/Utf8.h"
#include "reading/PageText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using testing::Json;
using testing::JsonReader;

namespace fs = std::filesystem;

const std::string kMileage = "<th>Пробег:</th>";
const std::string kBestSpeed = "<th>Лучшая скорость:</th>";
// The skip goes by length and not by content, so other text of six characters in this place is
// passed over just the same.
const std::string kCell = "\r\n<td>";  // the six characters between a marker and its value

// Finds the first marker, skips six characters, then takes all up to the first space followed by a
// Cyrillic "т". The flag decides only whether that space stays on the value: "1520 " or "1520". A
// missing marker, a missing end or a page that stops inside the skip all give an empty text.
TEST(ProfileExtract, Mileage)
{
    const struct {
        std::string page;
        std::string withSpace;
        std::string withoutSpace;
    } cases[] = {
        {kMileage + kCell + "1520 текстов</td>", "1520 ", "1520"},
        {"<tr>" + kMileage + kCell + "0 текстов</td></tr>\r\n", "0 ", "0"},
        {"", "", ""},
        {"<th>Лучшая скорость:</th>\r\n<td>1520 текстов", "", ""},  // no marker
        {"<TH>Пробег:</TH>\r\n<td>1520 текстов", "", ""},           // markers are case-sensitive
        {kMileage + kCell + "1520 Текстов", "", ""},                // so is the end
        {kMileage + kCell + "1520 texts", "", ""},                  // a Latin t is not the end
        {kMileage + kCell + "5 texts т", "5 texts ", "5 texts"},
        {kMileage + "\r\n<td", "", ""},  // the page ends inside the skipped part
        {kMileage, "", ""},
        // Six Cyrillic letters are twelve bytes: the skip counts characters.
        {kMileage + "абвгде" + "77 т", "77 ", "77"},
        // The end is searched for only after the skip.
        {kMileage + " т1234" + "5 текстов", "5 ", "5"},
        // The value runs to the first " т", however far.
        {kMileage + kCell + "1520</td></tr>\r\n<tr><td>всего т", "1520</td></tr>\r\n<tr><td>всего ",
         "1520</td></tr>\r\n<tr><td>всего"},
        // The first marker wins.
        {kMileage + kCell + "1 текст " + kMileage + kCell + "2 текста", "1 ", "1"},
        {kMileage + kCell + " текстов", " ", ""},
    };
    // The leading :: is needed, since inside tabulon the plain name testing means the project's
    // own helpers. PrintToString shows the line breaks in a page as escapes.
    for (const auto& c : cases) {
        EXPECT_EQ(extractMileage(c.page, true), c.withSpace) << ::testing::PrintToString(c.page);
        EXPECT_EQ(extractMileage(c.page, false), c.withoutSpace) << ::testing::PrintToString(c.page);
    }
}

// Works as the mileage does, but ends at a space and a Cyrillic "з" and returns the value without
// that space. In the case with " з1234" the skip swallows an end mark of its own: those are
// exactly six characters, so the value is the 5 after them.
TEST(ProfileExtract, BestSpeed)
{
    const struct {
        std::string page;
        std::string speed;
    } cases[] = {
        {kBestSpeed + kCell + "612 зн/мин</td>", "612"},
        {kBestSpeed + kCell + "0 зн/мин", "0"},
        {"", ""},
        {kMileage + kCell + "612 зн/мин", ""},
        {kBestSpeed + kCell + "612 З", ""},
        {kBestSpeed + kCell + "612", ""},  // no " з" at all
        {kBestSpeed + "\r\n", ""},
        {kBestSpeed + "ёжиков" + "1001 з", "1001"},
        {kBestSpeed + " з1234" + "5 зн/мин", "5"},
        {kBestSpeed + kCell + "1 з" + kBestSpeed + kCell + "2 з", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractBestSpeed(c.page), c.speed) << ::testing::PrintToString(c.page);
}

// Unlike the other two figures, this one tells "not found" from "found but empty": " текстов"
// right after the opening gives an empty text, a page without opening or end gives no value.
// Nothing is skipped, the value starts directly behind the opening tag.
TEST(ProfileExtract, TextTotal)
{
    const std::string total = "<div class=\"popup-total\" style=\"max-width:400px;\">";
    // Differs from the total's tag only in the class name, and the extractor takes either as its
    // opening.
    const std::string status = "<div class=\"popup-status\" style=\"max-width:400px;\">";
    const struct {
        std::string page;
        std::optional<std::string> total;
    } cases[] = {
        {total + "33863 текста во всех режимах</div>", "33863"},
        {total + "1 текст</div>", "1"},
        {"", std::nullopt},
        {total + "33863 Текста", std::nullopt},
        {total + "33863</div>", std::nullopt},
        {total + " текстов", ""},
        {total + "12\r\n34 текста", "12\r\n34"},  // the dot spans lines
        // The leftmost opening wins, so a status line comes along with the total.
        {status + "Жду</div>\r\n" + total + "5 текстов", "Жду</div>\r\n" + total + "5"},
        {total + "7 текстов и 8 текстов", "7"},  // the shortest match
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractTextTotal(c.page), c.total) << ::testing::PrintToString(c.page);
}

// The site is put in front as it stands, so a trailing slash gives two slashes and an empty site
// leaves a bare path. ID and game type are percent-encoded byte by byte in UTF-8: "ë" becomes
// %C3%AB, a space %20 and not a plus, while letters, digits and _ ~ - . stay. Without this, an ID
// such as a&gametype=x would add a parameter of its own.
TEST(ProfileExtract, AddressEncodesIdAndGameType)
{
    const struct {
        std::string site;
        std::string id;
        std::string gameType;
        std::string address;
    } cases[] = {
        {"http://site", "47980", kGameNormal, "http://site/ajax/profile-popup/?user_id=47980&gametype=normal"},
        {"http://site", "47980", kGameVoc14878, "http://site/ajax/profile-popup/?user_id=47980&gametype=voc-14878"},
        {"http://site/", "1", kGameNoError, "http://site//ajax/profile-popup/?user_id=1&gametype=noerror"},
        {"http://site", "", kGameNormal, "http://site/ajax/profile-popup/?user_id=&gametype=normal"},
        {"https://a.b:8080/x", "1", "", "https://a.b:8080/x/ajax/profile-popup/?user_id=1&gametype="},
        {"", "1", kGameVoc5539, "/ajax/profile-popup/?user_id=1&gametype=voc-5539"},
        {"http://s", "a&gametype=x", kGameNormal,
         "http://s/ajax/profile-popup/?user_id=a%26gametype%3Dx&gametype=normal"},
        {"http://s", "a/b c\"d'e#f?g+h%i", kGameNormal,
         "http://s/ajax/profile-popup/?user_id=a%2Fb%20c%22d%27e%23f%3Fg%2Bh%25i&gametype=normal"},
        {"http://s", "Zoë_~-.", kGameNormal, "http://s/ajax/profile-popup/?user_id=Zo%C3%AB_~-.&gametype=normal"},
        {"http://s", "1", "a b&c", "http://s/ajax/profile-popup/?user_id=1&gametype=a%20b%26c"},
        {"http://s", std::string("\r\n\0", 3), kGameNormal,
         "http://s/ajax/profile-popup/?user_id=%0D%0A%00&gametype=normal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profileAddress(c.site, c.id, c.gameType), c.address) << c.site << " " << c.id;
}

// The text keeps one form for every number, and zero of zero yields a message too: whether to show
// it is for the caller to decide.
TEST(ProfileExtract, FailedLookupsMessage)
{
    EXPECT_EQ(failedLookupsMessage(3, 56), "Не удалось загрузить данные профиля: 3 из 56 запросов.");
    EXPECT_EQ(failedLookupsMessage(0, 0), "Не удалось загрузить данные профиля: 0 из 0 запросов.");
}

// The sample test below can only be relied on if this reader is right, so its escapes and value
// kinds are checked here.
TEST(ProfileExtract, JsonReaderReadsWhatTheTruthFilesUse)
{
    const char* text = R"( {"a": [1, -2.5e3, null, true, false], "b": "x\"\\\/\r\n\u00eb\ud83d\ude00", "c": {}} )";
    const Json v = JsonReader(text).document();
    ASSERT_EQ(v["a"].items.size(), 5u);
    // Numbers keep their spelling and are not converted, which lets the figures in a truth file be
    // compared as texts.
    EXPECT_EQ(v["a"].items[1].text, "-2.5e3");
    EXPECT_TRUE(v["a"].items[2].isNull());
    EXPECT_TRUE(v["a"].items[3].boolean);
    EXPECT_FALSE(v["a"].items[4].boolean);
    EXPECT_EQ(v["b"].text, "x\"\\/\r\në\xF0\x9F\x98\x80");
    EXPECT_TRUE(v["c"].members.empty());
    EXPECT_THROW(JsonReader("{\"a\": }").document(), std::runtime_error);
}

// Every sample profile page, read the way a fetch reads it, gives the
// figures its series' truth file lists.
TEST(ProfileExtract, SamplePages)
{
    const fs::path root = fs::path(TABULON_TEST_DATA) / "samples" / "profiles";
    // These counters guard against a pass that checked nothing, for instance when the sample
    // folder holds no series.
    std::size_t series = 0;
    std::size_t pages = 0;
    std::size_t missing = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        const fs::path truthFile = entry.path() / "truth.json";
        // Folders without a truth file and loose files are no series and are passed over.
        if (!entry.is_directory() || !fs::exists(truthFile))
            continue;
        ++series;
        const Json truth = JsonReader(testing::readFile(truthFile)).document();
        for (const auto& [id, perType] : truth["pages"].members) {
            // A null in place of the game types marks an ID without pages; no stored file may
            // contradict that.
            if (perType.isNull()) {
                // No page for this ID in any game type: the site answers 404.
                for (const Json& type : truth["gametypes"].items)
                    EXPECT_FALSE(fs::exists(entry.path() / type.text / (id + ".html"))) << id;
                ++missing;
                continue;
            }
            for (const auto& [gameType, want] : perType.members) {
                const fs::path file = entry.path() / want["file"].text;
                SCOPED_TRACE(file.string());
                // The bytes go through the same conversion as a fetched page, because the markers
                // are found in UTF-8 text.
                const std::string text = pageTextFromBytes(testing::readFile(file));
                // An ASSERT leaves the whole test: with an empty text the comparisons below would
                // fail only for lack of a page.
                ASSERT_FALSE(text.empty());
                EXPECT_EQ(extractMileage(text, true), want["mileage"].text);
                EXPECT_EQ(extractMileage(text, false), want["mileage_nospace"].text);
                EXPECT_EQ(extractBestSpeed(text), want["best_speed"].text);
                const Json& total = want["text_total"];
                // A null total stands for "no value", which is not the same as an empty text.
                EXPECT_EQ(extractTextTotal(text), total.isNull() ? std::nullopt : std::optional(total.text));
                // Ties the truth file to itself: where it says the marker is absent, it must not
                // list a mileage.
                if (!want["mileage_marker"].boolean) {
                    EXPECT_EQ(want["mileage"].text, "");
                }
                ++pages;
            }
        }
    }
    // A series added to or removed from the samples needs this number changed as well.
    EXPECT_EQ(series, 3u);
    EXPECT_GT(pages, 100u);
    EXPECT_GT(missing, 0u);
}

}  // namespace
}  // namespace tabulon
