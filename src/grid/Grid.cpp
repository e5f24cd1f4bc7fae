#include "grid/Grid.h"

#include <algorithm>

namespace tabulon {

namespace {

const std::string kEmpty;

// The place of `row` in a tail (highest row first): the first entry at or
// below it.
template <typename Tail>
auto tailPlace(Tail& tail, int row)
{
    return std::lower_bound(tail.begin(), tail.end(), row, [](const auto& entry, int r) { return entry.first > r; });
}

}  // namespace

Grid::Grid(int colCount, int rowCount)
{
    setColCount(colCount);
    setRowCount(rowCount);
}

void Grid::setColCount(int count)
{
    colCount_ = std::max(1, count);
}

void Grid::setRowCount(int count)
{
    count = std::max(0, count);
    if (count == rowCount_)
        return;
    if (count > rowCount_) {
        // Stored cells in the rows now inside the count join the heads.
        if (tailCells_ > 0) {
            for (auto& col : columns_) {
                if (col.tail.empty())
                    continue;
                while (!col.tail.empty() && col.tail.back().first < count) {
                    auto& [row, text] = col.tail.back();
                    Cells& head = ownHead(col);
                    if (head.size() <= static_cast<std::size_t>(row))
                        head.resize(static_cast<std::size_t>(row) + 1);
                    head[static_cast<std::size_t>(row)] = std::move(text);
                    col.tail.pop_back();
                    --tailCells_;
                }
            }
        }
    } else {
        // Rows leaving the count keep their cells in the tails.
        for (auto& col : columns_) {
            if (!col.head || col.head->size() <= static_cast<std::size_t>(count))
                continue;
            // Below every row stored beyond the old count, highest first.
            const Cells& head = *col.head;
            for (std::size_t r = head.size(); r-- > static_cast<std::size_t>(count);) {
                if (!head[r].empty()) {
                    col.tail.emplace_back(static_cast<int>(r), head[r]);
                    ++tailCells_;
                }
            }
            if (col.head.use_count() == 1)
                col.head->resize(static_cast<std::size_t>(count));
            else
                col.head = std::make_shared<Cells>(head.begin(), head.begin() + count);
        }
    }
    rowCount_ = count;
}

const std::string& Grid::cell(int col, int row) const
{
    if (col < 0 || row < 0 || static_cast<std::size_t>(col) >= columns_.size())
        return kEmpty;
    const Column& c = columns_[static_cast<std::size_t>(col)];
    if (row < rowCount_) {
        if (c.head && static_cast<std::size_t>(row) < c.head->size())
            return (*c.head)[static_cast<std::size_t>(row)];
        return kEmpty;
    }
    const auto it = tailPlace(c.tail, row);
    return it == c.tail.end() || it->first != row ? kEmpty : it->second;
}

void Grid::setCell(int col, int row, std::string text)
{
    if (col < 0 || row < 0)
        return;
    Column& c = static_cast<std::size_t>(col) < columns_.size() ? columns_[static_cast<std::size_t>(col)] : column(col);
    if (row < rowCount_) {
        const auto r = static_cast<std::size_t>(row);
        if (text.empty() && (!c.head || r >= c.head->size()))
            return;
        Cells& head = c.head && c.head.use_count() == 1 ? *c.head : ownHead(c);
        if (head.size() <= r) {
            // A run fills its columns a row at a time while the row count
            // grows with it: room for the rows counted so far, at least
            // double (or the rows the run expects), so that the cells move
            // seldom.
            if (head.capacity() <= r)
                head.reserve(std::max({r + 1, 2 * head.capacity(), static_cast<std::size_t>(rowCount_),
                                       static_cast<std::size_t>(expectedRows_)}));
            head.resize(r + 1);
        }
        head[r] = std::move(text);
        return;
    }
    const auto it = tailPlace(c.tail, row);
    const bool stored = it != c.tail.end() && it->first == row;
    if (text.empty()) {
        if (stored) {
            c.tail.erase(it);
            --tailCells_;
        }
    } else if (stored) {
        it->second = std::move(text);
    } else {
        c.tail.emplace(it, row, std::move(text));
        ++tailCells_;
    }
}

void Grid::setColumn(int col, std::vector<std::string> cells)
{
    if (col < 0)
        return;
    Column& c = column(col);
    if (!c.tail.empty()) {
        tailCells_ -= c.tail.size();
        c.tail.clear();
    }
    // Rows at or beyond the row count are stored apart.
    while (cells.size() > static_cast<std::size_t>(rowCount_)) {
        if (!cells.back().empty()) {
            c.tail.emplace_back(static_cast<int>(cells.size()) - 1, std::move(cells.back()));
            ++tailCells_;
        }
        cells.pop_back();
    }
    c.head = std::make_shared<Cells>(std::move(cells));
}

std::span<const std::string> Grid::columnCells(int col) const
{
    if (col < 0 || static_cast<std::size_t>(col) >= columns_.size())
        return {};
    const Column& c = columns_[static_cast<std::size_t>(col)];
    if (!c.head)
        return {};
    return {c.head->data(), std::min(c.head->size(), static_cast<std::size_t>(rowCount_))};
}

int Grid::findColumn(const std::string& header) const
{
    for (int c = 0; c < colCount_; ++c)
        if (cell(c, 0) == header)
            return c;
    return -1;
}

Grid::Column& Grid::column(int col)
{
    if (columns_.size() <= static_cast<std::size_t>(col))
        columns_.resize(static_cast<std::size_t>(col) + 1);
    return columns_[static_cast<std::size_t>(col)];
}

Grid::Cells& Grid::ownHead(Column& c)
{
    if (!c.head)
        c.head = std::make_shared<Cells>();
    else if (c.head.use_count() > 1)
        c.head = std::make_shared<Cells>(*c.head);
    return *c.head;
}

void Grid::shiftColumnsLeft(int from)
{
    if (colCount_ < 1)
        return;
    column(colCount_ - 1);
    for (int i = from; i + 1 < colCount_; ++i)
        columns_[static_cast<std::size_t>(i)].head = columns_[static_cast<std::size_t>(i + 1)].head;
}

void Grid::shiftColumnsRight(int from)
{
    column(colCount_ - 1);
    for (int i = colCount_ - 1; i > from; --i)
        columns_[static_cast<std::size_t>(i)].head = columns_[static_cast<std::size_t>(i - 1)].head;
}

void Grid::clearColumn(int col)
{
    column(col).head.reset();
}

void Grid::shiftRowsUp(int from)
{
    if (from < 0 || from >= rowCount_)
        return;
    const auto last = static_cast<std::size_t>(rowCount_ - 1);
    const int cols = std::min<int>(colCount_, static_cast<int>(columns_.size()));
    for (int c = 0; c < cols; ++c) {
        Column& col = columns_[static_cast<std::size_t>(c)];
        if (!col.head || col.head->size() <= static_cast<std::size_t>(from))
            continue;  // nothing stored from this row down
        Cells& head = ownHead(col);
        const bool lastStored = head.size() > last;
        std::string lastCell = lastStored ? head[last] : std::string();
        head.erase(head.begin() + from);
        if (lastStored)
            head.push_back(std::move(lastCell));
    }
}

void Grid::deleteRows(const std::vector<int>& rows)
{
    const auto k = rows.size();
    if (k == 0)
        return;
    const auto n0 = static_cast<std::size_t>(rowCount_);
    const int cols = std::min<int>(colCount_, static_cast<int>(columns_.size()));
    for (int c = 0; c < cols; ++c) {
        Column& col = columns_[static_cast<std::size_t>(c)];
        const std::size_t stored = col.head ? col.head->size() : 0;
        // The rows at or beyond what the column stores leave it as it is;
        // from the first one inside, every later (higher) one is inside too.
        std::size_t first = 0;
        while (first < k && static_cast<std::size_t>(rows[first]) >= stored)
            ++first;
        if (first == k)
            continue;
        Cells& head = ownHead(col);
        // A column stored up to the count at that point keeps its last cell
        // beyond the new count at each turn: the last cell not yet deleted.
        if (stored == n0 - first) {
            auto last = static_cast<std::ptrdiff_t>(stored) - 1;
            for (std::size_t j = first; j < k; ++j) {
                const std::string& cell = head[static_cast<std::size_t>(last)];
                if (!cell.empty()) {
                    col.tail.emplace_back(static_cast<int>(n0 - j - 1), cell);
                    ++tailCells_;
                }
                if (rows[j] == last)
                    last = rows[j] - 1;
            }
        }
        // The rest close up, lowest deleted row first.
        std::size_t to = static_cast<std::size_t>(rows[k - 1]);
        std::size_t next = k - 1;  // the deleted row to skip next
        for (std::size_t from = to; from < stored; ++from) {
            if (next >= first && next < k && from == static_cast<std::size_t>(rows[next])) {
                --next;
                continue;
            }
            if (to != from)
                head[to] = std::move(head[from]);
            ++to;
        }
        head.resize(to);
    }
    // Columns beyond the count keep their rows in place; lowering the count
    // stores their cells beyond it, as it does one row at a time.
    setRowCount(rowCount_ - static_cast<int>(k));
}

void Grid::permuteRows(const std::vector<int>& order, bool blankEmpty)
{
    const auto rows = static_cast<std::size_t>(rowCount_);
    std::vector<int> uses;
    for (int c = 0; c < colCount_; ++c) {
        Column& col = column(c);
        auto fresh = std::make_shared<Cells>(rows);
        if (col.head) {
            // A head no other column shares gives each cell up at its last
            // use; an order may name a row more than once.
            Cells& old = *col.head;
            const bool own = col.head.use_count() == 1;
            if (own) {
                uses.assign(old.size(), 0);
                for (std::size_t r = 0; r < order.size() && r < rows; ++r)
                    if (const auto from = static_cast<std::size_t>(order[r]); from < old.size())
                        ++uses[from];
            }
            for (std::size_t r = 0; r < order.size() && r < rows; ++r) {
                const auto from = static_cast<std::size_t>(order[r]);
                if (from >= old.size())
                    continue;
                if (own && --uses[from] == 0)
                    (*fresh)[r] = std::move(old[from]);
                else
                    (*fresh)[r] = old[from];
            }
        }
        if (blankEmpty)
            for (std::size_t r = 1; r < rows; ++r)
                if ((*fresh)[r].empty())
                    (*fresh)[r] = " ";
        col.head = std::move(fresh);
    }
}

}  // namespace tabulon
