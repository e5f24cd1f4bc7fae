#pragma once
// A competition's table as an ordered list of columns: each a header text
// and how a row's cell is written. The competition computes on its own row
// type and writes the text grid once, at the end (and, where a run ends
// early, from the rows as they stand, so that the grid left behind is the
// one the run had). The layouts keep reading that grid.
//
// A run builds its columns in the order the grid shows them; a column's
// writer writes a row's cell into the empty text it is given:
//
//     TableColumns<Row> table;
//     table.add(columns::kNick, [](const Row& r, std::string& cell) { cell = r.player->nick; });
//     table.add(columns::kPlace, [](const Row& r, std::string& cell) { appendNumber(cell, r.place); });
//     state.results = table.grid(rows);
//
// and orders its rows with orderRows(): keys compared as the row sort
// compares them, equal keys by the row's text (every cell of the columns
// the table has at that moment, each followed by CR LF) under the row
// sort's collation, stable, the order reversed for a descending sort. A
// column the grid drops later still takes part in the text while it is in
// the list.

#include "grid/Grid.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon {

template <typename Row>
class TableColumns {
public:
    // Writes a row's cell into `cell`, which comes empty.
    using Writer = std::function<void(const Row& row, std::string& cell)>;

    struct Column {
        std::string_view header;
        Writer write;            // null: the column's cells are empty
        bool keepEmpty = false;  // written after the row sort: empty cells stay empty
        // Set instead of `write`: the cell is this text of the row as it is.
        std::string Row::*text = nullptr;
    };

    void add(std::string_view header, Writer write = nullptr, bool keepEmpty = false)
    {
        columns_.push_back({header, std::move(write), keepEmpty});
    }
    // A column whose cell is the row's text `text` as it stands: copied into
    // the grid, or moved there by takeGrid().
    void addText(std::string_view header, std::string Row::*text)
    {
        Column& column = columns_.emplace_back();
        column.header = header;
        column.text = text;
    }
    // `count` columns with neither header nor cells.
    void addBlank(int count)
    {
        for (int i = 0; i < count; ++i)
            add({});
    }

    std::vector<Column>& columns() { return columns_; }
    const std::vector<Column>& columns() const { return columns_; }
    int size() const { return static_cast<int>(columns_.size()); }

    // Once the rows have been through a row sort, their empty cells read as
    // a single space, as the sort leaves them.
    void setBlankEmpty(bool blank) { blankEmpty_ = blank; }

    // The text of a data row's cell.
    std::string cell(int col, const Row& row) const
    {
        std::string text;
        writeCell(columns_[static_cast<std::size_t>(col)], row, text);
        return text;
    }

    // The row's own text, as the row sort breaks ties by it.
    std::string rowText(const Row& row) const
    {
        std::string text;
        std::string cellText;
        for (const Column& column : columns_) {
            cellText.clear();
            writeCell(column, row, cellText);
            text += cellText;
            text += "\r\n";
        }
        return text;
    }

    // The grid: the headers in row 0, then one row per entry of `rows`
    // (pointers to the competition's rows, in the grid's order), then
    // `emptyRows` rows with nothing in them. Built a column at a time, each
    // column's cells written in place.
    template <typename Rows>
    Grid grid(const Rows& rows, int emptyRows = 0) const
    {
        const auto n = static_cast<std::size_t>(std::size(rows));
        Grid grid(size(), static_cast<int>(n) + 1 + emptyRows);
        for (int c = 0; c < size(); ++c) {
            const Column& column = columns_[static_cast<std::size_t>(c)];
            std::vector<std::string> cells(n + 1);
            cells[0] = column.header;
            std::size_t r = 1;
            for (const auto& row : rows)
                writeCell(column, rowOf(row), cells[r++]);
            grid.setColumn(c, std::move(cells));
        }
        return grid;
    }

    // The same grid from rows the run gives up: the texts of the text
    // columns are moved into it instead of copied, so a row's text member
    // must back one column only, and the rows are left without them.
    Grid takeGrid(std::vector<Row>& rows, int emptyRows = 0) const
    {
        const std::size_t n = rows.size();
        Grid grid(size(), static_cast<int>(n) + 1 + emptyRows);
        for (int c = 0; c < size(); ++c) {
            const Column& column = columns_[static_cast<std::size_t>(c)];
            std::vector<std::string> cells(n + 1);
            cells[0] = column.header;
            for (std::size_t r = 0; r < n; ++r) {
                if (column.text) {
                    cells[r + 1] = std::move(rows[r].*column.text);
                    blankIfEmpty(column, cells[r + 1]);
                } else {
                    writeCell(column, rows[r], cells[r + 1]);
                }
            }
            grid.setColumn(c, std::move(cells));
        }
        return grid;
    }

private:
    static const Row& rowOf(const Row& row) { return row; }
    static const Row& rowOf(const Row* row) { return *row; }

    void writeCell(const Column& column, const Row& row, std::string& cell) const
    {
        if (column.text)
            cell = row.*column.text;
        else if (column.write)
            column.write(row, cell);
        blankIfEmpty(column, cell);
    }

    void blankIfEmpty(const Column& column, std::string& cell) const
    {
        if (blankEmpty_ && cell.empty() && !column.keepEmpty)
            cell = " ";
    }

    std::vector<Column> columns_;
    bool blankEmpty_ = false;
};

// Row order of the sorts, shared by all row types: which row i of n goes
// where, by `compareKeys(a, b)` (negative, zero or positive) and, where that
// is zero, by the rows' texts `rowText(i)` (built only for the rows that
// need them) under the row sort's collation. Stable; with `descending` the
// ascending order reversed. Returns the former indices in their new order.
std::vector<std::size_t> orderRows(std::size_t n, const std::function<int(std::size_t, std::size_t)>& compareKeys,
                                   const std::function<std::string(std::size_t)>& rowText, bool descending);

// The same with text keys, compared as the row sort compares a key cell:
// the key, an at sign and the row's text, as one text under the collation.
std::vector<std::size_t> orderRowsByText(const std::vector<std::string>& keys,
                                         const std::function<std::string(std::size_t)>& rowText, bool descending);

// The rows in `order` (their former indices, as the order functions give
// them), each numbered in its `place` from 1.
template <typename Row>
void placeInOrder(std::vector<Row>& rows, const std::vector<std::size_t>& order)
{
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(rows[i]));
        sorted.back().place = static_cast<int>(sorted.size());
    }
    rows = std::move(sorted);
}

// The rows whose mark in `drop` is unset, in their order.
template <typename Row>
void dropMarked(std::vector<Row>& rows, const std::vector<char>& drop)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (drop[i])
            continue;
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
}

// Numbers first compared as numbers: a missing one lowest.
template <typename T>
int compareNumbers(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return a.has_value() ? 1 : -1;
    if (!a || *a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

}  // namespace tabulon
