/*
 * Checks the building blocks that workbook layouts share, in three settings. Cell helpers such as
 * rank fills, links and the author block write into a bare book::Workbook. The frame and
 * saveFramedWorkbook() run small layout functions against a recording host, whose log and gauge
 * show how far an export got. File tests work in a temporary folder; those for freshOpenPath()
 * point XDG_CACHE_HOME there and must restore it, because the environment is shared by the whole
 * test process.
 */
#include "export/ExportCommon.h"
#include "export/Exports.h"
#include "registry/Competition.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace tabulon {
namespace {

using book::Edge;
using book::Value;
using namespace exporting;
using testing::RecordingHost;
using testing::TempDir;

TEST(RankColours, NineRanksMatchedExactly)
{
    const struct {
        const char* rank;
        int fill;
        const char* forum;
    } cases[] = {
        {"Новичок", 15, "#8D8D8D"},  {"Любитель", 34, "#4F9A97"},    {"Таксист", 35, "#187818"},
        {"Профи", 36, "#8C8100"},    {"Гонщик", 40, "#BA5800"},      {"Маньяк", 38, "#BC0143"},
        {"Супермен", 39, "#5E0B9E"}, {"Кибергонщик", 37, "#00037C"}, {"Экстракибер", 47, "#061956"},
    };
    for (const auto& c : cases) {
        // A null pointer is the answer for an unknown rank, so callers must test it. ASSERT ends
        // the test here, before the lines below would read through null.
        const RankColour* colour = rankColour(c.rank);
        ASSERT_NE(colour, nullptr) << c.rank;
        EXPECT_EQ(colour->fill, c.fill) << c.rank;
        // Compares the characters; EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(colour->forum, c.forum) << c.rank;
    }
    // Near misses: lower case, a trailing space, a lone space and an unknown rank. Names are
    // neither trimmed nor folded to one case before the lookup.
    for (const char* other : {"", "новичок", "Маньяк ", " ", "Гость"})
        EXPECT_EQ(rankColour(other), nullptr) << other;

    book::Workbook wb;
    fillByRank(wb.sheet(1).cell(2, 2), "Маньяк");
    // An unknown rank must leave the cell's style untouched, not reset it to some neutral fill.
    fillByRank(wb.sheet(1).cell(3, 2), "маньяк");
    EXPECT_EQ(wb.sheet(1).style(2, 2).fillIndex, 38);
    EXPECT_TRUE(wb.sheet(1).style(3, 2).isDefault());
}

TEST(PlayerLinks, FormulaAndForumCodeAsWritten)
{
    EXPECT_EQ(commentAddress("https://race.example", "123"), "https://race.example/profile/123/comments/#write");
    EXPECT_EQ(commentLinkFormula("https://race.example", "123"),
              "=HYPERLINK(\"https://race.example/profile/123/comments/#write\",\"Написать комментарий\")");
    // A quote in the ID stays inside the formula's text.
    EXPECT_EQ(commentLinkFormula("https://r", "1\"2"),
              "=HYPERLINK(\"https://r/profile/1\"\"2/comments/#write\",\"Написать комментарий\")");

    // The link is written as a formula, yet the value's text is what the reader sees, not the
    // formula itself.
    book::Workbook wb;
    writeCommentLink(wb.sheet(1).cell(3, 9), "https://r", "7");
    const Value& v = wb.sheet(1).value(3, 9);
    EXPECT_TRUE(v.isFormula());
    EXPECT_EQ(v.text, "Написать комментарий");

    // The stats constant supplies the query after stats/, and the nick goes in unchanged, comma
    // included.
    EXPECT_EQ(forumCode("https://r", "42", kMarathonStats, "#BC0143", "Иванов,Пётр"),
              "[url=\"https://r/profile/42/stats/?gametype=marathon\"][color=\"#BC0143\"][b][u]Иванов,Пётр"
              "[/u][/b][/color][/url]");
    EXPECT_EQ(forumCodeByRank("https://r", "42", kNoErrorStats, "Профи", "x"),
              "[url=\"https://r/profile/42/stats/?gametype=noerror\"][color=\"#8C8100\"][b][u]x[/u][/b][/color][/url]");
    // Without a rank colour there is nothing to put in the colour tag, so the result is empty and
    // the caller has to leave the cell alone.
    EXPECT_FALSE(forumCodeByRank("https://r", "42", kPlainStats, "Гость", "x"));
}

TEST(CommaToPoint, EveryCommaBecomesAPoint)
{
    EXPECT_EQ(pointed("12,5"), "12.5");
    EXPECT_EQ(pointed("a,b,c"), "a.b.c");
    EXPECT_EQ(pointed(" "), " ");
    book::Workbook wb;
    // setValue() stores a text that reads as a number as a number, so "12,5" ends up as 12.5 once
    // its comma is a point.
    wb.sheet(1).cell(1, 1).setValue(pointed("12,5"));
    EXPECT_EQ(wb.sheet(1).value(1, 1).kind, Value::Kind::Number);
    EXPECT_DOUBLE_EQ(wb.sheet(1).value(1, 1).number, 12.5);
}

// Each pair is an author and a title, put in columns 0 and 1 of the row with the pair's index.
// Pairs with an empty author are kept, since a gap in the rows is one of the cases tested.
AuthorTable authorsOf(const std::vector<std::pair<std::string, std::string>>& rows)
{
    AuthorTable table;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        table.grid.setCell(0, static_cast<int>(j), rows[j].first);
        table.grid.setCell(1, static_cast<int>(j), rows[j].second);
    }
    return table;
}

TEST(AuthorBlock, RowsHeaderAndEdges)
{
    book::Workbook wb;
    book::Sheet& s = wb.sheet(1);
    // Rows count 6, header offset 4, titles over columns 4..5; the second
    // page has no author and leaves its row empty.
    writeAuthorBlock(s, authorsOf({{"Лев Толстой", "Война и мир"}, {"", "no author"}, {"=A1", "-5,5"}}), 6, 4, 5);

    // The header row is 6 + 4 = 10, and page j goes to row 11 + j. The third page is therefore in
    // row 13 even though the second wrote nothing.
    EXPECT_EQ(s.value(10, 2).text, "Автор");
    EXPECT_EQ(s.value(10, 4).text, "Название");
    EXPECT_EQ(s.value(11, 2).text, "Лев Толстой");
    EXPECT_EQ(s.value(11, 4).text, "Война и мир");
    EXPECT_EQ(s.value(12, 2).kind, Value::Kind::Blank);
    EXPECT_EQ(s.value(12, 4).kind, Value::Kind::Blank);
    // Page texts stay texts and keep their commas.
    EXPECT_EQ(s.value(13, 2).kind, Value::Kind::Text);
    // The author's text is "=A1": a leading equals sign in a page text must not turn it into a
    // formula.
    EXPECT_FALSE(s.value(13, 2).isFormula());
    EXPECT_EQ(s.value(13, 4).text, "-5,5");

    // Each rectangle is first row, first column, last row, last column. Row 12 has none, and the
    // size check below rules out merges beyond these six.
    const std::vector<book::Rect> merges = {{10, 2, 10, 3}, {10, 4, 10, 5}, {11, 2, 11, 3},
                                            {11, 4, 11, 5}, {13, 2, 13, 3}, {13, 4, 13, 5}};
    for (const auto& m : merges)
        EXPECT_NE(std::find(s.merges().begin(), s.merges().end(), m), s.merges().end()) << m.row1 << "," << m.col1;
    EXPECT_EQ(s.merges().size(), merges.size());

    // Header: bold Calibri 11, grey fill, centred, medium outline.
    const book::Style& h = s.style(10, 2);
    EXPECT_EQ(h.fontName, "Calibri");
    EXPECT_TRUE(h.bold);
    EXPECT_EQ(h.fontSize, 11);
    EXPECT_EQ(h.fillIndex, 15);
    EXPECT_EQ(h.horizontal, book::horizontalFromCode(3));
    EXPECT_EQ(h.vertical, book::verticalFromCode(2));
    EXPECT_EQ(h.edge(Edge::Left).weight, book::weightFromCode(3));
    // The title area covers columns 4 and 5, so its right edge is on cell 5, not on cell 4, which
    // holds the text.
    EXPECT_EQ(s.style(10, 5).edge(Edge::Right).weight, book::weightFromCode(3));
    for (int c = 2; c <= 5; ++c) {
        EXPECT_EQ(s.style(10, c).edge(Edge::Top).weight, book::weightFromCode(3)) << c;
        EXPECT_EQ(s.style(10, c).edge(Edge::Bottom).weight, book::weightFromCode(3)) << c;
    }
    // Author rows: medium left, thin right of the author, medium right of
    // the title, hairline bottoms; the row "header + written" closes the block.
    EXPECT_EQ(s.style(11, 2).edge(Edge::Left).weight, book::weightFromCode(3));
    EXPECT_EQ(s.style(11, 3).edge(Edge::Right).weight, book::weightFromCode(2));
    // Cell 3 is the right half of the merged author area; a left edge on it would draw a line
    // through the middle.
    EXPECT_FALSE(s.style(11, 3).edge(Edge::Left).weight);
    EXPECT_EQ(s.style(11, 5).edge(Edge::Right).weight, book::weightFromCode(3));
    EXPECT_FALSE(s.style(11, 4).edge(Edge::Right).weight);
    EXPECT_EQ(s.style(11, 4).edge(Edge::Bottom).weight, book::weightFromCode(1));
    EXPECT_EQ(s.style(12, 4).edge(Edge::Bottom).weight, book::weightFromCode(3));  // header row 10 + 2 authors
    EXPECT_EQ(s.style(13, 4).edge(Edge::Bottom).weight, book::weightFromCode(1));
}

TEST(AuthorBlock, NothingWithoutAuthors)
{
    book::Workbook wb;
    // A page counts by its author alone, so a title without one does not bring out the header.
    writeAuthorBlock(wb.sheet(1), authorsOf({{"", "title only"}, {"", ""}}), 6, 4, 5);
    // A last row of 0 means that no cell was touched at all.
    EXPECT_EQ(wb.sheet(1).lastRow(), 0);
    EXPECT_TRUE(wb.sheet(1).merges().empty());
}

TEST(ExportFrame, OpeningAndClosing)
{
    RecordingHost host;
    ExportFrame frame(host);
    // Opening writes the first log line, sets the gauge's range and prepares the five sheets, so
    // it has to come before a layout uses frame.sheet().
    frame.open(80);
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"Сохраняем результат в эксель"}));
    EXPECT_EQ(host.gaugeMax, 80);
    EXPECT_EQ(host.gauge, 0);
    std::vector<std::string> names;
    for (int i = 1; i <= frame.workbook().sheetCount(); ++i)
        names.push_back(frame.sheet(i).name());
    // The starting names run backwards: sheet 1 is "Лист5" and sheet 5 is "Лист1". A layout that
    // leaves a sheet unnamed shows one of these.
    EXPECT_EQ(names, (std::vector<std::string>{"Лист5", "Лист4", "Лист3", "Лист2", "Лист1"}));
    frame.advanceGauge(5);
    EXPECT_EQ(host.gauge, 5);
    // Finishing takes the gauge from 5 straight to its maximum of 80, so a layout need not add up
    // its steps exactly.
    frame.finish();
    EXPECT_EQ(host.gauge, 80);
    EXPECT_EQ(host.logLines.back(), "Закончили сохранять в эксель");
}

// Fails after opening, so the export has already been announced in the log when the error comes.
void failingLayout(ExportFrame& frame, const RunState&, const RunInput&)
{
    frame.open(10);
    throw ExportError("Лист \"x\", игрок \"y\", поле \"z\": \"q\" не является числом.");
}

// The least a layout has to do for a file to be saved: open the frame and write one cell.
void goodLayout(ExportFrame& frame, const RunState&, const RunInput&)
{
    frame.open(10);
    frame.sheet(1).cell(2, 2).setValue("1");
}

TEST(SaveFramedWorkbook, FailureKeepsTheOldFile)
{
    TempDir dir;
    const auto target = dir.write("out.xlsx", "old");
    RecordingHost host;
    // The layout's exception does not leave saveFramedWorkbook(); it comes back as ok == false
    // with the message in error.
    const ExportResult result = saveFramedWorkbook(&failingLayout, RunState{}, RunInput{}, host, target);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("игрок \"y\""), std::string::npos);
    EXPECT_EQ(testing::readFile(target), "old");
    // The closing line is missing because the failure came before the frame was finished.
    EXPECT_EQ(host.logLines, (std::vector<std::string>{"Сохраняем результат в эксель"}));

    // The same target and host are used again: a failed attempt must not block the next one. The
    // log now holds lines of both runs, so only its last line is checked.
    const ExportResult saved = saveFramedWorkbook(&goodLayout, RunState{}, RunInput{}, host, target);
    ASSERT_TRUE(saved.ok) << saved.error;
    // An .xlsx file is a zip archive and starts with "PK", which proves that the old content was
    // replaced.
    EXPECT_EQ(testing::readFile(target).substr(0, 2), "PK");
    EXPECT_EQ(host.logLines.back(), "Закончили сохранять в эксель");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "out.xlsx");  // no temporary left behind
}

void longNickLayout(ExportFrame& frame, const RunState&, const RunInput&)
{
    frame.open(10);
    frame.sheet(1).setName("Итоговая таблица");
    // Row 5, column 3 is the C5 named in the log. The text has 40000 characters against the 32767
    // that a cell can hold.
    frame.sheet(1).cell(5, 3).setValue(std::string(40000, 'n'));
}

// A text too long for its cell does not stop the export: it is cut, and the
// progress log says where.
TEST(SaveFramedWorkbook, TooLongTextIsCutAndLogged)
{
    TempDir dir;
    const auto target = dir.path() / "out.xlsx";
    RecordingHost host;
    const ExportResult saved = saveFramedWorkbook(&longNickLayout, RunState{}, RunInput{}, host, target);
    ASSERT_TRUE(saved.ok) << saved.error;
    // Comparing the whole log shows that the notice comes once, between the opening and closing
    // lines.
    EXPECT_EQ(host.logLines, (std::vector<std::string>{
                                 "Сохраняем результат в эксель",
                                 "Текст в ячейке C5 листа \"Итоговая таблица\" обрезан до 32767 знаков",
                                 "Закончили сохранять в эксель",
                             }));
}

TEST(FreshOpenPath, CacheFolderAndUniqueNames)
{
    TempDir dir;
    const char* old = std::getenv("XDG_CACHE_HOME");
    // The value is copied because setenv() may invalidate the pointer from getenv(). From here on
    // the pointer is only tested for null.
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    const auto first = freshOpenPath("big-races");
    // The first name has to exist on disk before the second call, which must then choose another
    // one even within the same second.
    std::ofstream(first) << "x";
    const auto second = freshOpenPath("big-races");
    // A variable that was unset is removed again, not set to an empty text. This happens before
    // the checks, so a failed one cannot leave the changed value to later tests.
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");

    EXPECT_EQ(first.parent_path(), dir.path() / "Tabulon");
    // The folder was not there before; asking for a path is enough to create it.
    EXPECT_TRUE(std::filesystem::is_directory(first.parent_path()));
    EXPECT_EQ(first.extension(), ".xlsx");
    EXPECT_EQ(first.filename().string().rfind("big-races-", 0), 0u);
    EXPECT_NE(first, second);
}

// Files made for "Открыть" go when they are a day old; nothing else in the
// folder is touched, whatever its age.
TEST(FreshOpenPath, StaleFilesOfItsOwnAreRemoved)
{
    TempDir dir;
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    // Called for the folder it creates; the file name it returns is not used.
    const auto folder = freshOpenPath("league").parent_path();
    // Two days is well past the limit of one, so the result does not depend on the exact moment of
    // the run.
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // The flag old decides whether the file's time is set back. The date in the name does not
    // count: the formula2 file stays because it was written just now.
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    // A name must fit in full: a known prefix, two-digit date parts, an optional number such as
    // -3, and .xlsx at the end. The month "1", the suffix "-x" and the ending ".bak" each break
    // it.
    const Case cases[] = {
        {"league-2026-01-02_03-04-05.xlsx", true, true},
        {"big-races-2026-01-02_03-04-05-3.xlsx", true, true},
        {"formula2-2026-12-15_08-00-00.xlsx", false, false},  // written today
        {"league-2026-01-02_03-04-05.xlsx.bak", true, false},
        {"notes-2026-01-02_03-04-05.xlsx", true, false},  // no competition's name
        {"league-2026-1-02_03-04-05.xlsx", true, false},
        {"league-2026-01-02_03-04-05-x.xlsx", true, false},
        {"results.xlsx", true, false},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement. If it were still open, a later
        // write could undo the time set below.
        std::ofstream(folder / c.name) << "x";
        if (c.old)
            std::filesystem::last_write_time(folder / c.name, twoDaysAgo);
    }
    // A folder whose name has the right form and whose time is old enough: it must stay, since
    // only files are to be removed.
    std::filesystem::create_directory(folder / "blitz-2026-01-02_03-04-05.xlsx");
    std::filesystem::last_write_time(folder / "blitz-2026-01-02_03-04-05.xlsx", twoDaysAgo);

    // The count matches the two cases marked as removed. The call needs XDG_CACHE_HOME still
    // pointing at the test folder, so it comes before the restore.
    EXPECT_EQ(removeStaleOpenFiles(), 2);
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "blitz-2026-01-02_03-04-05.xlsx"));
}

TEST(BlitzExportCounter, SecondExportTakesTheFieldAndRestarts)
{
    // forumLink() moves the counter on as well as choosing the link, so the order of calls is the
    // test: the first export takes the link from the run, the second the typed one. completed()
    // speaks of the exports so far.
    BlitzExportCounter counter;
    EXPECT_EQ(counter.forumLink("from-run", "typed"), "from-run");
    EXPECT_FALSE(counter.completed());
    EXPECT_EQ(counter.forumLink("from-run", "typed"), "typed");
    EXPECT_TRUE(counter.completed());
    EXPECT_EQ(counter.value(), 3);
    // The program did not restart (the file could not be opened): a third
    // export still takes the field and restarts.
    EXPECT_EQ(counter.forumLink("from-run", "typed"), "typed");
    EXPECT_TRUE(counter.completed());
}

}  // namespace
}  // namespace tabulon
