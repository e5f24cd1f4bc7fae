#pragma once
// The standings after a run: the first sheet of the competition's workbook
// as the export would write it, its header rows and its place and nick
// columns kept in view; the results grid as the run left it on a second
// tab; and the forum pane with the code, its preview and the copy button.

#include "app/FrozenTableView.h"

#include <QTableView>
#include <QWidget>

#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace tabulon {

namespace book {
class Workbook;
}

class Grid;
class GridTableModel;
class SeriesChartView;
struct SeriesChart;
class SheetTableModel;

class ResultsView : public QWidget {
    Q_OBJECT
public:
    explicit ResultsView(QWidget* parent = nullptr);
    ~ResultsView() override;

    // The workbook whose first sheet the standings show; null shows the
    // results grid instead.
    void setWorkbook(std::unique_ptr<const book::Workbook> workbook);
    // The grid as the run left it, drawn into its table by fillRawTable:
    // filling a season's table takes the window's thread long enough to be
    // felt, so it waits until the table shows.
    void setGrid(const Grid& grid);
    void fillRawTable();
    // The forum code, one line each, with its preview and the copy button;
    // the pane shows only for a competition that has forum code. With
    // `siteMissing` its links have no site address, which a copy tells.
    void setForumCode(const QStringList& lines, bool shown, bool siteMissing = false);
    const QStringList& forumCode() const { return forumCode_; }
    // The chart of the series on the tab "График"; the tab is off without one.
    void setChart(SeriesChart chart);
    SeriesChartView* chartView() const { return chartView_; }

    FrozenTableView* sheetTable() const { return sheetTable_; }
    SheetTableModel* sheetModel() const { return sheetModel_; }
    QTableView* rawTable() const { return rawTable_; }
    GridTableModel* rawModel() const { return rawModel_; }
    QPushButton* copyForumCodeButton() const { return copyForumCodeButton_; }
    QLabel* copyStatusLabel() const { return copyStatusLabel_; }
    // The standings, the results grid, the copy button.
    std::vector<QWidget*> focusOrder() const;

    // The selected cells of the standings (all of them without a
    // selection) as tab-separated lines.
    QString selectedText() const;

public slots:
    // The whole results grid as tab-separated lines, to the clipboard.
    void copyRawGrid();
    // The forum code to the clipboard, and how many lines went.
    void copyForumCode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForumPane();
    void layOutSheet();

    QTabWidget* tabs_;
    FrozenTableView* sheetTable_;
    SheetTableModel* sheetModel_;
    QTableView* rawTable_;
    SeriesChartView* chartView_;
    GridTableModel* rawModel_;
    QWidget* forumPane_ = nullptr;
    QPlainTextEdit* forumCodeEdit_ = nullptr;
    QTextBrowser* forumPreview_ = nullptr;
    QPushButton* copyForumCodeButton_ = nullptr;
    QLabel* copyStatusLabel_ = nullptr;
    std::unique_ptr<Grid> pendingGrid_;  // waiting for the table to show
    QStringList forumCode_;
    bool siteMissing_ = false;
};

}  // namespace tabulon
