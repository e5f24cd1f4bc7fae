#pragma once
// The main window: the competition tabs with the logo's menu above, the
// results below once a run has ended, the bottom bar. It wires the parts
// that do the work: the run's controller, the export controller, the site
// addresses, the window's settings and sizes.

#include "app/WindowServices.h"
#include "app/WindowSettings.h"
#include "settings/Settings.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace tabulon {

class BottomBar;
class CompetitionPage;
class CompetitionTabs;
class ExportController;
class FactTicker;
class LogoMenu;
class OutputSettingsDialog;
class PlayerSelection;
class PlayerSelectionDialog;
class ResultsController;
class ResultsView;
class RunController;
class SiteAddresses;
class TopPanel;
class WindowSizing;
struct RunInput;
struct RunState;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowServices& services() { return services_; }
    // The logo's menu and the dialogs it leads to.
    LogoMenu& logoMenu() { return *logoMenu_; }
    const QStringList& log() const { return log_; }
    // A line of the trace; the run's host writes most of them.
    void appendLog(const QString& line);
    bool resultsShown() const;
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
    // The profile lookups of the run end at once; the run finishes without
    // the pages not loaded.
    void cancelLookups();
    // "Адреса сайтов": the addresses as the organiser sets them.
    void showAddresses();
    // The run's forum code, one line each; empty when there is none.
    QStringList forumCodeLines() const;
    // Where the file dialogs start: the folder of the last series read,
    // while it exists; empty otherwise (the working folder).
    QString seriesFolder() const;
    const Addresses& addresses() const;
    // The size the results open at: the one the organiser last gave them,
    // never smaller than a usable table.
    QSize resultsSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUp();
    void buildParts();
    void sizeAtStart();
    void chainKeyboardFocus();
    void connectRuns();
    void onTabChanged(int tab);

    // What the run shows and asks, from its controller.
    void showMessage(const QString& text);
    void selectPlayers(PlayerSelection& selection);

    void startRun(int tab);
    void onRunEnded(const QString& error);
    void onAddressesChanged(const Addresses& addresses);
    void restart();

    WindowServices services_;
    WindowSettings settings_;
    StartSettings start_;
    SiteAddresses* addresses_ = nullptr;
    ExportController* exports_ = nullptr;
    RunController* runs_ = nullptr;
    ResultsController* results_ = nullptr;
    std::unique_ptr<WindowSizing> sizing_;
    QStringList log_;  // the run's progress lines, a trace nobody reads back
    bool shownOnce_ = false;
    bool closing_ = false;

    LogoMenu* logoMenu_ = nullptr;
    CompetitionTabs* tabs_ = nullptr;
    TopPanel* topPanel_ = nullptr;
    ResultsView* resultsView_ = nullptr;  // the standings and the forum pane; hidden until a run shows them
    BottomBar* bottomBar_ = nullptr;
    OutputSettingsDialog* outputSettingsDialog_ = nullptr;
    PlayerSelectionDialog* playerSelectionDialog_ = nullptr;
    FactTicker* factTicker_ = nullptr;
};

}  // namespace tabulon
