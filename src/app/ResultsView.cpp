#include "app/ResultsView.h"

#include "app/ForumCodePreview.h"
#include "app/GridTableModel.h"
#include "app/SheetTableModel.h"
#include "export/Workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tabulon {

namespace {

// The header that ends the columns kept in view: the nick column's.
constexpr int kHeaderSearchRows = 8;

bool isNickHeader(const QString& text)
{
    return text.trimmed().compare(QStringLiteral("ник"), Qt::CaseInsensitive) == 0;
}

void hideHeaders(QTableView* view)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

}  // namespace

// --- FrozenTableView --------------------------------------------------------

FrozenTableView::FrozenTableView(QWidget* parent)
    : QTableView(parent), rowsPart_(makePart()), columnsPart_(makePart()), cornerPart_(makePart())
{
    hideHeaders(this);
    // The columns scroll up and down with the table, the rows left and right.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, columnsPart_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(columnsPart_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, rowsPart_->horizontalScrollBar(),
            &QAbstractSlider::setValue);
    connect(rowsPart_->horizontalScrollBar(), &QAbstractSlider::valueChanged, horizontalScrollBar(),
            &QAbstractSlider::setValue);
    // The corner covers both; the rows cover the columns.
    columnsPart_->raise();
    rowsPart_->raise();
    cornerPart_->raise();
}

QTableView* FrozenTableView::makePart()
{
    auto* part = new QTableView(this);
    hideHeaders(part);
    part->setFocusPolicy(Qt::NoFocus);
    part->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setFrameShape(QFrame::NoFrame);
    part->hide();
    return part;
}

void FrozenTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    for (QTableView* part : {rowsPart_, columnsPart_, cornerPart_}) {
        part->setModel(model);
        part->setSelectionModel(selectionModel());
    }
}

void FrozenTableView::setFrozen(int rows, int columns)
{
    frozenRows_ = rows;
    frozenColumns_ = columns;
    placeParts();
}

void FrozenTableView::setSpanEverywhere(int row, int column, int rowSpan, int columnSpan)
{
    for (QTableView* view : {static_cast<QTableView*>(this), rowsPart_, columnsPart_, cornerPart_})
        view->setSpan(row, column, rowSpan, columnSpan);
}

void FrozenTableView::setColumnWidthEverywhere(int column, int width)
{
    for (QTableView* view : {static_cast<QTableView*>(this), rowsPart_, columnsPart_, cornerPart_})
        view->setColumnWidth(column, width);
}

void FrozenTableView::setRowHeightEverywhere(int row, int height)
{
    for (QTableView* view : {static_cast<QTableView*>(this), rowsPart_, columnsPart_, cornerPart_})
        view->setRowHeight(row, height);
}

void FrozenTableView::setDefaultRowHeightEverywhere(int height)
{
    for (QTableView* view : {static_cast<QTableView*>(this), rowsPart_, columnsPart_, cornerPart_})
        view->verticalHeader()->setDefaultSectionSize(height);
}

void FrozenTableView::clearSpansEverywhere()
{
    for (QTableView* view : {static_cast<QTableView*>(this), rowsPart_, columnsPart_, cornerPart_})
        view->clearSpans();
}

int FrozenTableView::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < frozenColumns_; ++c)
        width += columnWidth(c);
    return width;
}

int FrozenTableView::frozenHeight() const
{
    int height = 0;
    for (int r = 0; r < frozenRows_; ++r)
        height += rowHeight(r);
    return height;
}

void FrozenTableView::placeParts()
{
    const QRect area = viewport()->geometry();
    const int width = std::min(frozenWidth(), area.width());
    const int height = std::min(frozenHeight(), area.height());
    const auto place = [](QTableView* part, bool shown, const QRect& where) {
        part->setVisible(shown);
        if (shown)
            part->setGeometry(where);
    };
    place(columnsPart_, width > 0, QRect(area.left(), area.top(), width, area.height()));
    place(rowsPart_, height > 0, QRect(area.left(), area.top(), area.width(), height));
    place(cornerPart_, width > 0 && height > 0, QRect(area.left(), area.top(), width, height));
    columnsPart_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    rowsPart_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void FrozenTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeParts();
}

void FrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    placeParts();
}

// The cursor moved by the keys stays out from under the frozen parts.
QModelIndex FrozenTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    if (!current.isValid())
        return current;
    if (action == MoveLeft && current.column() >= frozenColumns_ && visualRect(current).left() < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - frozenWidth());
    if (action == MoveUp && current.row() >= frozenRows_ && visualRect(current).top() < frozenHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visualRect(current).top() - frozenHeight());
    return current;
}

void FrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A cell of the frozen parts is always in view.
    if (index.row() >= frozenRows_ && index.column() >= frozenColumns_)
        QTableView::scrollTo(index, hint);
}

// --- ResultsView -------------------------------------------------------------

ResultsView::ResultsView(QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget), sheetTable_(new FrozenTableView), rawTable_(new QTableView)
{
    sheetModel_ = new SheetTableModel(this);
    rawModel_ = new GridTableModel(this);

    sheetTable_->setObjectName(QStringLiteral("resultsTable"));
    sheetTable_->setModel(sheetModel_);
    // Tab leaves the table for the button below; the arrows move in it.
    sheetTable_->setTabKeyNavigation(false);
    // The view's own Ctrl+C copies one cell; the selection is meant.
    sheetTable_->installEventFilter(this);

    rawTable_->setObjectName(QStringLiteral("rawResultsTable"));
    rawTable_->setModel(rawModel_);
    rawTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rawTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rawTable_->horizontalHeader()->hide();
    rawTable_->verticalHeader()->hide();
    rawTable_->setTabKeyNavigation(false);

    tabs_->setObjectName(QStringLiteral("resultsTabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(sheetTable_, QStringLiteral("Итоговая таблица"));
    tabs_->addTab(rawTable_, QStringLiteral("Исходная таблица"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("resultsSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tabs_);
    splitter->addWidget(buildForumPane());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Three parts of the height for the table, one for the forum pane.
    splitter->setSizes({3000, 1000});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(splitter);
}

ResultsView::~ResultsView() = default;

QWidget* ResultsView::buildForumPane()
{
    forumPane_ = new QWidget;
    forumPane_->setObjectName(QStringLiteral("forumPane"));
    forumCodeEdit_ = new QPlainTextEdit;
    forumCodeEdit_->setObjectName(QStringLiteral("forumCodeEdit"));
    forumCodeEdit_->setReadOnly(true);
    forumCodeEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    forumPreview_ = new QTextBrowser;
    forumPreview_->setObjectName(QStringLiteral("forumPreview"));
    forumPreview_->setOpenLinks(false);
    forumPreview_->setOpenExternalLinks(false);

    copyForumCodeButton_ = new QPushButton(QStringLiteral("Скопировать код для форума"));
    copyForumCodeButton_->setObjectName(QStringLiteral("copyForumCodeButton"));
    // What the last copy put on the clipboard.
    copyStatusLabel_ = new QLabel;
    copyStatusLabel_->setObjectName(QStringLiteral("copyStatusLabel"));

    auto* texts = new QHBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    texts->addWidget(forumCodeEdit_, 1);
    texts->addWidget(forumPreview_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    buttonRow->addWidget(copyForumCodeButton_);
    buttonRow->addWidget(copyStatusLabel_);
    buttonRow->addStretch(1);
    auto* column = new QVBoxLayout(forumPane_);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    column->addLayout(texts, 1);
    column->addLayout(buttonRow);
    return forumPane_;
}

void ResultsView::setWorkbook(std::unique_ptr<const book::Workbook> workbook)
{
    const bool shown = workbook != nullptr;
    sheetModel_->setWorkbook(std::move(workbook));
    layOutSheet();
    tabs_->setTabEnabled(0, shown);
    tabs_->setCurrentIndex(shown ? 0 : 1);
}

void ResultsView::setForumCode(const QStringList& lines, bool shown)
{
    const QString code = lines.join(QLatin1Char('\n'));
    forumCodeEdit_->setPlainText(code);
    forumPreview_->setHtml(forumCodeHtml(code));
    forumCodeEdit_->setVisible(shown);
    forumPreview_->setVisible(shown);
    forumPane_->setVisible(shown);
}

// The sheet's merges as spans, its widths and heights as the spreadsheet
// turns them into pixels (a width counts the widest digit), and the rows
// and columns up to the nick header kept in view.
void ResultsView::layOutSheet()
{
    FrozenTableView* view = sheetTable_;
    view->setUpdatesEnabled(false);
    view->clearSpansEverywhere();
    const book::Sheet* sheet = sheetModel_->sheet();
    const QFontMetrics metrics(view->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int defaultRow = std::max(20, metrics.height() + 4);
    const auto columnPixels = [&](double width) { return static_cast<int>(std::lround(width * digit)) + 5; };
    view->setDefaultRowHeightEverywhere(defaultRow);
    int frozenRows = 0;
    int frozenColumns = 0;
    if (sheet) {
        for (const book::Rect& merge : sheet->merges())
            view->setSpanEverywhere(merge.row1 - 1, merge.col1 - 1, merge.row2 - merge.row1 + 1,
                                    merge.col2 - merge.col1 + 1);
        for (int c = 0; c < sheetModel_->columnCount(); ++c) {
            const auto width = sheet->columnWidths().find(c + 1);
            view->setColumnWidthEverywhere(c,
                                           columnPixels(width != sheet->columnWidths().end() ? width->second : 8.43));
        }
        // A sheet that sets no widths (the Pentathlon table) is sized to its texts.
        if (sheet->columnWidths().empty()) {
            view->resizeColumnsToContents();
            for (int c = 0; c < sheetModel_->columnCount(); ++c)
                view->setColumnWidthEverywhere(c, view->columnWidth(c) + 5);
        }
        for (const auto& [row, points] : sheet->rowHeights())
            if (row <= sheetModel_->rowCount())
                view->setRowHeightEverywhere(row - 1,
                                             std::max(defaultRow, static_cast<int>(std::lround(points * 4 / 3))));
        const int lastSearched = std::min(kHeaderSearchRows, sheetModel_->rowCount());
        for (int r = 1; r <= lastSearched && frozenColumns == 0; ++r)
            for (int c = 1; c <= sheetModel_->columnCount(); ++c) {
                const book::Value& value = sheet->value(r, c);
                if (value.kind != book::Value::Kind::Text || !isNickHeader(QString::fromStdString(value.text)))
                    continue;
                const book::Rect* merge = sheet->mergeAt(r, c);
                frozenRows = merge ? merge->row2 : r;
                frozenColumns = merge ? merge->col2 : c;
                break;
            }
    }
    view->setFrozen(frozenRows, frozenColumns);
    view->setUpdatesEnabled(true);
}

QString ResultsView::selectedText() const
{
    int top = 0, left = 0, bottom = sheetModel_->rowCount() - 1, right = sheetModel_->columnCount() - 1;
    const QModelIndexList selected = sheetTable_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        top = left = INT_MAX;
        bottom = right = -1;
        for (const QModelIndex& index : selected) {
            top = std::min(top, index.row());
            bottom = std::max(bottom, index.row());
            left = std::min(left, index.column());
            right = std::max(right, index.column());
        }
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c)
            cells << sheetModel_->text(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

bool ResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sheetTable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tabulon
