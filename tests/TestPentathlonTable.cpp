#include "export/PentathlonTable.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tabulon {
namespace {

using testing::TempDir;

TEST(PentathlonTable, LinesAndSeparators)
{
    Grid g(3, 4);
    g.setCell(0, 0, "Заезд");
    g.setCell(1, 0, "Ник");
    g.setCell(2, 0, "x");
    g.setCell(1, 1, "x");  // leading empty cell: no separator
    g.setCell(0, 2, " ");  // a blank counts as text
    g.setCell(1, 2, "b");
    // row 3 is empty
    // Trailing empty cells still get their separators.
    EXPECT_EQ(pentathlonTableBytes(g), "\xC7\xE0\xE5\xE7\xE4;\xCD\xE8\xEA;x\r\nx;\r\n ;b;\r\n\r\n");
}

// The file shows the grid inside its counts: cells kept beyond them (a row
// count lowered, a column count lowered) stay out, and a column whose cells
// end early reads empty below them.
TEST(PentathlonTable, OnlyCellsInsideTheCounts)
{
    Grid g(4, 4);
    g.setCell(0, 0, "h0");
    g.setCell(1, 0, "h1");
    g.setCell(2, 0, "h2");
    g.setCell(3, 0, "h3");
    g.setCell(0, 1, "a");
    g.setCell(1, 2, "b");
    g.setCell(2, 3, "below");
    g.setCell(3, 1, "right");
    g.setRowCount(3);
    g.setColCount(3);
    g.setCell(0, 5, "far");  // beyond the row count from the start
    EXPECT_EQ(pentathlonTableBytes(g), "h0;h1;h2\r\na;;\r\nb;\r\n");
}

TEST(PentathlonTable, HeaderRowOnly)
{
    Grid g(2, 1);
    g.setCell(0, 0, "a");
    g.setCell(1, 0, "b");
    EXPECT_EQ(pentathlonTableBytes(g), "a;b\r\n");
}

TEST(PentathlonTable, PageTextsThatLookLikeFormulas)
{
    const struct {
        const char* cell;
        const char* written;
    } cases[] = {
        {"=Stalker=", "'=Stalker="}, {"+1", "'+1"}, {"-5", "-5"},   {"-x", "'-x"},
        {"@home", "'@home"},         {"+a", "'+a"}, {"a=b", "a=b"}, {"12,5", "12,5"},
    };
    for (const auto& c : cases) {
        Grid g(1, 2);
        g.setCell(0, 0, "=header");  // the header row is the program's own text
        g.setCell(0, 1, c.cell);
        EXPECT_EQ(pentathlonTableBytes(g), std::string("=header\r\n") + c.written + "\r\n") << c.cell;
    }
}

// A nick or ID holding the separator, a quote or a line break stays one
// field, so that no part of it reaches a reader as a field of its own (a
// formula among them).
TEST(PentathlonTable, FieldsHoldingSeparatorsQuotesOrLineBreaks)
{
    const struct {
        const char* cell;
        const char* written;
    } cases[] = {
        {"a;=1+1;b", "\"a;=1+1;b\""},
        {"=a;b", "\"'=a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\r\n=1+1", "\"a\r\n=1+1\""},
        {"x\n@y", "\"x\n@y\""},
        {"-1;2", "\"'-1;2\""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        Grid g(3, 2);
        g.setCell(0, 0, "h");
        g.setCell(0, 1, "1");
        g.setCell(1, 1, c.cell);
        g.setCell(2, 1, "204");
        EXPECT_EQ(pentathlonTableBytes(g), std::string("h;;\r\n1;") + c.written + ";204\r\n") << c.cell;
    }
}

TEST(PentathlonTable, CharactersWithoutAWindowsCyrillicForm)
{
    Grid g(1, 1);
    g.setCell(0, 0, "Zoë;Ёж");
    EXPECT_EQ(pentathlonTableBytes(g), "\"Zo?;\xA8\xE6\"\r\n");  // one field, quoted
}

TEST(PentathlonTable, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    Grid g(1, 1);
    g.setCell(0, 0, "new");

    const auto target = dir.write("table.csv", "old");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    FileError error;
    EXPECT_FALSE(savePentathlonTable(g, target, &error));
    EXPECT_NE(error.message.find("table.csv"), std::string::npos);
    EXPECT_EQ(testing::readFile(target), "old");

    const auto inMissingFolder = dir.path() / "missing" / "table.csv";
    EXPECT_FALSE(savePentathlonTable(g, inMissingFolder, &error));
    EXPECT_NE(error.message.find("table.csv"), std::string::npos);

    const auto writable = dir.write("ok.csv", "old");
    EXPECT_TRUE(savePentathlonTable(g, writable, &error));
    EXPECT_EQ(testing::readFile(writable), "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

}  // namespace
}  // namespace tabulon
