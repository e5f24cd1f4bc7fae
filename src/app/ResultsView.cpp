/*
 * Shows a run's outcome on three tabs above a pane with the forum code. setWorkbook hands the
 * workbook to the sheet model, and layOutSheet then reads it back from there to set spans, sizes
 * and the frozen part. setGrid keeps a copy in pendingGrid_ until fillRawTable puts it into the
 * raw model, at once if the view is visible, otherwise when that method is next called. Ctrl+C in
 * either table comes through eventFilter and copies from the models, while the copy button takes
 * the lines kept in forumCode_.
 */
#include "app/ResultsView.h"

#include "app/ForumCodePreview.h"
#include "app/GridTableModel.h"
#include "app/SeriesChartView.h"
#include "app/SheetTableModel.h"
#include "export/Workbook.h"
#include "grid/Grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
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

// The least row height of the raw grid in pixels; a taller font raises it in fillRawTable.
constexpr int kGridRowHeight = 16;
constexpr int kCellTextMargins = 8;

// The whole trimmed text has to match, in any letter case: " Ник " counts, "Ник игрока" does not.
bool isNickHeader(const QString& text)
{
    return text.trimmed().compare(QStringLiteral("ник"), Qt::CaseInsensitive) == 0;
}

// "1 строка", "3 строки", "12 строк".
QString linesText(qsizetype n)
{
    // The last two digits are tested before the last one, because 11 to 14 take "строк" whatever
    // they end in. So 12 and 112 give "строк", while 21 falls through to its last digit and gives
    // "строка".
    const qsizetype tens = n % 100;
    const qsizetype ones = n % 10;
    const char* word = tens >= 11 && tens <= 14 ? "строк"
                       : ones == 1              ? "строка"
                       : ones >= 2 && ones <= 4 ? "строки"
                                                : "строк";
    return QStringLiteral("%1 ").arg(n) + QString::fromUtf8(word);
}

}  // namespace

// --- ResultsView -------------------------------------------------------------

ResultsView::ResultsView(QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget), sheetTable_(new FrozenTableView), rawTable_(new QTableView),
      chartView_(new SeriesChartView)
{
    // Both models are children of this widget, as setModel does not make a view the owner of its
    // model.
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
    // With fixed sections the rows follow the default section size that fillRawTable sets, and no
    // row is measured on its own.
    rawTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rawTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rawTable_->horizontalHeader()->hide();
    rawTable_->verticalHeader()->hide();
    rawTable_->setTabKeyNavigation(false);
    // Its Ctrl+C copies the whole grid.
    rawTable_->installEventFilter(this);

    tabs_->setObjectName(QStringLiteral("resultsTabs"));
    tabs_->setDocumentMode(true);
    // setWorkbook switches this tab on and off by its index 0, so it has to stay the first one.
    tabs_->addTab(sheetTable_, QStringLiteral("Итоговая таблица"));
    chartView_->setObjectName(QStringLiteral("seriesChart"));
    tabs_->addTab(chartView_, QStringLiteral("График"));
    // Off until setChart brings a chart with something in it.
    tabs_->setTabEnabled(1, false);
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

// Defined here, where Grid is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
ResultsView::~ResultsView() = default;

// Called once, from the constructor. The pane is made without a parent and belongs to the splitter
// once it is added there; the widgets inside it get their parent from the layout.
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
    // A click on a link must neither load it in place of the preview nor start a browser.
    forumPreview_->setOpenLinks(false);
    forumPreview_->setOpenExternalLinks(false);

    copyForumCodeButton_ = new QPushButton(QStringLiteral("Скопировать код для форума"));
    copyForumCodeButton_->setObjectName(QStringLiteral("copyForumCodeButton"));
    connect(copyForumCodeButton_, &QPushButton::clicked, this, &ResultsView::copyForumCode);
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
    // Read before the move, which leaves the pointer null.
    const bool shown = workbook != nullptr;
    sheetModel_->setWorkbook(std::move(workbook));
    // Needs the model to hold the new workbook already. It runs for a null one too, and then
    // clears the spans and the frozen part of the sheet before.
    layOutSheet();
    tabs_->setTabEnabled(0, shown);
    tabs_->setCurrentWidget(shown ? static_cast<QWidget*>(sheetTable_) : rawTable_);
}

void ResultsView::setChart(SeriesChart chart)
{
    // Asked before the chart is moved away.
    const bool drawn = !chart.empty();
    chartView_->setChart(std::move(chart));
    tabs_->setTabEnabled(tabs_->indexOf(chartView_), drawn);
}

void ResultsView::setForumCode(const QStringList& lines, bool shown, bool siteMissing)
{
    forumCode_ = lines;
    siteMissing_ = siteMissing;
    // Joined the same way as in copyForumCode, so the text shown and the text copied agree.
    const QString code = lines.join(QLatin1Char('\n'));
    forumCodeEdit_->setPlainText(code);
    forumPreview_->setHtml(forumCodeHtml(code));
    forumPane_->setVisible(shown);
    copyForumCodeButton_->setVisible(shown);
    // An empty table has no code to copy.
    copyForumCodeButton_->setEnabled(!lines.isEmpty());
    // The status told of a copy of the earlier code, which no longer applies.
    copyStatusLabel_->clear();
}

void ResultsView::copyForumCode()
{
    // With no lines the clipboard keeps what it had.
    if (forumCode_.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(forumCode_.join(QLatin1Char('\n')));
    // Three lines, for example, end the message with "3 строки".
    QString told = QStringLiteral("Код для форума скопирован: %1").arg(linesText(forumCode_.size()));
    // Links without a host were asked about before the run; still, say so.
    if (siteMissing_)
        told += QStringLiteral(" (ссылки без адреса сайта)");
    copyStatusLabel_->setText(told);
}

void ResultsView::setGrid(const Grid& grid)
{
    // A copy, so the caller's grid may change or go away before the table is filled. A second grid
    // set before then replaces the first.
    pendingGrid_ = std::make_unique<Grid>(grid);
    if (isVisible())
        fillRawTable();
}

void ResultsView::fillRawTable()
{
    // Nothing is waiting, or the grid is already in the table, so repeated calls cost nothing.
    if (!pendingGrid_)
        return;
    const Grid& grid = *pendingGrid_;
    // No repainting while the columns change width one after another.
    rawTable_->setUpdatesEnabled(false);
    rawModel_->setGrid(grid);
    const QFontMetrics metrics(rawTable_->font());
    rawTable_->verticalHeader()->setDefaultSectionSize(std::max(kGridRowHeight, metrics.height()));
    // A season repeats the same numbers and nicks over and over: each text
    // is measured once.
    QHash<QString, int> advances;
    for (int c = 0; c < grid.colCount(); ++c) {
        // A column of empty texts keeps 0 here and ends up 13 pixels wide, 0 + 5 + 8; one whose
        // widest text takes 40 pixels gets 53.
        int widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString& text = rawModel_->text(r, c);
            if (text.isEmpty())
                continue;
            auto it = advances.constFind(text);
            if (it == advances.constEnd())
                it = advances.insert(text, metrics.horizontalAdvance(text));
            widest = std::max(widest, *it);
        }
        // The cell's own text margins come on top of the five pixels.
        rawTable_->setColumnWidth(c, widest + 5 + kCellTextMargins);
    }
    rawTable_->setUpdatesEnabled(true);
    // Last, because `grid` above refers to this object.
    pendingGrid_.reset();
}

// Reads the model and not pendingGrid_, so it copies the grid that fillRawTable last put there.
// Empty cells still get their tab, which keeps the columns aligned when pasted.
void ResultsView::copyRawGrid()
{
    QStringList lines;
    for (int r = 0; r < rawModel_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rawModel_->columnCount(); ++c)
            cells << rawModel_->text(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// The sheet's merges as spans, its widths and heights as the spreadsheet
// turns them into pixels (a width counts the widest digit), and the rows
// and columns up to the nick header kept in view.
void ResultsView::layOutSheet()
{
    FrozenTableView* view = sheetTable_;
    view->setUpdatesEnabled(false);
    // Spans stay in a view when its model's contents change, so those of the sheet before are
    // dropped first.
    view->clearSpansEverywhere();
    const book::Sheet* sheet = sheetModel_->sheet();
    const QFontMetrics metrics(view->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int defaultRow = std::max(20, metrics.height() + 4);
    // With a digit 7 pixels wide, the default width of 8.43 gives 59.01, rounded to 59, plus 5: 64
    // pixels.
    const auto columnPixels = [&](double width) { return static_cast<int>(std::lround(width * digit)) + 5; };
    view->setDefaultRowHeightEverywhere(defaultRow);
    int frozenRows = 0;
    int frozenColumns = 0;
    // Without a sheet the frozen counts stay 0 and the view is left with no spans.
    if (sheet) {
        // The sheet counts rows and columns from 1 and includes both ends, the view counts from 0
        // and takes a size. A merge of rows 1 to 2 and columns 3 to 5 becomes row 0, column 2, two
        // rows high and three columns wide.
        for (const book::Rect& merge : sheet->merges())
            view->setSpanEverywhere(merge.row1 - 1, merge.col1 - 1, merge.row2 - merge.row1 + 1,
                                    merge.col2 - merge.col1 + 1);
        for (int c = 0; c < sheetModel_->columnCount(); ++c) {
            // Widths are keyed by the column number from 1; a column without an entry takes the
            // default.
            const auto width = sheet->columnWidths().find(c + 1);
            view->setColumnWidthEverywhere(c,
                                           columnPixels(width != sheet->columnWidths().end() ? width->second : 8.43));
        }
        // A sheet that sets no widths (the Pentathlon table) is sized to its texts.
        if (sheet->columnWidths().empty()) {
            // This replaces the default widths just set. The loop after it adds 5 pixels to each
            // fitted width and passes it on through setColumnWidthEverywhere, as the fitting
            // itself is asked of this one view.
            view->resizeColumnsToContents();
            for (int c = 0; c < sheetModel_->columnCount(); ++c)
                view->setColumnWidthEverywhere(c, view->columnWidth(c) + 5);
        }
        // Heights are in points, and 4/3 turns them into pixels at 96 to the inch: 30 points make
        // 40. A height below the default is raised to it, so that the font still fits, and rows
        // past the model's last are skipped.
        for (const auto& [row, points] : sheet->rowHeights())
            if (row <= sheetModel_->rowCount())
                view->setRowHeightEverywhere(row - 1,
                                             std::max(defaultRow, static_cast<int>(std::lround(points * 4 / 3))));
        const int lastSearched = std::min(kHeaderSearchRows, sheetModel_->rowCount());
        // The first match ends the search: the break leaves the row, and frozenColumns, no longer
        // 0, stops the outer loop.
        for (int r = 1; r <= lastSearched && frozenColumns == 0; ++r)
            for (int c = 1; c <= sheetModel_->columnCount(); ++c) {
                const book::Value& value = sheet->value(r, c);
                if (value.kind != book::Value::Kind::Text || !isNickHeader(QString::fromStdString(value.text)))
                    continue;
                // A merged header is kept whole by freezing up to the merge's far corner. Counted
                // from 1, the last row's number is also how many rows to freeze: a header in
                // column 2 merged over rows 2 and 3 freezes three rows and two columns.
                const book::Rect* merge = sheet->mergeAt(r, c);
                frozenRows = merge ? merge->row2 : r;
                frozenColumns = merge ? merge->col2 : c;
                break;
            }
    }
    // Called in every case, so a sheet without a nick header, or no sheet, sets both counts to 0.
    view->setFrozen(frozenRows, frozenColumns);
    view->setUpdatesEnabled(true);
}

std::vector<QWidget*> ResultsView::focusOrder() const
{
    return {sheetTable_, rawTable_, copyForumCodeButton_};
}

// Copies the rectangle around the selection, not the selected cells alone: with cells in rows 1
// and 3 of columns 1 and 3 picked, the nine cells between these corners go, unpicked ones
// included. With an empty model the last row is -1, the loop does not run and the text is empty.
QString ResultsView::selectedText() const
{
    int top = 0, left = 0, bottom = sheetModel_->rowCount() - 1, right = sheetModel_->columnCount() - 1;
    const QModelIndexList selected = sheetTable_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        // Starting values that the first selected cell replaces on every side.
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

// Sees the keys of both tables before they do, as the constructor installs it on each. Returning
// true ends the event there, so the table's own copy does not overwrite the clipboard; other
// events go on as usual.
bool ResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sheetTable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedText());
        return true;
    }
    if (watched == rawTable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyRawGrid();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tabulon
