#pragma once
// The main window: the competition tabs built from the registry, the run on
// a worker thread, the results with the export buttons and the way back.

#include "app/ExportController.h"
#include "app/WindowServices.h"
#include "app/WindowSettings.h"
#include "export/Exports.h"
#include "registry/Competition.h"
#include "settings/Settings.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace tabulon {

class BottomBar;
class Grid;
class PlayerSelection;
class CompetitionPage;
class ExportController;
class LogoCorner;
class ProgressPage;
class ResultsBar;
class SiteAddresses;
class WindowSizing;
class DonationDialog;
class FactTicker;
class GridTableModel;
class OutputSettingsDialog;
class PlayerSelectionDialog;
class RunController;
class ResultsView;
class UpdateDialog;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowServices& services() { return services_; }
    const QStringList& log() const { return log_; }
    // A line of the trace; the run's host writes most of them.
    void appendLog(const QString& line);
    bool resultsShown() const { return resultsShown_; }
    bool running() const;
    const RunState* runState() const;
    int blitzExportCounter() const;

    // The state written on closing and on "Назад".
    WindowState windowState() const;
    bool writeSettings();

    // The client height of the window at start: the tab strip and the bar.
    int smallHeight() const;

    // The stored total of races of a points competition's tab (Formula-2,
    // Maniacs League, English Xpress): set to the sum of its parts when a
    // run starts, written with that tab's counts.
    QString partsTotal(int tab) const;

signals:
    // A run has ended: completed (error empty) or stopped by an error.
    void runFinished(const QString& error);

public slots:
    void chooseFirstRace();  // the current tab's run
    void showOutputSettings();
    void openResults();
    void saveAndOpen();
    void goBack();
    // The profile lookups of the run end at once; the run finishes without
    // the pages not loaded.
    void cancelLookups();
    void showUpdateDialog();
    void showAbout();
    // "Адреса сайтов": the addresses as the organiser sets them.
    void showAddresses();
    void showDonationDialog();
    // The results table as tab-separated lines.
    void copyResultsTable();
    // The forum code of the standings, one line each, as the workbook holds it.
    void copyForumCode();
    // The run's forum code, one line each; empty when there is none.
    QStringList forumCodeLines() const;
    // Where the file dialogs start: the folder of the last series read,
    // while it exists; empty otherwise (the working folder).
    QString seriesFolder() const;
    // The save dialog's proposal: the competition's caption and today's
    // date, in the series' folder.
    QString proposedSaveName(bool table) const;
    const Addresses& addresses() const;
    // The size the results open at: the one the organiser last gave them,
    // never smaller than a usable table.
    QSize resultsSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onTabChanged(int tab);
    void checkForUpdateQuietly();

private:
    // What the run shows and asks, from its controller.
    void showMessage(const QString& text);
    void setCaption(const QString& caption);
    void showProgress(int maximum);
    void setProgress(int value);
    void hideProgress();
    void setLookupsRunning(bool running);
    void hideTabs();
    void showResultsGrid();
    void fitGrid(const Grid& grid);
    void showResults();
    void hideExportButtons();
    void selectPlayers(PlayerSelection& selection);
    void connectRuns();

    void setUp();
    void fillStartCounts(const IniFile& ini);
    void sizeAtStart();
    void startTimers();
    QWidget* buildTopPanel();
    QWidget* buildProgressPage();
    QWidget* buildResultsBar();
    QWidget* buildLogoCorner();
    QWidget* buildResultsArea();
    QWidget* buildBottomBar();
    void chainKeyboardFocus();
    void buildMenu();
    void startRun(int tab);
    void onRunEnded(const QString& error);
    void exportResults(bool save);
    void onExportStarted();
    void onExportEnded(ExportController::Outcome outcome);
    void onAddressesChanged(const Addresses& addresses);
    void shrink();
    void setExportButtonsVisible(bool visible);
    void restart();
    RunInput runInput(const CompetitionPage& page) const;
    void loadPartCounts(int tab);
    void fillResultsTable();

    WindowServices services_;
    WindowSettings settings_;
    StartSettings start_;
    SiteAddresses* addresses_ = nullptr;
    ExportController* exports_ = nullptr;
    QStringList log_;  // the run's progress lines, a trace nobody reads back
    bool resultsShown_ = false;
    bool shownOnce_ = false;
    bool closing_ = false;
    int runTab_ = -1;
    QString captionBeforeExport_;          // the run's caption, back when the results stay
    std::optional<Grid> fittedGrid_;       // waiting for the table to show
    std::map<int, QString> partsTotals_;   // by tab
    std::vector<CompetitionPage*> pages_;  // by tab

    RunController* runs_ = nullptr;
    std::unique_ptr<WindowSizing> sizing_;

    QWidget* topPanel_ = nullptr;
    QStackedWidget* topStack_ = nullptr;  // the tabs, the progress, the results' buttons
    QTabWidget* tabs_ = nullptr;
    ProgressPage* progressPage_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelLookupsButton_ = nullptr;
    ResultsBar* resultsBar_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveAndOpenButton_ = nullptr;
    QLabel* forumLinkLabel_ = nullptr;
    QLineEdit* forumLinkEdit_ = nullptr;
    LogoCorner* logoCorner_ = nullptr;
    QMenu* logoMenu_ = nullptr;
    QAction* updateAction_ = nullptr;
    QAction* autoUpdateAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* addressesAction_ = nullptr;
    QWidget* resultsArea_ = nullptr;
    ResultsView* resultsView_ = nullptr;      // the standings and the forum pane
    QTableView* resultsTable_ = nullptr;      // the grid as the run left it
    GridTableModel* resultsModel_ = nullptr;  // what the table shows
    QPushButton* copyForumCodeButton_ = nullptr;
    QLabel* copyStatusLabel_ = nullptr;
    BottomBar* bottomBar_ = nullptr;
    QLabel* factLabel_ = nullptr;
    QLabel* supportLink_ = nullptr;
    QTimer* updateCheckTimer_ = nullptr;  // the automatic update check, once, 2 s after start

    UpdateDialog* updateDialog_ = nullptr;
    OutputSettingsDialog* outputSettingsDialog_ = nullptr;
    PlayerSelectionDialog* playerSelectionDialog_ = nullptr;
    DonationDialog* donationDialog_ = nullptr;
    FactTicker* factTicker_ = nullptr;
};

}  // namespace tabulon
