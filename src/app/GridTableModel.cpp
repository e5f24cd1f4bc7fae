/*
 * Flattens a Grid into one list of converted strings, which data() then serves without going back
 * to the Grid.
 */
#include "app/GridTableModel.h"

#include "grid/Grid.h"

namespace tabulon {

void GridTableModel::setGrid(const Grid& grid)
{
    beginResetModel();
    rows_ = grid.rowCount();
    columns_ = grid.colCount();
    texts_.assign(std::size_t(rows_) * columns_, QString());
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            // Grid takes the column first, texts_ runs row by row: with 5 columns, row 2, column 3
            // lands at 2 * 5 + 3 = 13.
            const std::string& cell = grid.cell(c, r);
            if (!cell.empty())
                texts_[std::size_t(r) * columns_ + c] = QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        }
    endResetModel();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    const QString& t = text(index.row(), index.column());
    return t.isEmpty() ? QVariant() : QVariant(t);
}

}  // namespace tabulon
