#pragma once
// The shared grid operations that every competition and export uses.

#include "grid/Grid.h"

#include <optional>
#include <string>
#include <vector>

namespace tabulon {

// Raises the column count by one and opens an empty column at c
// (0 <= c <= column count); columns c and on move one to the right.
void insertColumn(Grid& grid, int c);

// Removes column c (when it is below the column count): the columns after it
// move one to the left and the count drops by one, never below 1. The former
// last column stays stored beyond the new count.
void deleteColumn(Grid& grid, int c);

// Removes row r (when 0 <= r < row count): the rows after it move up and the
// count drops by one. The former last row stays stored beyond the new count.
void deleteRow(Grid& grid, int r);

// Deletes the rows that `pick` adds to the list it is given while it goes up
// the grid: all at once when it is done, or when it throws, so that the grid
// ends as deleting each row right away would have left it. `pick` must not
// depend on rows below the one it looks at having moved already.
template <typename Pick>
void deletePickedRows(Grid& grid, Pick&& pick)
{
    std::vector<int> rows;
    try {
        pick(rows);
    } catch (...) {
        grid.deleteRows(rows);
        throw;
    }
    grid.deleteRows(rows);
}

// Orders the data rows 1 .. row count - 1 by the text in column c, as text,
// without regard to case; equal keys by the row's own text from column 0 on.
// Every empty cell of the data rows becomes " " and column 0 gets the places
// "1" .. "n". Rows move as wholes, each cell as one unit.
void sortRows(Grid& grid, int c, bool descending);

// sortRows with the keys compared as numbers (decimal comma; an empty or
// non-number key lowest), full ties broken by the row's own text as in
// sortRows; descending reverses the ascending order. Rows are written back
// and numbered exactly as sortRows does.
void sortRowsNumeric(Grid& grid, int c, bool descending);

// x rounded to four decimals (halves to even), then written with exactly d
// decimals and a decimal comma.
std::string formatDecimalComma(double x, int d);

// What formatDecimalComma(x, d) reads back as, with that number's
// shortestForm: the value parseDecimalComma gives for the text, without
// the text going through its comma form and back. Nothing where
// parseDecimalComma gives nothing.
struct RoundedDecimal {
    double value;
    std::string shortest;
};
std::optional<RoundedDecimal> roundDecimal(double x, int d);

}  // namespace tabulon
