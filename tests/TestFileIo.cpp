#include "common/FileIo.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> folderNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(pathText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TemporaryFiles, TheWritersOwnNames)
{
    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".~book.xlsx.123456.tmp", true},
        {".~Итоги 2024.xlsx.7.tmp", true},
        {".~settings.ini.0.tmp", true},
        {".~book.xlsx.1234567.tmp", false},  // seven digits
        {".~book.xlsx..tmp", false},
        {".~.5.tmp", false},
        {".~book.xlsx.12a.tmp", false},
        {".~lock.book.xlsx#", false},  // the spreadsheet program's lock
        {"~book.xlsx.5.tmp", false},
        {".~book.xlsx.5.tmp.bak", false},
        {"book.xlsx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTemporaryFileName(c.name), c.ours) << c.name;
}

// A writer killed between creating its temporary and renaming it leaves the
// temporary behind; the next save into that folder removes it once it is
// clearly abandoned, and nothing else.
TEST(TemporaryFiles, StaleOnesAreRemovedBeforeWriting)
{
    TempDir dir;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    struct Entry {
        const char* name;
        bool stale;
        bool kept;
    };
    const Entry entries[] = {
        {".~book.xlsx.48213.tmp", true, false},
        {".~other.csv.7.tmp", true, false},
        {".~book.xlsx.913.tmp", false, true},  // a writer may still be at it
        {".~lock.book.xlsx#", true, true},     // not ours
        {"notes.tmp", true, true},
        {".~book.xlsx.12a.tmp", true, true},
        {"book.xlsx.48213.tmp", true, true},
    };
    for (const auto& e : entries) {
        const auto path = dir.write(e.name, "partial");
        fs::last_write_time(path, e.stale ? old : recent);
    }
    // A folder of the same name is never ours to remove.
    fs::create_directory(dir.path() / ".~dir.xlsx.5.tmp");
    fs::last_write_time(dir.path() / ".~dir.xlsx.5.tmp", old);

    FileError error;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "table.csv", "a;b\r\n", &error)) << error.message;

    std::vector<std::string> expected{".~dir.xlsx.5.tmp", "table.csv"};
    for (const auto& e : entries)
        if (e.kept)
            expected.push_back(e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(dir.path()), expected);
}

TEST(TemporaryFiles, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    const auto target = dir.write("book.xlsx", "old");
    FileError error;
    fs::path seen;
    const bool saved = replaceFileAtomically(
        target,
        [&](const fs::path& temp, std::string& why) {
            seen = temp;
            why = "сбой записи";
            return false;
        },
        &error);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(isTemporaryFileName(pathText(seen.filename()))) << seen;
    EXPECT_EQ(seen.parent_path(), dir.path());
    EXPECT_EQ(error.message, "Не удалось сохранить файл " + pathText(target) + ": сбой записи");
    EXPECT_EQ(testing::readFile(target), "old");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"book.xlsx"});
}

// A pipe, a link to one and a folder are never replaced by the file; a
// link to a regular file may be written.
TEST(ReplacingFiles, OnlyRegularFilesAreReplaced)
{
    TempDir dir;
    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, dir.path() / "to-pipe");
    fs::create_directory(dir.path() / "folder");
    const auto file = dir.write("file", "old");
    fs::create_symlink(file, dir.path() / "to-file");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"pipe", "это не обычный файл"},
        {"to-pipe", "это не обычный файл"},
        {"folder", "это папка"},
        {"file", ""},
        {"to-file", ""},
        {"new", ""},
    };
    for (const auto& c : cases) {
        const fs::path target = dir.path() / c.name;
        EXPECT_EQ(nonRegularTargetReason(target), c.reason) << c.name;
        FileError error;
        const bool written = writeFileAtomically(target, "new", &error);
        EXPECT_EQ(written, *c.reason == '\0') << c.name;
        if (!written) {
            EXPECT_EQ(error.message, "Не удалось сохранить файл " + pathText(target) + ": " + c.reason);
        }
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "to-pipe")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

// A link is written through: the file it leads to gets the new bytes, the
// link stays a link. The replaced file keeps its mode, and its owner and
// group where the process may give them (as root).
TEST(ReplacingFiles, LinksAreWrittenThroughAndTheOldFileKeepsItsModeAndOwner)
{
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const auto file = dir.write("real/book.xlsx", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kOtherUser = 65534;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    }
    const fs::path link = dir.path() / "book.xlsx";
    fs::create_symlink(fs::path("real") / "book.xlsx", link);

    FileError error;
    ASSERT_TRUE(writeFileAtomically(link, "new", &error)) << error.message;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(testing::readFile(file), "new");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, kOtherUser);
    }
    EXPECT_EQ(folderNames(dir.path() / "real"), std::vector<std::string>{"book.xlsx"});

    // A link that leads nowhere yet makes the file it names.
    const fs::path dangling = dir.path() / "later.csv";
    fs::create_symlink(fs::path("real") / "later.csv", dangling);
    ASSERT_TRUE(writeFileAtomically(dangling, "made", &error)) << error.message;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling)));
    EXPECT_EQ(testing::readFile(dir.path() / "real" / "later.csv"), "made");
}

}  // namespace
// Why a file could not be read, in the user's words, naming the file.
TEST(ReadingFiles, FailuresNameTheFileAndTheReason)
{
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink("loop-b", dir.path() / "loop-a");
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    const auto locked = dir.write("locked.html", "page");
    fs::permissions(locked, fs::perms::none, fs::perm_options::replace);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing.html", "Не удалось открыть файл %: файл не найден"},
        {"folder", "Не удалось прочитать файл %: это папка"},
        {"loop-a", "Не удалось открыть файл %: слишком много символических ссылок"},
        {"locked.html", "Не удалось открыть файл %: нет прав на чтение"},
    };
    for (const auto& c : cases) {
        // Root reads a file whatever its mode.
        if (::geteuid() == 0 && std::string(c.name) == "locked.html")
            continue;
        const fs::path path = dir.path() / c.name;
        FileError error;
        std::string bytes = "stale";
        EXPECT_FALSE(readWholeFile(path, bytes, &error)) << c.name;
        EXPECT_EQ(bytes, "") << c.name;
        std::string expected = c.message;
        expected.replace(expected.find('%'), 1, pathText(path));
        EXPECT_EQ(error.message, expected);
    }
}

}  // namespace tabulon
