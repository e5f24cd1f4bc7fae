/*
 * Keeps the first rows and columns of a table in place while the rest scrolls, by laying three
 * more table views over the main one: the rows along the top, the columns down the left, and the
 * corner where they meet. All four share one model and one selection, but each has its own
 * headers, spans and scroll bars, so sizes and spans must be set through the Everywhere methods
 * and the scroll bars are tied together. placeParts fits the overlays to the viewport again after
 * each change of its geometry.
 */
#include "app/FrozenTableView.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace tabulon {

namespace {

void hideHeaders(QTableView* view)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll values must count pixels in every view, since they are passed from one view's bar to
    // another's as they are.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

}  // namespace

FrozenTableView::FrozenTableView(QWidget* parent)
    : QTableView(parent), rowsPart_(makePart()), columnsPart_(makePart()), cornerPart_(makePart())
{
    hideHeaders(this);
    // The columns scroll up and down with the table, the rows left and right.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, columnsPart_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The way back serves scrolling that starts in a part, such as the wheel over it. The pair
    // doesn't loop, because a slider emits valueChanged only when its value really changes.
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
    // The keyboard stays with the main table, so its moveCursor handles the keys. The part's
    // scroll bars are hidden below but still hold its position.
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
        // The model comes first: setModel gives a view a selection model of its own, which the
        // shared one then replaces, and a selection model must belong to the view's model.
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
    // A width set in one view alone would leave its cells out of line with the copies drawn over
    // them.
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
    // The parts are children of the table, not of its viewport, so they are placed in the table's
    // coordinates. With a frozen size of 160 by 50 in a 600 by 400 viewport, the columns get 160
    // by 400, the rows 600 by 50 and the corner 160 by 50. A frozen size larger than the viewport
    // is cut to it.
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
    // A part's scroll range depends on its size, so its position is set again once it has been
    // placed.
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
    // The base class goes first, as it may change the viewport and the scroll ranges that
    // placeParts reads.
    QTableView::updateGeometries();
    placeParts();
}

// The cursor moved by the keys stays out from under the frozen parts.
QModelIndex FrozenTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    if (!current.isValid())
        return current;
    // visualRect counts from the viewport's left edge, which the frozen columns cover. With 160
    // pixels frozen, a cell at 100 and the bar at 200, the bar goes to 200 + 100 - 160 = 140 and
    // the cell lands at 160, just right of them. A cell within the frozen columns needs no move.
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

}  // namespace tabulon
