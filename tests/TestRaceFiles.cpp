/*
 * Checks how the numbered pages of a series are found, read and reported. Most tests go through
 * readSeries, which runs RaceFiles with two handlers and collects what they receive, while a
 * RecordingHost keeps messages, log lines and progress. Reading goes up from race 1 and stops at
 * the first number without a usable file; messages follow after the loop. The number of records
 * placeRecords returns decides whether a page is reported as having no results. The last tests
 * cover pages kept from an earlier pass, matching a path to its race, and files that cannot be
 * read.
 */
#include "reading/RaceParser.h"
#include "run/RaceFiles.h"
#include "run/RunInput.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;
using testing::RecordingHost;
using testing::TempDir;

// Reads a series and returns the races whose pages arrived, with the first
// characters of each page text.
struct Reading {
    std::vector<int> races;
    std::vector<std::string> pages;
    // The count read() returns. It is kept apart from the two lists so that a test can compare
    // them.
    int read = 0;
};

// How many records a competition would take from a page text.
using RecordCount = std::function<std::size_t(const std::string& pageText)>;

// Any text on a page stands for one record.
std::size_t oneRecordPerText(const std::string& text)
{
    return text.empty() ? 0 : 1;
}

// The page's players as the parser gives them, guests left out.
std::size_t parsedRecords(const std::string& text)
{
    AuthorTable authors;
    return parseRacePage(text, ParserVariant::Full, authors).size();
}

// Runs one pass over a series with recording handlers. The handlers hold references to the local
// result, which is fine because read() has finished with them before it returns.
Reading readSeries(const std::filesystem::path& picked, int count, RecordingHost& host,
                   const char* ending = kMissingEndingPlain,
                   RaceFiles::EncodingNotice notice = RaceFiles::EncodingNotice::Give,
                   const RecordCount& records = oneRecordPerText)
{
    Reading r;
    RaceFiles files(picked);
    RaceFiles::Handlers h;
    h.writeHeaders = [&](int n) { r.races.push_back(n); };
    h.placeRecords = [&](int, const std::string& text) {
        r.pages.push_back(text);
        // The returned count is what read() goes by when it lists pages without results; the text
        // itself is not judged there.
        return records(text);
    };
    r.read = files.read(count, ending, host, h, notice);
    return r;
}

// The picked file supplies the folder and the extension, not the race to begin with.
TEST(RaceFiles, StartsAtRaceOneWhateverFileWasPicked)
{
    TempDir dir;
    for (int n = 1; n <= 5; ++n)
        dir.write(std::to_string(n) + ".html", "page " + std::to_string(n));
    RecordingHost host;
    const Reading r = readSeries(dir.path() / "3.html", 5, host);
    EXPECT_EQ(r.races, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.pages[0], "page 1");
    EXPECT_EQ(r.read, 5);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.gauge, 5);
}

// Race 2 is looked for as 2.htm, so the 2.html lying in the same folder does not count. messages
// holds each line of a box as an entry of its own, which is why one box shows up as two texts.
TEST(RaceFiles, ExtensionOfThePickedFile)
{
    TempDir dir;
    dir.write("1.htm", "one");
    dir.write("2.html", "two");
    RecordingHost host;
    const Reading r = readSeries(dir.path() / "1.htm", 2, host);
    EXPECT_EQ(r.read, 1);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1!", "Не найден файл заезда: 2.htm."}));
}

// The ending passed in shapes only the first line; the name of the missing file follows in both
// cases.
TEST(RaceFiles, MissingFilesEndTheLoop)
{
    TempDir dir;
    for (int n = 1; n <= 3; ++n)
        dir.write(std::to_string(n) + ".html", "x");
    const struct {
        const char* ending;
        const char* message;
    } cases[] = {
        {kMissingEndingPlain, "Выбрано 5 заездов, но файлов только 3!"},
        {kMissingEndingWarn, "Выбрано 5 заездов, но файлов только 3! Расчеты будут неверны!"},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        const Reading r = readSeries(dir.path() / "1.html", 5, host, c.ending);
        EXPECT_EQ(r.read, 3);
        EXPECT_EQ(host.messages, (std::vector<std::string>{c.message, "Не найден файл заезда: 4.html."}));
    }
}

// The picked file need not exist. A race whose file is missing logs its pass line and nothing
// more, and a count of zero does not even start a pass.
TEST(RaceFiles, EmptyFolderAndNoRaces)
{
    TempDir dir;
    RecordingHost host;
    Reading r = readSeries(dir.path() / "1.html", 4, host);
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"Выбрано 4 заездов, но файлов только 0!", "Не найден файл заезда: 1.html."}));
    EXPECT_EQ(host.logLines, std::vector<std::string>{"Проход номер: 1"});

    RecordingHost none;
    r = readSeries(dir.path() / "1.html", 0, none);
    EXPECT_TRUE(none.logLines.empty());
    EXPECT_TRUE(none.messages.empty());
}

// The exact order of the log for a race that is there. Compared with the empty folder above, the
// last three lines appear only once the file has been found.
TEST(RaceFiles, LogLinesOfOneRace)
{
    TempDir dir;
    dir.write("1.html", "x");
    RecordingHost host;
    readSeries(dir.path() / "1.html", 1, host);
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"Проход номер: 1", "Именуем колонки",
                                                       "Проверяем существование файла 1.html", "Заполняем игроков"}));
}

// A page that cannot be decoded does not stop the series: it is handed on as an empty text and
// counted as read, so race 2 keeps its number.
TEST(RaceFiles, PageThatIsNotUtf8ReadsAsEmpty)
{
    TempDir dir;
    dir.write("1.html", "<div>\xCF\xF0\xE8\xE2\xE5\xF2</div>");
    dir.write("2.html", "<div>Привет</div>");
    RecordingHost host;
    const Reading r = readSeries(dir.path() / "1.html", 2, host);
    EXPECT_EQ(r.pages, (std::vector<std::string>{"", "<div>Привет</div>"}));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Страницы не в кодировке UTF-8 прочитаны пустыми: 1.html."});
}

// Saved in another encoding or damaged: each such page is named, in race
// order, in one message after the loop and after the missing-file message.
// An empty page is no such page: it is named as a page without results.
TEST(RaceFiles, PagesNotUtf8AreNamedOnceAfterTheLoop)
{
    TempDir dir;
    dir.write("1.htm", "<div>Привет</div>");
    // The length has to be given, since the text contains zero bytes and would end at the first of
    // them: 2 bytes of mark and 5 characters of 2 bytes make 12.
    dir.write("2.htm", std::string("\xFF\xFE<\0d\0i\0v\0>\0", 12));  // UTF-16 with its mark
    dir.write("3.htm", "");
    dir.write("4.htm", "<div>\xD0</div>");          // a character cut in half
    dir.write("5.htm", "<div>\xCF\xF0\xE8</div>");  // Windows-1251
    const std::string notice = "Страницы не в кодировке UTF-8 прочитаны пустыми: 2.htm, 4.htm, 5.htm.";
    const std::string noResults = "Не найдено ни одного результата в файлах: 3.htm.";

    RecordingHost host;
    Reading r = readSeries(dir.path() / "1.htm", 5, host);
    EXPECT_EQ(r.read, 5);
    EXPECT_EQ(r.pages, (std::vector<std::string>{"<div>Привет</div>", "", "", "", ""}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{notice, noResults}));

    // With seven races asked for and five there, all three messages come up, which fixes their
    // order: missing file, encoding, no results.
    RecordingHost missing;
    r = readSeries(dir.path() / "1.htm", 7, missing, kMissingEndingWarn);
    EXPECT_EQ(missing.messages,
              (std::vector<std::string>{"Выбрано 7 заездов, но файлов только 5! Расчеты будут неверны!",
                                        "Не найден файл заезда: 6.htm.", notice, noResults}));

    RecordingHost again;
    // Withhold silences both page messages, the one about encoding and the one about missing
    // results; a missing file would still be reported.
    readSeries(dir.path() / "1.htm", 5, again, kMissingEndingPlain, RaceFiles::EncodingNotice::Withhold);
    EXPECT_TRUE(again.messages.empty());
}

// What the organiser is told about the files of a series: the first file
// not found, by its name, in the box of the missing-file message; the pages
// that gave no record (as the parser reads them), once after the loop.
TEST(RaceFiles, MessagesNameTheFiles)
{
    // A guest even with a record mark: the parser leaves guests out, so a page of guests alone has
    // text but gives no record.
    Entry guest;
    guest.guest = true;
    guest.record = true;
    const std::string players = testing::pageMarkup(Page{{Entry{}}});
    const std::string guestsOnly = testing::pageMarkup(Page{{guest, guest}});
    const std::string emptyBlock = testing::pageMarkup(Page{});
    const std::string cp1251 = "<div>\xCF\xF0\xE8\xE2\xE5\xF2</div>";
    // A marker in the file table, not page content: an entry with this text is created as a
    // directory in the loop below.
    const std::string folder = "/";  // a folder by that name
    using Give = RaceFiles::EncodingNotice;

    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        const char* picked;
        int count;
        Give notice;
        int read;
        // Each inner list is one message box with its lines, so these cases also check which lines
        // are shown together.
        std::vector<std::vector<std::string>> boxes;
    } cases[] = {
        {"a gap at 3, 4 to 6 there",
         {{"1.html", players}, {"2.html", players}, {"4.html", players}, {"5.html", players}, {"6.html", players}},
         "1.html",
         6,
         Give::Give,
         2,
         {{"Выбрано 6 заездов, но файлов только 2!", "Не найден файл заезда: 3.html."}}},
        {"2.html picked without 1.html",
         {{"2.html", players}, {"3.html", players}},
         "2.html",
         3,
         Give::Give,
         0,
         {{"Выбрано 3 заездов, но файлов только 0!", "Не найден файл заезда: 1.html."}}},
        {"3.html a folder",
         {{"1.html", players}, {"2.html", players}, {"3.html", folder}, {"4.html", players}},
         "1.html",
         4,
         Give::Give,
         2,
         {{"Выбрано 4 заездов, но файлов только 2!", "Не найден файл заезда: 3.html.", "3.html — не обычный файл"}}},
        {"guests only, an empty players block",
         {{"1.html", players}, {"2.html", guestsOnly}, {"3.html", emptyBlock}, {"4.html", players}},
         "1.html",
         4,
         Give::Give,
         4,
         {{"Не найдено ни одного результата в файлах: 2.html, 3.html."}}},
        {"a page not UTF-8 is named once",
         {{"1.html", cp1251}, {"2.html", guestsOnly}, {"3.html", players}},
         "1.html",
         3,
         Give::Give,
         3,
         {{"Страницы не в кодировке UTF-8 прочитаны пустыми: 1.html."},
          {"Не найдено ни одного результата в файлах: 2.html."}}},
        {"all of them, in order",
         {{"1.htm", players}, {"2.htm", cp1251}, {"3.htm", guestsOnly}},
         "1.htm",
         4,
         Give::Give,
         3,
         {{"Выбрано 4 заездов, но файлов только 3!", "Не найден файл заезда: 4.htm."},
          {"Страницы не в кодировке UTF-8 прочитаны пустыми: 2.htm."},
          {"Не найдено ни одного результата в файлах: 3.htm."}}},
        {"a second pass names no page again",
         {{"1.html", cp1251}, {"2.html", guestsOnly}, {"3.html", players}},
         "1.html",
         4,
         Give::Withhold,
         3,
         {{"Выбрано 4 заездов, но файлов только 3!", "Не найден файл заезда: 4.html."}}},
        {"every page with its players", {{"1.html", players}, {"2.html", players}}, "1.html", 2, Give::Give, 2, {}},
    };
    // A gap ends the reading even if later files exist: with 3.html absent, races 4 to 6 are not
    // read and the count stays at 2. A page without records does not end it. A page that is not
    // UTF-8 is named for its encoding only and not a second time for having no results.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            if (bytes == folder)
                std::filesystem::create_directories(dir.path() / name);
            else
                dir.write(name, bytes);
        }
        RecordingHost host;
        const Reading r =
            readSeries(dir.path() / c.picked, c.count, host, kMissingEndingPlain, c.notice, parsedRecords);
        EXPECT_EQ(r.read, c.read);
        // Compares boxes and not the flat list of messages, because a line in the wrong box would
        // go unnoticed there.
        EXPECT_EQ(host.boxes, c.boxes);
    }
}

// A page an earlier pass kept is counted by what it gives, as a page read.
TEST(RaceFiles, KeptPagesAreCountedAsRead)
{
    Entry guest;
    guest.guest = true;
    TempDir dir;
    const std::string players = testing::pageMarkup(Page{{Entry{}}});
    const std::string guestsOnly = testing::pageMarkup(Page{{guest}});
    dir.write("1.html", guestsOnly);
    dir.write("2.html", players);
    dir.write("3.html", guestsOnly);
    // Deliberately the reverse of what lies on disk for races 1 and 2. Read from disk, 1 and 3
    // would be named; with the kept texts it has to be 2 and 3.
    const std::map<int, std::string> kept = {{1, players}, {2, guestsOnly}};

    RaceFiles files(dir.path() / "1.html");
    // writeHeaders stays unset here and keptPage is unset in readSeries, so read() has to manage
    // without either of them.
    RaceFiles::Handlers h;
    h.placeRecords = [](int, const std::string& text) { return parsedRecords(text); };
    // Null means that nothing was kept and the file is to be read, as for race 3. Otherwise the
    // pointer leads into the map, which outlives the read.
    h.keptPage = [&](int n) {
        const auto found = kept.find(n);
        return found != kept.end() ? &found->second : nullptr;
    };
    RecordingHost host;
    EXPECT_EQ(files.read(3, kMissingEndingPlain, host, h), 3);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не найдено ни одного результата в файлах: 2.html, 3.html."});
}

// raceOf gives the race number of a path within the first so many races, or 0 if it is not one of
// them. The path may be spelled differently or lead through links; what counts is which file or
// folder it reaches.
TEST(RaceFiles, RaceOfAFileByAnyPath)
{
    TempDir dir;
    testing::writeSeries(dir.path(), {{}, {}, {}});
    std::filesystem::create_directories(dir.path() / "sub");
    const auto other = dir.write("other.html", "x");
    const RaceFiles files(dir.path() / "2.html");
    // A named type, because more cases are appended further down where links can be created.
    struct Case {
        std::filesystem::path candidate;
        int race;
    };
    std::vector<Case> cases = {
        {dir.path() / "1.html", 1},         {dir.path() / "sub" / ".." / "3.html", 3},
        {dir.path() / "." / "2.html", 2},   {dir.path() / "5.html", 5},  // announced, not there yet: still the series'
        {dir.path() / "6.html", 0},                                      // beyond the count
        {dir.path() / "1.htm", 0},                                       // another extension
        {dir.path() / "sub" / "1.html", 0}, {other, 0},
    };
#ifndef _WIN32
    // The names link.html and hard.html say nothing about a race, so they can only be matched by
    // the file behind them. Below the linked folder 4.html does not exist, and there the resolved
    // folder together with the name decides.
    std::filesystem::create_symlink(dir.path() / "2.html", dir.path() / "sub" / "link.html");
    std::filesystem::create_hard_link(dir.path() / "3.html", dir.path() / "sub" / "hard.html");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "sub" / "same");
    cases.push_back({dir.path() / "sub" / "link.html", 2});
    cases.push_back({dir.path() / "sub" / "hard.html", 3});
    cases.push_back({dir.path() / "sub" / "same" / "1.html", 1});
    cases.push_back({dir.path() / "sub" / "same" / "4.html", 4});
#endif
    for (const auto& c : cases)
        EXPECT_EQ(files.raceOf(c.candidate, 5), c.race) << c.candidate;
}

// Separates two situations: something that is no regular file counts as missing and ends the loop
// with a message, while a regular file that refuses to be read ends the run with a RunError.
TEST(RaceFiles, UnreadableFileEndsTheRunNamingIt)
{
    TempDir dir;
    dir.write("1.html", "x");
    // What is there but is no race file counts as missing, and is named.
    const std::function<void(const std::filesystem::path&)> makers[] = {
        [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "x"); },
        [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        [](const std::filesystem::path& p) { std::filesystem::create_symlink("nowhere.html", p); },
    };
    // A folder that is not empty, a named pipe and a link to nothing. The pipe needs the check
    // before opening, since opening one to read waits until somebody writes.
    for (const auto& make : makers) {
        const auto second = dir.path() / "2.html";
        // The first maker leaves a folder with content, which a plain remove would refuse to
        // delete. For a link only the link itself goes.
        std::filesystem::remove_all(second);
        make(second);
        RecordingHost host;
        const Reading r = readSeries(dir.path() / "1.html", 2, host);
        EXPECT_EQ(r.read, 1);
        EXPECT_EQ(host.messages,
                  (std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1!", "Не найден файл заезда: 2.html.",
                                            "2.html — не обычный файл"}));
    }

#ifndef _WIN32
    // File permissions do not hold that user back, so the read would succeed and nothing would be
    // thrown.
    if (::getuid() != 0) {  // an administrator reads everything
        const auto locked = dir.write("1.html", "x");
        // The file can still be seen and is a regular one, so the check for missing files lets it
        // pass and the failure comes from reading it.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        RecordingHost h;
        EXPECT_THROW(readSeries(locked, 1, h), RunError);
    }
#endif
}

}  // namespace
}  // namespace tabulon
