#include "grid/GridOps.h"

#include "grid/Collation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace tabulon {

void InsertColumn(Grid& grid, int c)
{
    if (c < 0 || c > grid.colCount())
        return;
    grid.setColCount(grid.colCount() + 1);
    grid.shiftColumnsRight(c);
    grid.clearColumn(c);
}

void DeleteColumn(Grid& grid, int c)
{
    if (c < 0 || c >= grid.colCount())
        return;
    grid.shiftColumnsLeft(c);
    grid.setColCount(grid.colCount() - 1);
}

void DeleteRow(Grid& grid, int r)
{
    if (r < 0 || r >= grid.rowCount())
        return;
    grid.shiftRowsUp(r);
    grid.setRowCount(grid.rowCount() - 1);
}

void SortRows(Grid& grid, int c, bool descending)
{
    const int n = grid.rowCount() - 1;
    if (n < 1)
        return;

    // One entry per data row: the key, an at sign, then every cell of the row
    // followed by CR LF. Entries compare as whole texts.
    std::vector<std::string> entries(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        std::string& e = entries[static_cast<std::size_t>(r - 1)];
        e = grid.cell(c, r);
        e.push_back('@');
        for (int col = 0; col < grid.colCount(); ++col) {
            e += grid.cell(col, r);
            e += "\r\n";
        }
    }
    std::vector<int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        return collate(entries[static_cast<std::size_t>(a)], entries[static_cast<std::size_t>(b)]) < 0;
    });
    if (descending)
        std::reverse(index.begin(), index.end());

    std::vector<int> order(static_cast<std::size_t>(grid.rowCount()));
    order[0] = 0;
    for (int k = 0; k < n; ++k)
        order[static_cast<std::size_t>(k + 1)] = index[static_cast<std::size_t>(k)] + 1;
    grid.permuteRows(order, true);
    for (int r = 1; r <= n; ++r)
        grid.setCell(0, r, std::to_string(r));
}

std::string FormatDecimalComma(double x, int d)
{
    const double rounded = std::nearbyint(x * 10000.0) / 10000.0;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, rounded);
    std::string out(buf);
    for (char& ch : out)
        if (ch == '.')
            ch = ',';
    return out;
}

}  // namespace tabulon
