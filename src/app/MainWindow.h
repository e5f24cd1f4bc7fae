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
class TDonate;
class TForm2;
class TForm3;
class TForm6;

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

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~TForm1() override;

    WindowServices& services() { return services_; }
    const QStringList& log() const { return Mmo2; }
    bool resultsShown() const { return resultsShown_; }
    bool running() const { return worker_ != nullptr; }
    const RunState* runState() const { return state_.get(); }
    int blitzExportCounter() const { return blitzCounter_.value(); }

    // Top panel.
    QWidget* Panel1 = nullptr;
    QTabWidget* pgc1 = nullptr;
    QProgressBar* g1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // "Открыть"
    QToolButton* SpeedButton2 = nullptr;  // "Назад"
    QToolButton* SpeedButton3 = nullptr;  // "Сохранить и открыть"
    QLabel* Label11 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QWidget* Panel2 = nullptr;  // the logo's corner
    QWidget* Image1 = nullptr;  // the logo cube, or its placeholder
    QMenu* pm1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N3 = nullptr;
    QAction* N2 = nullptr;

    // Tab pages: count fields and buttons.
    QSpinBox* Edit1 = nullptr;
    QPushButton* btn1 = nullptr;
    QSpinBox* Fb = nullptr;
    QSpinBox* Fo = nullptr;
    QPushButton* btn8 = nullptr;
    QPushButton* btn5 = nullptr;
    QSpinBox* LMb = nullptr;
    QSpinBox* LMo = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btn6 = nullptr;
    QSpinBox* edt1 = nullptr;
    QPushButton* btn2 = nullptr;
    QSpinBox* Es = nullptr;
    QSpinBox* Eo = nullptr;
    QSpinBox* Em = nullptr;
    QPushButton* btn7 = nullptr;
    QPushButton* btn9 = nullptr;
    QSpinBox* edt2 = nullptr;
    QSpinBox* Edit6 = nullptr;
    QPushButton* btn3 = nullptr;
    QSpinBox* Edit5 = nullptr;
    QPushButton* Button1 = nullptr;

    // Results and bottom bar.
    QTableWidget* strngrd1 = nullptr;
    QWidget* bottomBar = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;

    TForm6* form6 = nullptr;
    TForm2* form2 = nullptr;
    TForm3* form3 = nullptr;
    TDonate* donate = nullptr;
    FactTicker* ticker = nullptr;
    QTimer* Tmr2 = nullptr;  // the automatic update check, once, 2 s after start

    // Called by the run's host on this thread.
    void appendLog(const QString& line);
    void showGauge(int maximum);
    void showResultsGrid();
    void FitGrid(const Grid& grid);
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
    void btn1Click();     // Big races and Survival
    void Button3Click();  // Formula-2
    void Button2Click();  // Maniacs League
    void btn9Click();     // English Xpress
    void btn3Click();     // Blitz
    void Button1Click();  // Pentathlon
    void btn8Click();     // output settings (Formula-2; also btn4, btn7)
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void pgc1Change(int tab);
    void StaticText2Click();
    void Tmr2Timer();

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
    void FormCreate();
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
    QStringList Mmo2;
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
