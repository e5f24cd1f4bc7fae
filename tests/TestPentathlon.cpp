/*
 * Runs the pentathlon mode over small race pages in a temporary folder and checks what it leaves
 * behind. Each test writes its pages, calls run() with the number of races as text, then looks at
 * the result grid in the state and at the log, messages and captions kept by the host. Grid cells
 * are addressed by column first, then row.
 */
#include "competitions/Pentathlon.h"

#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using testing::row;

using testing::Entry;
using testing::Page;
using testing::RecordingHost;
using testing::TempDir;

Entry player(const std::string& nick, const std::string& id)
{
    Entry e;
    e.nick = nick;
    e.id = id;
    return e;
}

struct PentathlonRun {
    RecordingHost host;
    RunState state;
};

// Only the first file is named; the run finds the later ones by number. The count stays text so
// that a test can pass one that is no number.
void run(PentathlonRun& r, const std::filesystem::path& dir, const std::string& races)
{
    RunInput input;
    input.firstRaceFile = dir / "1.html";
    input.counts["races"] = races;
    runPentathlon(input, r.host, r.state);
}

TEST(Pentathlon, OneRowPerPlayerAndRaceInReadingOrder)
{
    TempDir dir;
    Entry b = player("B", "2");
    b.record = true;
    b.position = "1";
    b.speed = "512.7";
    b.rankDigit = "6";
    // B is in both races and must keep two rows, as rows are not merged by player. With the header
    // that makes 1 + 2 + 2 = 5.
    testing::writeSeries(dir.path(), {Page{{player("A", "1"), b}}, Page{{b, player("C", "3")}}});
    PentathlonRun r;
    run(r, dir.path(), "2");

    const Grid& g = r.state.results;
    EXPECT_EQ(g.colCount(), 10);
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(row(g, 0), (std::vector<std::string>{"Заезд", "Профиль", "Ник", "Место", "Рекорд", "Время", "Скорость",
                                                   "Число ошибок", "% ошибок", "Ранг"}));
    // The place keeps the blank that follows the digit in the markup. Speeds are cut at the dot,
    // not rounded: 299.4 gives 299, and 512.7 below gives 512.
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"1", "1", "A", "7 ", "", "01:25", "299", "5", "1,19", "Любитель"}));
    EXPECT_EQ(row(g, 2),
              (std::vector<std::string>{"1", "2", "B", "1 ", "Рекорд!", "01:25", "512", "5", "1,19", "Маньяк"}));
    EXPECT_EQ(g.cell(2, 3), "B");
    EXPECT_EQ(g.cell(0, 3), "2");
    EXPECT_EQ(g.cell(2, 4), "C");
    // Both pages carry the same author and title, and still count as two.
    EXPECT_EQ(r.state.authors.counter, 2);
    EXPECT_TRUE(r.state.resultsShown);
    EXPECT_TRUE(r.host.resultsShown);
    EXPECT_EQ(r.host.captions, std::vector<std::string>{"Tabulon [Режим Пентатлон]"});
    EXPECT_EQ(r.host.gaugeMax, 2);
}

// Two races are asked for and one file exists. The gap is reported through messages, while the log
// still runs to its last step.
TEST(Pentathlon, LogLines)
{
    TempDir dir;
    testing::writeSeries(dir.path(), {Page{{player("A", "1")}}});
    PentathlonRun r;
    run(r, dir.path(), "2");
    const std::vector<std::string> expected = {
        "Выбран режим Пентатлон",
        "Выбран файл " + (dir.path() / "1.html").string(),
        "Проход номер: 1",
        "Именуем колонки",
        "Проверяем существование файла 1.html",
        "Заполняем игроков",
        "Проход номер: 2",
        "Закончили заполнять игроков",
        "Удаляем лишние столбцы вначале",
        "Закончили удалять столбцы вначале",
    };
    EXPECT_EQ(r.host.logLines, expected);
    EXPECT_EQ(r.host.messages,
              (std::vector<std::string>{"Выбрано 2 заездов, но файлов только 1!", "Не найден файл заезда: 2.html."}));
}

// Not even the header is filled in when no race is read.
TEST(Pentathlon, NoRacesGiveOneEmptyRowOfTenColumns)
{
    TempDir dir;
    PentathlonRun r;
    run(r, dir.path(), "0");
    EXPECT_EQ(r.state.results.colCount(), 10);
    EXPECT_EQ(r.state.results.rowCount(), 1);
    EXPECT_EQ(row(r.state.results, 0), std::vector<std::string>(10));
    EXPECT_TRUE(r.host.messages.empty());
}

TEST(Pentathlon, RecordsWithoutNickAreSkipped)
{
    TempDir dir;
    Page upper{{player("A", "1"), player("B", "2")}};
    upper.upper = true;  // read with the upper-case markers: full records
    testing::writeSeries(dir.path(), {Page{{player("", "9"), player("Z", "8")}}, upper});
    PentathlonRun r;
    run(r, dir.path(), "2");
    // The header, Z, and both players of the upper-case page; the player with the empty nick takes
    // no row.
    ASSERT_EQ(r.state.results.rowCount(), 4);
    EXPECT_EQ(r.state.results.cell(2, 1), "Z");
    EXPECT_EQ(r.state.results.cell(2, 3), "B");
    EXPECT_EQ(r.state.results.cell(6, 3), "299");
}

TEST(Pentathlon, CountThatIsNoNumberEndsTheRun)
{
    TempDir dir;
    PentathlonRun r;
    try {
        run(r, dir.path(), "six");
        // Reached only if the run did not throw.
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_NE(std::string(e.what()).find("six"), std::string::npos);
    }
    EXPECT_EQ(r.host.logLines.size(), 2u);  // mode and picked file
}

}  // namespace
}  // namespace tabulon
