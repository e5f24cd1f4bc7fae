// What every competition's run shares, checked through the registry: the
// range of the race counts and the messages about the series' files.

#include "registry/Competition.h"
#include "run/RaceFiles.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;
using testing::RecordingHost;
using testing::TempDir;

RunInput inputFor(const Competition& competition, const std::filesystem::path& picked)
{
    RunInput input;
    input.firstRaceFile = picked;
    for (const auto& count : competition.counts)
        input.counts[count.key] = count.defaultText();
    return input;
}

// The first count of races takes `races`, the others 0: the whole series is
// that many races of one kind.
void readFirstCountOnly(const Competition& competition, RunInput& input, const char* races)
{
    bool first = true;
    for (const auto& count : competition.counts) {
        if (count.countsRaces) {
            input.counts[count.key] = first ? races : "0";
            first = false;
        }
    }
}

template <typename T>
std::size_t countOf(const std::vector<T>& items, const T& item)
{
    return static_cast<std::size_t>(std::count(items.begin(), items.end(), item));
}

// The one description of each competition's counts: the settings file's
// section and keys (which the file has always used, the League's and
// English's meanings included) and the command line's flags.
TEST(CountFields, SettingsKeysAndFlagsOfEveryCompetition)
{
    const struct {
        const char* name;
        const char* section;
        std::vector<std::string> keys;
        std::vector<std::string> flags;
        std::vector<int> defaults;
    } cases[] = {
        {"big-races", "BG", {"zaezdov"}, {"--races"}, {7}},
        {"formula2", "F2", {"obych", "bezosh"}, {"--normal", "--no-error"}, {6, 12}},
        {"league", "Liga", {"obych", "bezosh"}, {"--no-error", "--normal"}, {6, 12}},
        {"survival", "GnW", {"zaezdov"}, {"--races"}, {15}},
        {"english", "English", {"obych", "bezosh", "marathon"}, {"--short", "--normal", "--mini"}, {7, 5, 5}},
        {"blitz", "Blitz", {"zaezdov", "nomer"}, {"--races", "--race-number"}, {5, 11}},
        {"pentathlon", "Pent", {"zaezdov"}, {"--races"}, {6}},
    };
    ASSERT_EQ(competitions().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Competition* competition = findCompetition(c.name);
        ASSERT_TRUE(competition);
        EXPECT_STREQ(competition->countSection(), c.section);
        std::vector<std::string> keys, flags;
        std::vector<int> defaults;
        for (const CountSpec& count : competition->counts) {
            EXPECT_STREQ(count.stored.section, c.section);
            keys.push_back(count.stored.key);
            flags.push_back(count.flag());
            defaults.push_back(count.stored.fallback);
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(defaults, c.defaults);
    }
    // The race number is no count of files and keeps its own range.
    const CountSpec& number = findCompetition("blitz")->counts.back();
    EXPECT_FALSE(number.countsRaces);
    EXPECT_EQ(number.stored.min, 10);
    EXPECT_EQ(number.stored.max, 50);
}

TEST(RaceCount, WholeNumbersFromZeroToAHundred)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"0", true},   {"100", true},     {"15", true},          {"101", false},
        {"-1", false}, {"100000", false}, {"2147483647", false}, {"-2147483648", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.accepted) {
            EXPECT_EQ(countValue(c.text, "заездов"), std::stoi(c.text));
            continue;
        }
        try {
            countValue(c.text, "заездов");
            ADD_FAILURE() << "accepted";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Поле \"заездов\": \"") + c.text + "\" вне диапазона от 0 до 100.");
        }
    }
}

// Each run refuses a race count outside the range before it reads or sizes
// anything, whatever front end typed it; the numbers that once overflowed
// the column arithmetic or exhausted memory are among them.
TEST(RaceCount, EveryRunRefusesACountOutsideTheRange)
{
    TempDir dir;
    for (const Competition& competition : competitions()) {
        for (const auto& count : competition.counts) {
            if (!count.countsRaces)
                continue;
            for (const char* text : {"101", "-1", "100000", "2147483647"}) {
                SCOPED_TRACE(std::string(competition.name) + " " + count.key + " " + text);
                RunInput input = inputFor(competition, dir.path() / "1.html");
                input.counts[count.key] = text;
                RecordingHost host;
                RunState state;
                try {
                    competition.run(input, host, state);
                    ADD_FAILURE() << "the run went on";
                } catch (const RunError& e) {
                    const std::string what = e.what();
                    EXPECT_NE(what.find(std::string("\"") + count.label + "\""), std::string::npos) << what;
                    EXPECT_NE(what.find("от 0 до 100"), std::string::npos) << what;
                }
                EXPECT_TRUE(host.messages.empty());
            }
        }
    }
}

TEST(RaceCount, EveryRunTakesAHundredRaces)
{
    TempDir dir;
    testing::writeSeries(dir.path(), {Page{{Entry{}}}});
    for (const Competition& competition : competitions()) {
        SCOPED_TRACE(competition.name);
        RunInput input = inputFor(competition, dir.path() / "1.html");
        for (const auto& count : competition.counts)
            if (count.countsRaces)
                input.counts[count.key] = "100";
        RecordingHost host;
        RunState state;
        EXPECT_NO_THROW(competition.run(input, host, state));
        EXPECT_TRUE(host.resultsShown);
    }
}

TEST(RaceCount, SeriesLengthIsTheSumOfTheRaceCounts)
{
    const Competition* english = findCompetition("english");
    ASSERT_NE(english, nullptr);
    RunInput input = inputFor(*english, "1.html");
    input.counts = {{"short", "2"}, {"normal", "3"}, {"mini", "4"}};
    EXPECT_EQ(seriesLength(*english, input), 9);
    input.counts["mini"] = "x";  // the run refuses it; no file of it is read
    EXPECT_EQ(seriesLength(*english, input), 5);

    const Competition* blitz = findCompetition("blitz");
    ASSERT_NE(blitz, nullptr);
    input = inputFor(*blitz, "1.html");
    input.counts = {{"races", "6"}, {"race-number", "22"}};
    EXPECT_EQ(seriesLength(*blitz, input), 6);
}

// A page saved in another encoding reads as empty and is named once after
// the race loop, after the missing-file message; the runs that read the
// series twice name it once.
TEST(PagesNotUtf8, EveryRunNamesThemOnceAfterTheLoop)
{
    TempDir dir;
    Entry a;
    a.nick = "alpha";
    a.id = "1";
    testing::writeSeries(dir.path(), {Page{{a}}, Page{{a}}, Page{{a}}});
    dir.write("2.html", "<div>\xCF\xF0\xE8\xE2\xE5\xF2</div>");       // Windows-1251
    dir.write("3.html", std::string("\xFF\xFE<\0d\0i\0v\0>\0", 12));  // UTF-16 with its mark
    const std::string notice = "Страницы не в кодировке UTF-8 прочитаны пустыми: 2.html, 3.html.";

    for (const Competition& competition : competitions()) {
        SCOPED_TRACE(competition.name);
        RunInput input = inputFor(competition, dir.path() / "1.html");
        readFirstCountOnly(competition, input, "4");
        RecordingHost host;
        RunState state;
        competition.run(input, host, state);

        EXPECT_EQ(countOf(host.messages, notice), 1u);
        const auto missing = std::find_if(host.messages.begin(), host.messages.end(), [](const std::string& m) {
            return m.rfind("Выбрано 4 заездов, но файлов только 3", 0) == 0;
        });
        const auto told = std::find(host.messages.begin(), host.messages.end(), notice);
        ASSERT_NE(missing, host.messages.end());
        EXPECT_LT(missing - host.messages.begin(), told - host.messages.begin());
    }
}

// What every run tells about the files of a series, in this order: the
// first missing file named in the box of the missing-file message, the pages
// not UTF-8, then the pages that gave no record (guests are no records, nor
// are Pentathlon's entries without a nick). The runs that read the series
// twice tell each once; the host keeps every line as a message of its own.
TEST(FileMessages, EveryRunTellsThemInOrder)
{
    TempDir dir;
    Entry a;
    a.nick = "alpha";
    a.id = "1";
    Entry guest;
    guest.guest = true;
    Entry nameless;
    nameless.nick = "";
    nameless.id = "2";
    testing::writeSeries(dir.path(), {Page{{a}}, Page{{guest}}, Page{{a}}, Page{}, Page{{nameless, guest}}});
    dir.write("3.html", "<div>\xCF\xF0\xE8\xE2\xE5\xF2</div>");  // Windows-1251
    const std::string named = "Не найден файл заезда: 6.html.";
    const std::string notUtf8 = "Страницы не в кодировке UTF-8 прочитаны пустыми: 3.html.";
    const auto isAboutFiles = [&](const std::string& m) {
        return m.rfind("Выбрано 7 заездов, но файлов только 5", 0) == 0 || m == named || m == notUtf8 ||
               m.rfind(kNoResultPages, 0) == 0;
    };

    for (const Competition& competition : competitions()) {
        SCOPED_TRACE(competition.name);
        RunInput input = inputFor(competition, dir.path() / "1.html");
        readFirstCountOnly(competition, input, "7");
        RecordingHost host;
        RunState state;
        competition.run(input, host, state);

        const std::string ending =
            competition.tab == kTabBigRaces || competition.tab == kTabSurvival || competition.tab == kTabPentathlon
                ? "!"
                : "! Расчеты будут неверны!";
        const std::vector<std::string> missing = {"Выбрано 7 заездов, но файлов только 5" + ending, named};
        const std::string noResults =
            std::string(kNoResultPages) +
            (competition.tab == kTabPentathlon ? "2.html, 4.html, 5.html." : "2.html, 4.html.");
        const bool twice = competition.tab == kTabFormula2 || competition.tab == kTabLeague;
        std::vector<std::string> told;
        std::copy_if(host.messages.begin(), host.messages.end(), std::back_inserter(told), isAboutFiles);
        std::vector<std::string> expected = missing;
        expected.insert(expected.end(), {notUtf8, noResults});
        if (twice)
            expected.insert(expected.end(), missing.begin(), missing.end());
        EXPECT_EQ(told, expected);
        EXPECT_EQ(countOf(host.boxes, missing), twice ? 2u : 1u);
    }
}

}  // namespace
}  // namespace tabulon
