#pragma once
// The main window: the competition tabs with their count fields, the run
// on a worker thread, the export buttons and the way back.

#include "competitions/Competition.h"
#include "export/Exports.h"
#include "settings/Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>

namespace tabulon {

class FactTicker;
class GuiHost;
class RunWorker;
class DonationDialog;
class OutputSettingsDialog;
class PlayerSelectionDialog;
class UpdateDialog;

// What the window asks of the desktop; tests answer in its place.
struct WindowServices {
    // The first race file, or "" when cancelled.
    std::function<QString(QWidget* parent)> pickRaceFile;
    // The file to save to, or "" when cancelled; `table` for the
    // Pentathlon table, else a workbook.
    std::function<QString(QWidget* parent, bool table)> pickSaveFile;
    std::function<void(const QString& text)> message;
    std::function<void(const QString& text)> error;
    // Opens a written file with the desktop's application for it.
    std::function<bool(const QString& path)> openFile;
    // Starts a fresh instance of the program.
    std::function<bool()> startAgain;

    static WindowServices desktop(QWidget* parent);
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowServices& services() { return services_; }
    const QStringList& log() const { return log_; }
    bool resultsShown() const { return resultsShown_; }
    bool running() const { return worker_ != nullptr; }
    const RunState* runState() const { return state_.get(); }
    int blitzExportCounter() const { return blitzCounter_.value(); }

    // Top panel.
    QWidget* topPanel = nullptr;
    QTabWidget* tabs = nullptr;
    QProgressBar* progressBar = nullptr;
    QToolButton* openButton = nullptr;  // "Открыть"
    QToolButton* backButton = nullptr;  // "Назад"
    QToolButton* saveAndOpenButton = nullptr;  // "Сохранить и открыть"
    QLabel* forumLinkLabel = nullptr;
    QLineEdit* forumLinkEdit = nullptr;
    QWidget* logoCorner = nullptr;  // the logo's corner
    QWidget* logo = nullptr;  // the logo cube, or its placeholder
    QMenu* logoMenu = nullptr;
    QAction* updateAction = nullptr;
    QAction* autoUpdateAction = nullptr;
    QAction* aboutAction = nullptr;

    // Tab pages: count fields and buttons.
    QSpinBox* bigRacesField = nullptr;
    QPushButton* bigRacesRunButton = nullptr;
    QSpinBox* formula2NormalField = nullptr;
    QSpinBox* formula2NoErrorField = nullptr;
    QPushButton* formula2SettingsButton = nullptr;
    QPushButton* formula2RunButton = nullptr;
    QSpinBox* leagueNoErrorField = nullptr;
    QSpinBox* leagueNormalField = nullptr;
    QPushButton* leagueSettingsButton = nullptr;
    QPushButton* leagueRunButton = nullptr;
    QSpinBox* survivalField = nullptr;
    QPushButton* survivalRunButton = nullptr;
    QSpinBox* englishShortField = nullptr;
    QSpinBox* englishNormalField = nullptr;
    QSpinBox* englishMiniField = nullptr;
    QPushButton* englishSettingsButton = nullptr;
    QPushButton* englishRunButton = nullptr;
    QSpinBox* blitzField = nullptr;
    QSpinBox* blitzNumberField = nullptr;
    QPushButton* blitzRunButton = nullptr;
    QSpinBox* pentathlonField = nullptr;
    QPushButton* pentathlonRunButton = nullptr;

    // Results and bottom bar.
    QTableWidget* resultsTable = nullptr;
    QWidget* bottomBar = nullptr;
    QLabel* factLabel = nullptr;
    QLabel* supportLink = nullptr;

    UpdateDialog* updateDialog = nullptr;
    OutputSettingsDialog* outputSettingsDialog = nullptr;
    PlayerSelectionDialog* playerSelectionDialog = nullptr;
    DonationDialog* donationDialog = nullptr;
    FactTicker* factTicker = nullptr;
    QTimer* updateCheckTimer = nullptr;  // the automatic update check, once, 2 s after start

    // Called by the run's host on this thread.
    void appendLog(const QString& line);
    void showGauge(int maximum);
    void showResultsGrid();
    void fitGrid(const Grid& grid);
    void showResults();
    void hideExportButtons();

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
    void startBigRacesOrSurvival();     // Big races and Survival
    void startFormula2();  // Formula-2
    void startLeague();  // Maniacs League
    void startEnglish();     // English Xpress
    void startBlitz();     // Blitz
    void startPentathlon();  // Pentathlon
    void showOutputSettings();     // output settings (Formula-2; also leagueSettingsButton, englishSettingsButton)
    void openResults();
    void goBack();
    void saveAndOpen();
    void showUpdateDialog();
    void showAbout();
    void onTabChanged(int tab);
    void showDonationDialog();
    void checkForUpdateQuietly();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopPanel();
    void buildTabs(const StartSettings& start);
    void buildBottomBar();
    void setUp();
    void layoutChildren();
    void startRun(int tab);
    void onRunEnded(const QString& error);
    void exportResults(bool save);
    void shrink();
    void setClientSize(int w, int h);
    std::array<QPushButton*, 7> runButtons() const;
    void restart();
    RunInput runInput(const Competition& competition) const;
    void loadPartCounts(int tab);
    bool countsAreWholeNumbers(int tab);
    void reportSettingsProblems(const std::vector<std::string>& problems);
    void fillResultsTable();

    std::filesystem::path settingsFile_;
    WindowServices services_;
    StartSettings start_;
    Addresses addresses_;
    QStringList log_;
    bool resultsShown_ = false;
    bool settingsUnreadable_ = false;  // the settings file is there but cannot be read
    bool shownOnce_ = false;
    bool closing_ = false;
    BlitzExportCounter blitzCounter_;
    int runTab_ = -1;
    std::optional<Grid> fittedGrid_;  // waiting for the table to show
    std::map<int, QString> partsTotals_;  // by tab
    std::set<std::string> reportedProblems_;  // settings problems already told

    std::unique_ptr<RunInput> input_;
    std::unique_ptr<RunState> state_;
    std::unique_ptr<GuiHost> host_;
    RunWorker* worker_ = nullptr;
};

}  // namespace tabulon
