#pragma once
// A results grid: a sparse table of texts with a column count and a row
// count. The counts decide what is shown and what the row and column
// operations touch; cells outside them keep their texts, and lowering a count
// erases nothing.
//
// Storage is by column. Each column keeps the rows below the row count in a
// shared vector (the "head") and the cells stored at or beyond the row count
// apart (the "tail"), so shifting columns moves one pointer per column, and a
// column copied by a shift is shared until one of its copies is written.

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tabulon {

class Grid {
public:
    Grid() = default;
    Grid(int colCount, int rowCount);

    int colCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    void setColCount(int count);  // never below 1
    void setRowCount(int count);  // never below 0

    // How many rows a run expects its columns to reach: a column that grows
    // makes room for that many at once instead of doubling on the way.
    // Changes nothing that is read.
    void expectRows(int count) { expectedRows_ = std::max(0, count); }

    // Any cell may be read or written, inside the counts or not.
    const std::string& cell(int col, int row) const;
    void setCell(int col, int row, std::string text);
    // Column `col`'s cells of rows 0 .. cells.size() - 1 at once, as a grid
    // built from typed rows writes them; the column's other cells go.
    void setColumn(int col, std::vector<std::string> cells);
    // Column `col`'s cells of the rows below the row count, for reading a
    // whole column at once: the rows past the span's end are empty.
    std::span<const std::string> columnCells(int col) const;

    // Header lookup in row 0 by exact text; -1 when absent.
    int findColumn(const std::string& header) const;

    // Column operations on the rows below the row count; cells at or beyond
    // the row count stay where they are.
    void shiftColumnsLeft(int from);   // column i takes column i + 1, from .. colCount - 2
    void shiftColumnsRight(int from);  // column i takes column i - 1, colCount - 1 .. from + 1
    void clearColumn(int col);

    // Row i takes row i + 1 for i = from .. rowCount - 2, in columns below the
    // column count; the last row keeps its cells.
    void shiftRowsUp(int from);

    // What shiftRowsUp(r) and lowering the row count by one leave, for each
    // r of `rows` in turn (strictly decreasing, below the row count), done
    // in one pass per column: a column's cells move once however many rows
    // go.
    void deleteRows(const std::vector<int>& rows);

    // Rewrites the rows below the row count of columns below the column count
    // in a new order: row r takes former row order[r]. With `blankEmpty`, the
    // empty cells of rows 1 and on become a single space.
    void permuteRows(const std::vector<int>& order, bool blankEmpty);

private:
    using Cells = std::vector<std::string>;
    struct Column {
        std::shared_ptr<Cells> head;  // rows 0 .. rowCount - 1
        // Rows rowCount and beyond, highest first: rows leave the count from
        // its end down, so each one stored goes at the back.
        std::vector<std::pair<int, std::string>> tail;
    };

    Column& column(int col);
    Cells& ownHead(Column& column);

    std::vector<Column> columns_;
    int colCount_ = 1;
    int rowCount_ = 1;
    std::size_t tailCells_ = 0;
    int expectedRows_ = 0;
};

}  // namespace tabulon
