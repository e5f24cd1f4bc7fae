#pragma once
// The results grid as the table shows it: the texts converted once, handed
// to the view cell by cell as it paints, so that showing a season's
// standings creates no item per cell.

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace tabulon {

class Grid;

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGrid(const Grid& grid);
    const QString& text(int row, int column) const { return texts_[std::size_t(row) * columns_ + column]; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<QString> texts_;  // row by row
};

}  // namespace tabulon
