#pragma once

#include <QTableView>

namespace tabulon {

// A table view whose first rows and columns stay in place while the rest
// scrolls: three views over the same model and selection lie on top of it,
// one for the rows, one for the columns and one for the corner where they
// meet.
class FrozenTableView : public QTableView {
    Q_OBJECT
public:
    explicit FrozenTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // How many leading rows and columns stay in view.
    void setFrozen(int rows, int columns);
    int frozenRows() const { return frozenRows_; }
    int frozenColumns() const { return frozenColumns_; }
    // Spans, widths and heights go to the frozen parts too.
    void setSpanEverywhere(int row, int column, int rowSpan, int columnSpan);
    void setColumnWidthEverywhere(int column, int width);
    void setRowHeightEverywhere(int row, int height);
    void setDefaultRowHeightEverywhere(int height);
    void clearSpansEverywhere();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    QTableView* makePart();
    void placeParts();
    int frozenWidth() const;
    int frozenHeight() const;

    QTableView* rowsPart_;
    QTableView* columnsPart_;
    QTableView* cornerPart_;
    int frozenRows_ = 0;
    int frozenColumns_ = 0;
};

}  // namespace tabulon
