#pragma once
// The standings after a run: the first sheet of the competition's workbook
// as the export would write it, its header rows and its place and nick
// columns kept in view; the results grid as the run left it on a second
// tab; and the forum pane with the code, its preview and the copy button.

#include <QTableView>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace tabulon {

namespace book {
class Workbook;
}

class GridTableModel;
class SheetTableModel;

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

class ResultsView : public QWidget {
    Q_OBJECT
public:
    explicit ResultsView(QWidget* parent = nullptr);
    ~ResultsView() override;

    // The workbook whose first sheet the standings show; null shows the
    // results grid instead.
    void setWorkbook(std::unique_ptr<const book::Workbook> workbook);
    // The forum code; the pane is shown only for a competition that has one.
    void setForumCode(const QStringList& lines, bool shown);

    FrozenTableView* sheetTable() const { return sheetTable_; }
    SheetTableModel* sheetModel() const { return sheetModel_; }
    QTableView* rawTable() const { return rawTable_; }
    GridTableModel* rawModel() const { return rawModel_; }
    QPushButton* copyForumCodeButton() const { return copyForumCodeButton_; }
    QLabel* copyStatusLabel() const { return copyStatusLabel_; }

    // The selected cells of the standings (all of them without a
    // selection) as tab-separated lines.
    QString selectedText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForumPane();
    void layOutSheet();

    QTabWidget* tabs_;
    FrozenTableView* sheetTable_;
    SheetTableModel* sheetModel_;
    QTableView* rawTable_;
    GridTableModel* rawModel_;
    QWidget* forumPane_ = nullptr;
    QPlainTextEdit* forumCodeEdit_ = nullptr;
    QTextBrowser* forumPreview_ = nullptr;
    QPushButton* copyForumCodeButton_ = nullptr;
    QLabel* copyStatusLabel_ = nullptr;
};

}  // namespace tabulon
