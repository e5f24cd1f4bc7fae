#include "competitions/RunInput.h"
#include "reading/RaceFiles.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#ifndef _WIN32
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
                   const char* ending = kMissingEndingPlain)
{
    Reading r;
    RaceFiles files(picked);
    RaceFiles::Handlers h;
    h.writeHeaders = [&](int n) { r.races.push_back(n); };
    h.placeRecords = [&](int, const std::string& text) { r.pages.push_back(text); };
    r.read = files.read(count, ending, host, h);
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
    EXPECT_EQ(r.pages[0], "page 1\r\n");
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
    EXPECT_EQ(r.pages, (std::vector<std::string>{"", "<div>Привет</div>\r\n"}));
}

TEST(RaceFiles, UnreadableFileEndsTheRunNamingIt)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "2.html" / "x");  // a folder is no race file
    dir.write("1.html", "x");
    RecordingHost host;
    const Reading r = readSeries(dir.path() / "1.html", 2, host);
    EXPECT_EQ(r.read, 1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1!"});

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
