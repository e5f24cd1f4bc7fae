#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsLocation.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tabulon {
namespace {

using testing::TempDir;

TEST(IniFile, NamesIgnoreCaseFirstOccurrenceWinsValuesTrimmed)
{
    const IniFile ini =
        IniFile::parse("[position]\r\nx =  12 \r\nX=99\r\n[POSITION]\r\nY=5\r\n; comment\r\n[F2]\nSpeed= 350 \n");
    EXPECT_EQ(ini.readInteger("Position", "X", 0), 12);
    EXPECT_EQ(ini.readInteger("Position", "Y", 7), 7);  // the second [POSITION] is never looked at
    EXPECT_EQ(ini.readString("f2", "speed", ""), "350");
    EXPECT_EQ(ini.readString("F2", "missing", "dflt"), "dflt");
}

TEST(IniFile, IntegersAndBooleans)
{
    const IniFile ini =
        IniFile::parse("[S]\nhex=0x1F\ndollar=$1F\nword=abc\nneg=-3\nempty=\ntwo=2\nzero=0\nbig=99999999999\n");
    const struct {
        const char* key;
        int integer;
        bool boolean;
    } cases[] = {
        {"hex", 31, true}, {"dollar", 31, true}, {"word", 7, false}, {"neg", -3, true},    {"empty", 7, false},
        {"two", 2, true},  {"zero", 0, false},   {"big", 7, false},  {"absent", 7, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readInteger("S", c.key, 7), c.integer) << c.key;
        EXPECT_EQ(ini.readBool("S", c.key, false), c.boolean) << c.key;
    }
    EXPECT_TRUE(ini.readBool("S", "word", true));  // unreadable keeps the default
}

TEST(IniFile, WindowsCyrillicFileIsRead)
{
    const IniFile ini = IniFile::parse("[F2]\r\nspeed=\xEF\xF0\xEE\xE1\xE0\r\n");  // "проба"
    EXPECT_EQ(ini.readString("F2", "speed", ""), "проба");
}

TEST(IniFile, ByteOrderMarksBeforeTheFirstSection)
{
    const std::string mark = "\xEF\xBB\xBF";
    // A stack as deep as a megabyte of marks: all of them go.
    for (const std::size_t marks : {0u, 1u, 2u, 350000u}) {
        SCOPED_TRACE(marks);
        std::string bytes;
        for (std::size_t i = 0; i < marks; ++i)
            bytes += mark;
        const IniFile ini = IniFile::parse(bytes + "[Settings]\r\nr=2\r\nmark=" + mark + "x\r\n");
        EXPECT_EQ(ini.readInteger("Settings", "r", 0), 2);
        EXPECT_EQ(ini.readString("Settings", "mark", ""), mark + "x");  // only the leading ones go
        EXPECT_EQ(IniFile::parse(ini.text()).readInteger("Settings", "r", 0), 2);
        EXPECT_EQ(ini.text().rfind("[Settings]\r\n", 0), 0u);
    }
}

TEST(IniFile, WritingKeepsOtherContent)
{
    IniFile ini = IniFile::parse("; kept\r\n[BG]\r\nzaezdov=9\r\nextra = x\r\n\r\n[Other]\r\nk=v\r\n");
    ini.writeString("bg", "ZAEZDOV", "12");
    ini.writeString("BG", "new", "1");
    ini.writeInteger("Fresh", "n", 5);
    const IniFile again = IniFile::parse(ini.text());
    EXPECT_EQ(again.readString("BG", "zaezdov", ""), "12");
    EXPECT_EQ(again.readString("BG", "new", ""), "1");
    EXPECT_EQ(again.readString("BG", "extra", ""), "x");
    EXPECT_EQ(again.readString("Other", "k", ""), "v");
    EXPECT_EQ(again.readInteger("Fresh", "n", 0), 5);
    EXPECT_EQ(ini.text().rfind("; kept\r\n", 0), 0u);
}

// Count fields as a window passes them: a plain count, a range narrower
// than the run's, and a number with a floor above zero.
const CountField kMarathons{"BG", "zaezdov", 7, 0, 100};
const CountField kSurvivors{"GnW", "zaezdov", 15, 0, 20};
const CountField kRaces{"Blitz", "zaezdov", 5, 0, 20};
const CountField kRaceNumber{"Blitz", "nomer", 11, 10, 50};
const CountField kPentathlon{"Pent", "zaezdov", 6, 0, 20};
const std::vector<CountField> kStartCounts{kMarathons, kSurvivors, kRaces, kRaceNumber, kPentathlon};

TEST(Settings, DefaultsWithoutAFile)
{
    const StartSettings s = readStartSettings(IniFile(), kStartCounts);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 542);
    EXPECT_EQ(s.tab, 0);
    EXPECT_TRUE(s.autoUpdate);
    EXPECT_EQ(s.counts, (std::vector<int>{7, 15, 5, 11, 6}));
    EXPECT_TRUE(s.problems.empty());
    EXPECT_TRUE(s.addresses.site.empty());

    const struct {
        OutputSection section;
        const char* speed;
    } speeds[] = {{OutputSection::Formula2, "0"}, {OutputSection::League, "350"}, {OutputSection::English, "200"}};
    for (const auto& c : speeds) {
        const OutputSettings o = readOutputSettings(IniFile(), c.section);
        EXPECT_EQ(o.speedLimit, c.speed);
        for (bool on : o.columns)
            EXPECT_TRUE(on);
        EXPECT_TRUE(o.deleteZero && o.normalMileage && o.noErrorMileage && o.totalMileage);
    }
}

TEST(Settings, StoredValuesAreBroughtIntoRange)
{
    const StartSettings s =
        readStartSettings(IniFile::parse("[Position]\nH=50\nW=0x320\n[GnW]\nzaezdov=35\n[Blitz]\nnomer=3\nzaezdov=-4\n["
                                         "Settings]\nr=9\n[Update]\nauto=0\n"),
                          kStartCounts);
    EXPECT_EQ(s.height, 542);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.counts, (std::vector<int>{7, 20, 0, 10, 6}));
    EXPECT_EQ(s.tab, 0);
    EXPECT_FALSE(s.autoUpdate);
}

TEST(Settings, CountThatIsNoNumberTakesItsDefaultAndIsReported)
{
    const StartSettings s =
        readStartSettings(IniFile::parse("[BG]\nzaezdov=seven\n[Pent]\nzaezdov=4\n"), {kMarathons, kPentathlon});
    EXPECT_EQ(s.counts, (std::vector<int>{7, 4}));
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_NE(s.problems[0].find("[BG] zaezdov"), std::string::npos);
    EXPECT_NE(s.problems[0].find("seven"), std::string::npos);
}

TEST(Settings, OutputSettingsReadAndWrite)
{
    IniFile ini = IniFile::parse("[Liga]\n3=0\ndelete=0\nspeed=400\n1=word\n");
    OutputSettings o = readOutputSettings(ini, OutputSection::League);
    EXPECT_FALSE(o.columns[2]);
    EXPECT_TRUE(o.columns[0]);  // a word counts as missing
    EXPECT_FALSE(o.deleteZero);
    EXPECT_EQ(o.speedLimit, "400");

    o.columns[9] = false;
    o.totalMileage = false;
    writeOutputSettings(ini, OutputSection::English, o);
    const OutputSettings back = readOutputSettings(IniFile::parse(ini.text()), OutputSection::English);
    EXPECT_EQ(back.columns, o.columns);
    EXPECT_FALSE(back.totalMileage);
    EXPECT_EQ(back.speedLimit, "400");
    EXPECT_EQ(readOutputSettings(ini, OutputSection::Formula2).speedLimit, "0");
}

TEST(Settings, ClosingWritesTheActiveTabsCountsOnly)
{
    IniFile ini = IniFile::parse("[BG]\nzaezdov=9\n");
    WindowState state;
    state.left = 10;
    state.top = 20;
    state.width = 640;
    state.height = 91;
    state.tab = 5;
    state.autoUpdate = false;
    state.counts = {{"Blitz", "zaezdov", "8"}, {"Blitz", "nomer", "22"}};
    writeOnClose(ini, state);

    const IniFile back = IniFile::parse(ini.text());
    EXPECT_EQ(back.readString("Blitz", "zaezdov", ""), "8");
    EXPECT_EQ(back.readString("Blitz", "nomer", ""), "22");
    EXPECT_EQ(back.readString("BG", "zaezdov", ""), "9");
    EXPECT_EQ(back.readInteger("Position", "H", 0), 542);
    EXPECT_EQ(back.readInteger("Position", "W", 0), 640);
    EXPECT_EQ(back.readInteger("Position", "X", 0), 10);
    EXPECT_EQ(back.readInteger("Settings", "r", 0), 5);
    EXPECT_FALSE(back.readBool("Update", "auto", true));
    EXPECT_FALSE(back.value("Pent", "zaezdov").has_value());
}

TEST(SettingsFile, SavedAndLoaded)
{
    TempDir dir;
    IniFile ini;
    ini.writeString("Addresses", "site", "http://127.0.0.1:8080");
    const auto path = dir.path() / "sub" / "Settings.ini";
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(IniFile::load(path).readString("Addresses", "site", ""), "http://127.0.0.1:8080");
    EXPECT_EQ(IniFile::load(dir.path() / "none.ini").readString("Addresses", "site", "x"), "x");
}

TEST(SettingsFile, UnreadableFileReadsAsDefaults)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Settings.ini");  // a folder in its place
    EXPECT_EQ(readStartSettings(IniFile::load(dir.path() / "Settings.ini"), {kPentathlon}).counts.at(0), 6);
}

// A missing file is the first start; anything else that cannot be read is
// said, naming the file, and read as defaults. A pipe in the file's place
// is never opened: opening it would wait for a writer for ever.
TEST(SettingsFile, LoadTellsMissingFromUnreadable)
{
    using Status = IniFile::LoadResult::Status;
    TempDir dir;
    const auto regular = dir.write("Settings.ini", "[Pent]\nzaezdov=4\n");
    const auto folder = dir.path() / "Folder.ini";
    std::filesystem::create_directories(folder);
    struct Case {
        std::filesystem::path path;
        Status status;
        const char* why;
    };
    std::vector<Case> cases = {
        {regular, Status::Read, ""},
        {dir.path() / "none.ini", Status::Missing, ""},
        {folder, Status::Unreadable, "это папка"},
    };
#ifndef _WIN32
    const auto pipe = dir.path() / "Pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    cases.push_back({pipe, Status::Unreadable, "это не обычный файл"});
    if (::getuid() != 0) {  // an administrator reads everything
        const auto locked = dir.write("Locked.ini", "[Pent]\nzaezdov=4\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        cases.push_back({locked, Status::Unreadable, "файл не открывается для чтения"});
    }
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        IniFile::LoadResult result;
        const IniFile ini = IniFile::load(c.path, &result);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(readStartSettings(ini, {kPentathlon}).counts.at(0), c.status == Status::Read ? 4 : 6);
        if (c.status == Status::Unreadable)
            EXPECT_EQ(result.message, "Не удалось прочитать файл настроек " + c.path.string() + ": " + c.why + ".");
        else
            EXPECT_EQ(result.message, "");
    }
}

TEST(SettingsFile, GarbageReadsAsDefaults)
{
    const StartSettings s =
        readStartSettings(IniFile::parse(std::string("\x00\xFF[[[=\n]]\n==\n\x01", 12)), {kMarathons});
    EXPECT_EQ(s.counts, std::vector<int>{7});
    EXPECT_EQ(s.height, 542);
}

TEST(SettingsLocation, BesideTheExecutableWhenPossible)
{
    TempDir dir;
    EXPECT_EQ(settingsFilePath(dir.path()), dir.path() / "Settings.ini");

    // A folder that cannot take the file: the user's configuration folder.
    const auto missing = dir.path() / "no-such-folder";
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    EXPECT_EQ(settingsFilePath(missing), dir.path() / "config" / "Tabulon" / "Settings.ini");

    // An installed program never writes beside itself, even as root.
    for (const char* installed : {"/usr/bin", "/usr/local/bin", "/opt/tabulon/bin"})
        EXPECT_EQ(settingsFilePath(installed), dir.path() / "config" / "Tabulon" / "Settings.ini") << installed;

#ifndef _WIN32
    // Nor in a folder of another user's that the process could write.
    if (::geteuid() == 0) {
        const auto others = dir.path() / "others";
        std::filesystem::create_directory(others);
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        EXPECT_EQ(settingsFilePath(others), dir.path() / "config" / "Tabulon" / "Settings.ini");
        // A file already there is the organiser's choice.
        dir.write("others/Settings.ini", "");
        EXPECT_EQ(settingsFilePath(others), others / "Settings.ini");
    }
#endif
}

// A value that cannot be used is told once and replaced: an address over
// 2048 characters is not used, a parallel count outside 1..16 comes to the
// nearer end.
TEST(Settings, AddressesAndParallelRequestsWithinBounds)
{
    const std::string longAddress = "http://127.0.0.1/" + std::string(2100, 'a');
    std::vector<std::string> problems;
    Addresses a;
    readAddresses(IniFile::parse("[Addresses]\nsite=" + longAddress + "\nstats=http://127.0.0.1:8080\n"), a, problems);
    EXPECT_EQ(a.site, "");
    EXPECT_EQ(a.stats, "http://127.0.0.1:8080");
    EXPECT_EQ(problems, std::vector<std::string>{
                            "Settings.ini: [Addresses] site: адрес длиннее 2048 знаков; адрес не используется."});

    const struct {
        const char* stored;
        int taken;
        const char* told;
    } cases[] = {
        {"", 6, ""},
        {"parallel=3", 3, ""},
        {"parallel=16", 16, ""},
        {"parallel=seven", 6, ""},
        {"parallel=2147483647", 16,
         "Settings.ini: [Addresses] parallel = 2147483647 вне пределов от 1 до 16; взято 16."},
        {"parallel=0", 1, "Settings.ini: [Addresses] parallel = 0 вне пределов от 1 до 16; взято 1."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> told;
        EXPECT_EQ(readParallel(IniFile::parse(std::string("[Addresses]\n") + c.stored + "\n"), told), c.taken)
            << c.stored;
        EXPECT_EQ(told, *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{}) << c.stored;
    }
}

// What the addresses dialog keeps of a typed address: scheme and server,
// the trailing slash dropped; anything else is refused with its reason.
TEST(Settings, BaseAddressesAsTyped)
{
    struct Case {
        const char* typed;
        const char* kept;
        const char* problem;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"http://127.0.0.1", "http://127.0.0.1", ""},
        {" https://127.0.0.1:8443/ ", "https://127.0.0.1:8443", ""},
        {"HTTP://localhost", "http://localhost", ""},
        {"http://[::1]:8080/", "http://[::1]:8080", ""},
        {"http://[::1]", "http://[::1]", ""},
        {"127.0.0.1", "", "адрес должен начинаться с http:// или https://"},
        {"ftp://127.0.0.1", "", "адрес должен начинаться с http:// или https://"},
        {"file:///etc/passwd", "", "адрес должен начинаться с http:// или https://"},
        {"http://", "", "в адресе нет имени сервера"},
        {"http:///", "", "в адресе нет имени сервера"},
        {"http://localhost/profile", "", "нужны только http:// или https:// и имя сервера, без пути после него"},
        {"http://localhost//", "", "нужны только http:// или https:// и имя сервера, без пути после него"},
        {"http://localhost?x=1", "", "нужны только http:// или https:// и имя сервера, без пути после него"},
        {"http://user:secret@localhost", "", "имя и пароль в адресе не хранятся"},
        {"http://local host", "", "в имени сервера недопустимый знак"},
        {"http://localhost:", "", "после двоеточия нет номера порта"},
        {"http://localhost:0", "", "номер порта должен быть от 1 до 65535"},
        {"http://localhost:65536", "", "номер порта должен быть от 1 до 65535"},
        {"http://localhost:8o", "", "номер порта должен быть от 1 до 65535"},
        {"http://[::1", "", "неверный адрес IPv6 в квадратных скобках"},
        {"http://[::1]x", "", "после адреса IPv6 может идти только номер порта"},
    };
    for (const Case& c : cases) {
        std::string problem = "stale";
        EXPECT_EQ(normaliseBaseAddress(c.typed, problem), c.kept) << c.typed;
        EXPECT_EQ(problem, c.problem) << c.typed;
    }
    std::string problem;
    EXPECT_EQ(normaliseBaseAddress("http://" + std::string(kMaxAddressChars, 'a'), problem), "");
    EXPECT_EQ(problem, "адрес длиннее 2048 знаков");
}

// The addresses, the results' size and the Blitz forum link are kept
// beside what the file held.
TEST(Settings, AddressesResultsSizeAndForumLinkRoundTrip)
{
    IniFile ini = IniFile::parse("[Addresses]\nparallel=4\n[Blitz]\nzaezdov=7\n");
    writeAddresses(ini, {"http://127.0.0.1:1", "http://127.0.0.1:2", "", "http://127.0.0.1:4"});
    WindowState state;
    state.resultsWidth = 900;
    state.resultsHeight = 600;
    writeOnClose(ini, state);
    ini.writeString("Blitz", "forum", "http://127.0.0.1:5/t/1");
    const StartSettings s = readStartSettings(IniFile::parse(ini.text()));
    EXPECT_EQ(s.addresses.site, "http://127.0.0.1:1");
    EXPECT_EQ(s.addresses.stats, "http://127.0.0.1:2");
    EXPECT_EQ(s.addresses.update, "");
    EXPECT_EQ(s.addresses.donate, "http://127.0.0.1:4");
    EXPECT_EQ(s.resultsWidth, 900);
    EXPECT_EQ(s.resultsHeight, 600);
    EXPECT_EQ(s.blitzForumLink, "http://127.0.0.1:5/t/1");
    std::vector<std::string> problems;
    EXPECT_EQ(readParallel(IniFile::parse(ini.text()), problems), 4);
    EXPECT_EQ(IniFile::parse(ini.text()).readString("Blitz", "zaezdov", ""), "7");
    // Never given: nothing stored, and the start takes none.
    EXPECT_EQ(readStartSettings(IniFile::parse("")).resultsHeight, 0);
}

}  // namespace
}  // namespace tabulon
