#include "run/RaceFiles.h"
#include "run/RunInput.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tabulon {
namespace {

using testing::RecordingHost;
using testing::TempDir;

// Reads a series and returns the races whose pages arrived, with the first
// characters of each page text.
struct Reading {
    std::vector<int> races;
    std::vector<std::string> pages;
    int read = 0;
};

Reading readSeries(const std::filesystem::path& picked, int count, RecordingHost& host,
                   const char* ending = kMissingEndingPlain,
                   RaceFiles::EncodingNotice notice = RaceFiles::EncodingNotice::Give)
{
    Reading r;
    RaceFiles files(picked);
    RaceFiles::Handlers h;
    h.writeHeaders = [&](int n) { r.races.push_back(n); };
    h.placeRecords = [&](int, const std::string& text) { r.pages.push_back(text); };
    r.read = files.read(count, ending, host, h, notice);
    return r;
}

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

TEST(RaceFiles, ExtensionOfThePickedFile)
{
    TempDir dir;
    dir.write("1.htm", "one");
    dir.write("2.html", "two");
    RecordingHost host;
    const Reading r = readSeries(dir.path() / "1.htm", 2, host);
    EXPECT_EQ(r.read, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Выбрано 2 заездов, но файлов только 1!");
}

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
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
}

TEST(RaceFiles, EmptyFolderAndNoRaces)
{
    TempDir dir;
    RecordingHost host;
    Reading r = readSeries(dir.path() / "1.html", 4, host);
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Выбрано 4 заездов, но файлов только 0!"});
    EXPECT_EQ(host.logLines, std::vector<std::string>{"Проход номер: 1"});

    RecordingHost none;
    r = readSeries(dir.path() / "1.html", 0, none);
    EXPECT_TRUE(none.logLines.empty());
    EXPECT_TRUE(none.messages.empty());
}

TEST(RaceFiles, LogLinesOfOneRace)
{
    TempDir dir;
    dir.write("1.html", "x");
    RecordingHost host;
    readSeries(dir.path() / "1.html", 1, host);
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"Проход номер: 1", "Именуем колонки",
                                                       "Проверяем существование файла 1.html", "Заполняем игроков"}));
}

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
// An empty page is no such page.
TEST(RaceFiles, PagesNotUtf8AreNamedOnceAfterTheLoop)
{
    TempDir dir;
    dir.write("1.htm", "<div>Привет</div>");
    dir.write("2.htm", std::string("\xFF\xFE<\0d\0i\0v\0>\0", 12));  // UTF-16 with its mark
    dir.write("3.htm", "");
    dir.write("4.htm", "<div>\xD0</div>");          // a character cut in half
    dir.write("5.htm", "<div>\xCF\xF0\xE8</div>");  // Windows-1251
    const std::string notice = "Страницы не в кодировке UTF-8 прочитаны пустыми: 2.htm, 4.htm, 5.htm.";

    RecordingHost host;
    Reading r = readSeries(dir.path() / "1.htm", 5, host);
    EXPECT_EQ(r.read, 5);
    EXPECT_EQ(r.pages, (std::vector<std::string>{"<div>Привет</div>", "", "", "", ""}));
    EXPECT_EQ(host.messages, std::vector<std::string>{notice});

    RecordingHost missing;
    r = readSeries(dir.path() / "1.htm", 7, missing, kMissingEndingWarn);
    EXPECT_EQ(missing.messages,
              (std::vector<std::string>{"Выбрано 7 заездов, но файлов только 5! Расчеты будут неверны!", notice}));

    RecordingHost again;
    readSeries(dir.path() / "1.htm", 5, again, kMissingEndingPlain, RaceFiles::EncodingNotice::Withhold);
    EXPECT_TRUE(again.messages.empty());
}

TEST(RaceFiles, RaceOfAFileByAnyPath)
{
    TempDir dir;
    testing::writeSeries(dir.path(), {{}, {}, {}});
    std::filesystem::create_directories(dir.path() / "sub");
    const auto other = dir.write("other.html", "x");
    const RaceFiles files(dir.path() / "2.html");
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
    for (const auto& make : makers) {
        const auto second = dir.path() / "2.html";
        std::filesystem::remove_all(second);
        make(second);
        RecordingHost host;
        const Reading r = readSeries(dir.path() / "1.html", 2, host);
        EXPECT_EQ(r.read, 1);
        EXPECT_EQ(host.messages,
                  (std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1!", "2.html — не обычный файл"}));
    }

#ifndef _WIN32
    if (::getuid() != 0) {  // an administrator reads everything
        const auto locked = dir.write("1.html", "x");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        RecordingHost h;
        EXPECT_THROW(readSeries(locked, 1, h), RunError);
    }
#endif
}

}  // namespace
}  // namespace tabulon
