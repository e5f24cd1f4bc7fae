/*
 * Serves one workbook sheet to Qt's table views, read-only. setWorkbook() takes ownership, points
 * the model at the first sheet and measures the grid once; after that data() and text() look cells
 * up on demand and keep no copies. Qt counts rows and columns from 0 and the sheet from 1, so each
 * lookup adds one. Both get their wording from sheetCellText(), which relies on formatDecimals()
 * to read the number format.
 */
#include "app/SheetTableModel.h"

#include "export/Workbook.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace tabulon {

namespace {

// Takes red from the high byte, as in 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
QColor rgbColour(std::uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Decimals of a plain number format: "0" none, "0.00" two, also with "#"
// and a trailing "%"; -1 for any other format.
int formatDecimals(const std::string& format, bool& percent)
{
    // Set from the last character even when -1 is returned, so the caller still scales by 100 and
    // adds the sign.
    percent = !format.empty() && format.back() == '%';
    const std::string body = percent ? format.substr(0, format.size() - 1) : format;
    if (body.empty() || (body[0] != '0' && body[0] != '#'))
        return -1;
    std::size_t i = 0;
    while (i < body.size() && (body[i] == '0' || body[i] == '#'))
        ++i;
    if (i == body.size())
        return 0;
    if (body[i] != '.' && body[i] != ',')
        return -1;
    // For "0.00" the separator is at i = 1, so 4 - 1 - 1 = 2 decimals; a format that ends in its
    // separator, like "0.", is refused below.
    const std::size_t decimals = body.size() - i - 1;
    if (decimals == 0 || body.find_first_not_of("0#", i + 1) != std::string::npos)
        return -1;
    return static_cast<int>(decimals);
}

}  // namespace

QString sheetCellText(const book::Value& value, const std::string& numberFormat)
{
    switch (value.kind) {
    case book::Value::Kind::Blank: return {};
    case book::Value::Kind::Text: return QString::fromStdString(value.text);
    case book::Value::Kind::Number: break;
    }
    bool percent = false;
    const int decimals = formatDecimals(numberFormat, percent);
    // A percentage is stored as a fraction: 0.125 under "0.0%" becomes 12.5 and then "12,5%".
    const double number = percent ? value.number * 100 : value.number;
    QString text = decimals >= 0 ? QString::number(number, 'f', decimals) : QString::number(number, 'g', 10);
    // A small negative rounds to "-0" without decimals, as -0.4 does under "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // QString::number always writes a dot, whatever the locale, so the comma is put in here.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return percent ? text + QLatin1Char('%') : text;
}

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Defined here because the header only forward-declares book::Workbook, and unique_ptr needs the
// complete type to delete it.
SheetTableModel::~SheetTableModel() = default;

void SheetTableModel::setWorkbook(std::unique_ptr<const book::Workbook> workbook)
{
    beginResetModel();
    workbook_ = std::move(workbook);
    // sheet_ points into workbook_, and the old sheet went with the old workbook above, so it must
    // be set anew before anything reads it.
    sheet_ = workbook_ ? &workbook_->sheet(1) : nullptr;
    rows_ = sheet_ ? sheet_->lastRow() : 0;
    columns_ = 0;
    if (sheet_) {
        for (int r = 1; r <= rows_; ++r)
            columns_ = std::max(columns_, sheet_->lastCol(r));
        // A merge can reach past the last filled cell, and the grid must hold all of it for the
        // view to span it.
        for (const book::Rect& merge : sheet_->merges()) {
            rows_ = std::max(rows_, merge.row2);
            columns_ = std::max(columns_, merge.col2);
        }
    }
    endResetModel();
}

QString SheetTableModel::text(int row, int column) const
{
    if (!sheet_)
        return {};
    const book::Cell* cell = sheet_->find(row + 1, column + 1);
    return cell ? sheetCellText(cell->value, sheet_->style(row + 1, column + 1).numberFormat) : QString();
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!sheet_ || !index.isValid())
        return {};
    const book::Cell* cell = sheet_->find(index.row() + 1, index.column() + 1);
    if (!cell)
        return {};
    const book::Style& style = sheet_->style(index.row() + 1, index.column() + 1);
    switch (role) {
    case Qt::DisplayRole: return sheetCellText(cell->value, style.numberFormat);
    case Qt::BackgroundRole:
        // Palette indexes run from 1 to 56; any other leaves the view's own background.
        if (style.fillIndex && *style.fillIndex >= 1 && *style.fillIndex <= 56)
            return QBrush(rgbColour(book::paletteRgb(*style.fillIndex)));
        return {};
    case Qt::ForegroundRole:
        if (style.fontRgb)
            return QBrush(rgbColour(*style.fontRgb));
        return {};
    case Qt::FontRole: {
        if (!style.bold && !style.italic)
            return {};
        QFont font;
        font.setBold(style.bold);
        font.setItalic(style.italic);
        return font;
    }
    case Qt::TextAlignmentRole: {
        // Without an explicit alignment numbers go right and everything else left; General keeps
        // this choice.
        Qt::Alignment horizontal = cell->value.kind == book::Value::Kind::Number ? Qt::AlignRight : Qt::AlignLeft;
        switch (style.horizontal.value_or(book::HAlign::General)) {
        case book::HAlign::General: break;
        case book::HAlign::Center:
        case book::HAlign::CenterAcross: horizontal = Qt::AlignHCenter; break;
        case book::HAlign::Right: horizontal = Qt::AlignRight; break;
        default: horizontal = Qt::AlignLeft; break;
        }
        Qt::Alignment vertical = Qt::AlignBottom;
        if (style.vertical == book::VAlign::Top)
            vertical = Qt::AlignTop;
        else if (style.vertical && style.vertical != book::VAlign::Bottom)
            vertical = Qt::AlignVCenter;
        return QVariant::fromValue(horizontal | vertical);
    }
    default: return {};
    }
}

}  // namespace tabulon
