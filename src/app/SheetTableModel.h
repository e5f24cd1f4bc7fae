#pragma once
// A workbook sheet as a table view shows it: the texts as a spreadsheet in
// a Russian locale shows the cells (decimal commas, the cells' number
// formats honoured), their fills, fonts and alignment. Merges and column
// widths are for the view to apply (see spans()).

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <string>

namespace tabulon {

namespace book {
class Sheet;
class Workbook;
struct Value;
}  // namespace book

// A cell's value as the spreadsheet shows it: a number in the cell's number
// format ("0.00" two decimals, "0" none, "0%" a percentage; anything else as
// the general format, at most ten significant digits) with a decimal comma,
// a text as it stands, a formula as its cached result.
QString sheetCellText(const book::Value& value, const std::string& numberFormat);

class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetTableModel(QObject* parent = nullptr);
    ~SheetTableModel() override;

    // The first sheet of `workbook`, which the model keeps; null for none.
    void setWorkbook(std::unique_ptr<const book::Workbook> workbook);
    const book::Sheet* sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The text of a cell, rows and columns from 0.
    QString text(int row, int column) const;

private:
    std::unique_ptr<const book::Workbook> workbook_;
    const book::Sheet* sheet_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};

}  // namespace tabulon
