#include "common/Convert.h"
#include "grid/Collation.h"
#include "grid/GridOps.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using testing::row;

// A grid whose cell (c, r) holds "c:r" in the given counts.
Grid labelled(int cols, int rows)
{
    Grid g(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setCell(c, r, std::to_string(c) + ":" + std::to_string(r));
    return g;
}

std::vector<std::string> column(const Grid& g, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out.push_back(g.cell(c, r));
    return out;
}

TEST(GridStorage, CellsOutsideTheCountsKeepTheirTexts)
{
    Grid g;
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.rowCount(), 1);
    g.setCell(40, 7, "far");
    EXPECT_EQ(g.cell(40, 7), "far");
    EXPECT_EQ(g.cell(41, 7), "");

    g.setColCount(50);
    g.setRowCount(10);
    g.setCell(3, 5, "inside");
    g.setRowCount(2);
    g.setColCount(2);
    EXPECT_EQ(g.cell(3, 5), "inside");
    EXPECT_EQ(g.cell(40, 7), "far");
    g.setRowCount(10);
    g.setColCount(50);
    EXPECT_EQ(g.cell(3, 5), "inside");
    EXPECT_EQ(g.cell(40, 7), "far");
}

TEST(GridStorage, CountLimits)
{
    Grid g;
    g.setColCount(0);
    EXPECT_EQ(g.colCount(), 1);
    g.setColCount(-3);
    EXPECT_EQ(g.colCount(), 1);
    g.setRowCount(0);
    EXPECT_EQ(g.rowCount(), 0);
    g.setRowCount(-1);
    EXPECT_EQ(g.rowCount(), 0);
}

TEST(DeleteColumn, AtOrBeyondTheCountDoesNothing)
{
    Grid g = labelled(4, 3);
    deleteColumn(g, 4);
    deleteColumn(g, 9);
    deleteColumn(g, -1);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"0:1", "1:1", "2:1", "3:1"}));
}

TEST(DeleteColumn, LastColumnMovesNothing)
{
    Grid g = labelled(4, 3);
    deleteColumn(g, 3);
    EXPECT_EQ(g.colCount(), 3);
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"0:2", "1:2", "2:2"}));
    EXPECT_EQ(g.cell(3, 2), "3:2");  // still stored beyond the count
}

TEST(DeleteColumn, FormerLastColumnStaysStoredBeyondTheCount)
{
    Grid g = labelled(10, 3);
    for (int i = 0; i < 6; ++i)
        deleteColumn(g, 0);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(row(g, 0), (std::vector<std::string>{"6:0", "7:0", "8:0", "9:0"}));
    for (int c = 4; c < 10; ++c)
        EXPECT_EQ(g.cell(c, 1), "9:1") << c;
    g.setColCount(5);
    EXPECT_EQ(g.cell(4, 2), "9:2");
}

TEST(DeleteColumn, NeverBelowOneColumn)
{
    Grid g = labelled(1, 2);
    deleteColumn(g, 0);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.cell(0, 1), "0:1");
}

TEST(DeleteColumn, OnlyRowsInsideTheCountMove)
{
    Grid g = labelled(3, 4);
    g.setRowCount(2);  // rows 2 and 3 are now stored beyond the count
    deleteColumn(g, 0);
    g.setRowCount(4);
    EXPECT_EQ(column(g, 0), (std::vector<std::string>{"1:0", "1:1", "0:2", "0:3"}));
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"2:0", "2:1", "1:2", "1:3"}));
}

TEST(DeleteColumn, SharedColumnsSplitOnWrite)
{
    Grid g = labelled(3, 2);
    deleteColumn(g, 0);  // columns 1 and 2 now hold the same texts
    g.setCell(2, 1, "changed");
    EXPECT_EQ(g.cell(1, 1), "2:1");
    g.setCell(1, 0, "other");
    EXPECT_EQ(g.cell(2, 0), "2:0");
}

TEST(InsertColumn, OpensAnEmptyColumn)
{
    Grid g = labelled(3, 2);
    g.setCell(3, 1, "beyond");
    insertColumn(g, 1);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"0:1", "", "1:1", "2:1"}));

    insertColumn(g, 4);  // at the count: appends an empty column
    EXPECT_EQ(g.colCount(), 5);
    EXPECT_EQ(g.cell(4, 1), "");
    insertColumn(g, 7);  // beyond the count: nothing
    EXPECT_EQ(g.colCount(), 5);
}

TEST(DeleteRow, RowsMoveUpAndTheLastStaysStored)
{
    Grid g = labelled(2, 4);
    g.setCell(5, 2, "beyond the columns");
    deleteRow(g, 1);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(column(g, 0), (std::vector<std::string>{"0:0", "0:2", "0:3"}));
    EXPECT_EQ(g.cell(0, 3), "0:3");                 // former last row, beyond the count
    EXPECT_EQ(g.cell(5, 2), "beyond the columns");  // columns beyond the count do not move

    deleteRow(g, 3);
    deleteRow(g, -1);
    EXPECT_EQ(g.rowCount(), 3);

    deleteRow(g, 2);
    deleteRow(g, 1);
    deleteRow(g, 0);
    EXPECT_EQ(g.rowCount(), 0);
    g.setRowCount(1);
    EXPECT_EQ(g.cell(0, 0), "0:0");
}

// Grids in the states the operations leave behind: columns stored to
// different depths, columns beyond the count, columns that share their cells
// after a deletion, cells stored beyond the rows.
Grid shuffledGrid(std::mt19937& rng)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int cols = 1 + pick(6), rows = 1 + pick(12);
    Grid g(cols, rows);
    for (int c = 0; c < cols + 2; ++c) {
        const int depth = pick(rows + 3);
        for (int r = 0; r < depth; ++r)
            if (pick(4) != 0)
                g.setCell(c, r, std::to_string(c) + ":" + std::to_string(r));
    }
    if (pick(2) == 0)
        deleteColumn(g, pick(cols));
    if (pick(3) == 0)
        insertColumn(g, pick(g.colCount() + 1));
    if (pick(3) == 0) {
        g.setRowCount(rows + 2);
        g.setCell(pick(cols), rows + 1, "late");
        g.setRowCount(rows);
    }
    return g;
}

void expectSameGrids(const Grid& a, const Grid& b, const std::string& what)
{
    ASSERT_EQ(a.rowCount(), b.rowCount()) << what;
    ASSERT_EQ(a.colCount(), b.colCount()) << what;
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 20; ++r)
            ASSERT_EQ(a.cell(c, r), b.cell(c, r)) << what << " at " << c << ":" << r;
}

// Deleting many rows at once leaves every cell where deleting them one by
// one does, inside the counts and beyond them, also once the rows come back.
TEST(DeleteRows, AsDeleteRowOneAtATime)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        Grid once = shuffledGrid(rng);
        std::vector<int> rows;
        for (int r = once.rowCount() - 1; r >= 0; --r)
            if (rng() % 3 == 0)
                rows.push_back(r);
        Grid each = once;
        for (int r : rows)
            deleteRow(each, r);
        once.deleteRows(rows);
        const std::string what = "round " + std::to_string(round);
        expectSameGrids(once, each, what);
        once.setRowCount(20);
        each.setRowCount(20);
        expectSameGrids(once, each, what + ", rows back");
    }
}

TEST(DeleteRows, PickedRowsGoAlsoWhenThePickThrows)
{
    Grid g = labelled(2, 6);
    Grid expected = g;
    deleteRow(expected, 5);
    deleteRow(expected, 3);
    EXPECT_THROW(deletePickedRows(g,
                                  [](std::vector<int>& rows) {
                                      rows.push_back(5);
                                      rows.push_back(3);
                                      throw std::runtime_error("a cell that is no number");
                                  }),
                 std::runtime_error);
    expectSameGrids(g, expected, "after the throw");
}

// A grid with a header row and one data row per key: column 0 an old place,
// column 1 the key.
Grid keyed(const std::vector<std::string>& keys)
{
    Grid g(3, static_cast<int>(keys.size()) + 1);
    g.setCell(0, 0, "Место");
    g.setCell(1, 0, "key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        g.setCell(0, static_cast<int>(i) + 1, std::to_string(i + 1));
        g.setCell(1, static_cast<int>(i) + 1, keys[i]);
    }
    return g;
}

std::vector<std::string> keysAfterSort(const std::vector<std::string>& keys, bool descending)
{
    Grid g = keyed(keys);
    sortRows(g, 1, descending);
    std::vector<std::string> out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.push_back(g.cell(1, r));
    return out;
}

TEST(SortRows, OrdersAsTextWithoutRegardToCase)
{
    const struct {
        std::vector<std::string> keys;
        bool descending;
        std::vector<std::string> expected;
    } cases[] = {
        {{"095,5", "503", "403"}, true, {"503", "403", "095,5"}},
        {{"1000", "503", "403"}, true, {"503", "403", "1000"}},  // text order, not numeric
        {{"b", "A", "a2", "B1"}, false, {"A", "a2", "b", "B1"}},
        {{"Яша", "zed", "9", " x", "_y"}, false, {" x", "_y", "9", "zed", "Яша"}},
        {{"0,5", "0,25", "3,00", "10,00"}, false, {"0,25", "0,5", "10,00", "3,00"}},
        {{"05", "4", "03"}, true, {"4", "05", "03"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysAfterSort(c.keys, c.descending), c.expected) << ::testing::PrintToString(c.keys);
}

TEST(SortRows, WritesPlacesAndBlanks)
{
    Grid g = keyed({"095,5", "503", "403"});
    g.setColCount(8);
    g.setCell(7, 2, "");  // row 2 has an empty cell in column 7
    g.setCell(7, 1, "x");
    sortRows(g, 1, true);
    EXPECT_EQ(column(g, 0), (std::vector<std::string>{"Место", "1", "2", "3"}));
    EXPECT_EQ(g.cell(7, 1), " ");  // former row 2 ("503") is now row 1
    EXPECT_EQ(g.cell(7, 3), "x");
    EXPECT_EQ(g.cell(5, 2), " ");
    EXPECT_EQ(g.cell(2, 0), "");  // the header row keeps its empty cells
}

TEST(SortRows, EqualKeysFollowTheRowText)
{
    // Old places "2" and "10" with the same key: as text "10" comes first.
    Grid g(3, 3);
    g.setCell(1, 0, "key");
    g.setCell(0, 1, "2");
    g.setCell(1, 1, "same");
    g.setCell(2, 1, "old2");
    g.setCell(0, 2, "10");
    g.setCell(1, 2, "same");
    g.setCell(2, 2, "old10");

    Grid ascending = g, descending = g;
    sortRows(ascending, 1, false);
    sortRows(descending, 1, true);
    EXPECT_EQ(ascending.cell(2, 1), "old10");
    EXPECT_EQ(descending.cell(2, 1), "old2");
}

TEST(SortRows, EntriesCompareAsWholeTexts)
{
    // The at sign after the key sorts after the comma, so a key that extends
    // another with a comma part comes first.
    EXPECT_EQ(keysAfterSort({"095", "095,5"}, false), (std::vector<std::string>{"095,5", "095"}));
}

TEST(SortRows, CellsMoveAsUnits)
{
    Grid g(4, 3);
    g.setCell(1, 1, "b");
    g.setCell(2, 1, "two\r\nlines");
    g.setCell(3, 1, "last");
    g.setCell(1, 2, "a@key");
    g.setCell(3, 2, "end");
    sortRows(g, 1, false);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"1", "a@key", " ", "end"}));
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"2", "b", "two\r\nlines", "last"}));
}

TEST(SortRows, NoDataRowsDoesNothing)
{
    Grid g(3, 1);
    g.setCell(1, 0, "header");
    sortRows(g, 1, true);
    EXPECT_EQ(row(g, 0), (std::vector<std::string>{"", "header", ""}));

    Grid one(2, 2);
    sortRows(one, 1, false);
    EXPECT_EQ(row(one, 1), (std::vector<std::string>{"1", " "}));
}

TEST(SortRows, EqualEntriesKeepTheirOrder)
{
    // Secondary strength: these rows differ only in case, so they are equal.
    Grid g(3, 4);
    const char* texts[] = {"AB", "ab", "Ab"};
    for (int r = 1; r <= 3; ++r) {
        g.setCell(1, r, "k");
        g.setCell(2, r, texts[r - 1]);
    }
    sortRows(g, 1, false);
    EXPECT_EQ(g.cell(2, 1), "AB");
    EXPECT_EQ(g.cell(2, 2), "ab");
    EXPECT_EQ(g.cell(2, 3), "Ab");
}

TEST(SortRowsNumeric, NumbersOrderTiesFollowTheRowText)
{
    const struct {
        std::vector<std::string> keys;
        bool descending;
        std::vector<std::string> expected;
    } cases[] = {
        {{"95", "1000", "503"}, true, {"1000", "503", "95"}},
        {{"3,5", "", "x", "-1", "3,25"}, false, {" ", "x", "-1", "3,25", "3,5"}},
        {{"0180", "180", "60"}, true, {"180", "0180", "60"}},  // equal numbers: the row text decides, reversed
    };
    for (const auto& c : cases) {
        Grid g = keyed(c.keys);
        sortRowsNumeric(g, 1, c.descending);
        std::vector<std::string> out;
        for (int r = 1; r < g.rowCount(); ++r)
            out.push_back(g.cell(1, r));
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(g.cell(0, 1), "1");
    }
}

TEST(Collation, PunctuationDigitsLettersLatinCyrillic)
{
    EXPECT_LT(collate(" ", ","), 0);
    EXPECT_LT(collate(",", "@"), 0);
    EXPECT_LT(collate("@", "0"), 0);
    EXPECT_LT(collate("9", "a"), 0);
    EXPECT_LT(collate("z", "а"), 0);  // Latin z before Cyrillic а
    EXPECT_EQ(collate("Гонщик", "гонщик"), 0);
    EXPECT_NE(collate("e", "ё"), 0);
}

// The cells a permutation gives up move rather than copy: a row named twice
// keeps its text in both places, and a column that shares its cells with
// another (after a shift) leaves the other as it was.
TEST(PermuteRows, RowNamedTwiceAndSharedColumnsKeepTheirTexts)
{
    Grid grid(3, 4);
    for (int r = 0; r < 4; ++r)
        grid.setCell(0, r, "a long enough text of row " + std::to_string(r));
    grid.setCell(1, 2, "b2");
    grid.shiftColumnsRight(1);  // column 2 shares column 1's cells
    grid.permuteRows({0, 2, 2, 1}, false);
    const char* expected[] = {"a long enough text of row 0", "a long enough text of row 2",
                              "a long enough text of row 2", "a long enough text of row 1"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(grid.cell(0, r), expected[r]) << r;
    EXPECT_EQ(grid.cell(1, 1), "b2");
    EXPECT_EQ(grid.cell(1, 2), "b2");
    EXPECT_EQ(grid.cell(2, 1), "b2");
    EXPECT_EQ(grid.cell(2, 2), "b2");
    EXPECT_EQ(grid.cell(2, 3), "");
}

TEST(FormatDecimalComma, RoundsHalfToEvenThenFixes)
{
    const struct {
        double x;
        int d;
        const char* text;
    } cases[] = {
        {503, 2, "503,00"},
        {95.1234, 3, "95,123"},
        {0.5, 3, "0,500"},
        {400.125, 2, "400,12"},
        {401.5, 2, "401,50"},
        {2.00005, 3, "2,000"},
        {-1.25, 2, "-1,25"},
        {1.0 / 3, 3, "0,333"},
        // The sign of a negative value rounded to zero stays, as printf keeps it.
        {-0.0001, 2, "-0,00"},
        {1e20, 2, "100000000000000000000,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDecimalComma(c.x, c.d), c.text) << c.x << " " << c.d;
}

// The rounded number and its shortest form are what the fixed text reads
// back as: averages of whole speeds and of percentages, the edges of the
// shortcut (no exponent, fifteen digits), signs, zero, and numbers whose
// text does not read back.
TEST(RoundDecimal, IsTheFixedTextReadBack)
{
    std::vector<double> values = {0,     -0.0,    0.001,  0.0049, 0.005,   0.01,    0.29,    1,
                                  9.995, 10,      99.995, 100,    123.45,  1e11,    1e12,    999999999999.99,
                                  1e13,  1e15,    1e20,   -1.25,  -0.0001, 1.0 / 3, 2.0 / 3, 5e-5,
                                  1e300, 1.7e308, -1e308, 1e-300};
    // Halves, exact in binary or just off them, where the rounding is the
    // formatter's to decide.
    for (const double half : {0.125, 0.375, 2.675, 1.005, 1.0005, 123.4565, 999999.995, 999999.9995, 1e6 - 0.0005})
        values.push_back(half);
    // Fifteen digits, the most the fixed text is read back from its digits.
    for (const double edge : {12345678901.2345, 123456789012.3456, 999999999999.9995})
        values.push_back(edge);
    std::mt19937 rng(25);
    for (int i = 0; i < 2000; ++i) {
        const double sum = static_cast<double>(rng() % 2000000);
        const int divisor = 1 + static_cast<int>(rng() % 200);
        values.push_back(sum / divisor);
        values.push_back(sum / 1000.0 / divisor);
    }
    for (const double x : values) {
        for (int d = 0; d <= 4; ++d) {
            const auto expected = parseDecimalComma(formatDecimalComma(x, d));
            const auto rounded = roundDecimal(x, d);
            ASSERT_EQ(rounded.has_value(), expected.has_value()) << x << " " << d;
            if (!rounded)
                continue;
            EXPECT_EQ(rounded->value, *expected) << x << " " << d;
            EXPECT_EQ(std::signbit(rounded->value), std::signbit(*expected)) << x << " " << d;
            EXPECT_EQ(rounded->shortest, shortestForm(*expected)) << x << " " << d;
        }
    }
}

}  // namespace
}  // namespace tabulon
