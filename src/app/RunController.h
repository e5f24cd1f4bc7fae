#pragma once
// A competition run as the window sees it: its input, state, host and
// worker thread, and what the run shows and asks told by signals. The
// signals that ask (a message, the player selection) are answered before
// the run goes on; connect them directly.

#include "app/RunView.h"
#include "export/SeriesChart.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace tabulon {

namespace book {
class Workbook;
}

class GuiHost;
class Grid;
class PlayerSelection;
class RunWorker;
struct Competition;
struct RunInput;
struct RunState;

class RunController : public QObject, private RunView {
    Q_OBJECT
public:
    explicit RunController(QObject* parent = nullptr);
    ~RunController() override;

    bool running() const { return worker_ != nullptr; }
    // The last run's, null before the first.
    const Competition* competition() const { return competition_; }
    const RunState* state() const { return state_.get(); }
    RunInput* input() const { return input_.get(); }
    GuiHost* host() const { return host_.get(); }

    // Runs `competition` over `input` on a thread of its own.
    void start(const Competition& competition, const RunInput& input, int parallel);
    // The profile lookups under way end at once; the run finishes without
    // the pages not loaded.
    void cancelLookups();
    // The window is gone: nothing more is shown or asked, the run finishes.
    void setClosing() { closing_ = true; }
    // The workbook of the standings, built as the run ended; null when it
    // could not be.
    std::unique_ptr<book::Workbook> takeWorkbook();
    // The chart of the series, built as the run ended.
    SeriesChart takeChart() { return std::move(chart_); }
    // The last run's forum code, one line each, as the workbook holds it;
    // empty when its competition has none.
    QStringList forumCodeLines() const;

signals:
    void logLine(const QString& line);
    void messageAsked(const QString& text);
    void captionChanged(const QString& caption);
    void progressStarted(int maximum);
    void progressChanged(int value);
    void progressHidden();
    void lookupsRunningChanged(bool running);
    void tabsHidden();
    void resultsGridShown();
    void gridFitted(const tabulon::Grid& grid);
    void resultsShown();
    void exportButtonsHidden();
    void playersAsked(tabulon::PlayerSelection& selection);
    // The run has ended: completed (error empty) or stopped by an error.
    void ended(const QString& error);

private:
    // RunView: called by the run's host on this object's thread.
    void appendLog(const QString& line) override { emit logLine(line); }
    void showMessage(const QString& text) override;
    void setCaption(const QString& caption) override { emit captionChanged(caption); }
    void showProgress(int maximum) override { emit progressStarted(maximum); }
    void setProgress(int value) override { emit progressChanged(value); }
    void hideProgress() override { emit progressHidden(); }
    void setLookupsRunning(bool running) override { emit lookupsRunningChanged(running); }
    void hideTabs() override { emit tabsHidden(); }
    void showResultsGrid() override { emit resultsGridShown(); }
    void fitGrid(const Grid& grid) override { emit gridFitted(grid); }
    void showResults() override { emit resultsShown(); }
    void hideExportButtons() override { emit exportButtonsHidden(); }
    void selectPlayers(PlayerSelection& selection) override;

    void onWorkerEnded(const QString& error);

    const Competition* competition_ = nullptr;
    std::unique_ptr<RunInput> input_;
    std::unique_ptr<RunState> state_;
    std::unique_ptr<GuiHost> host_;
    std::unique_ptr<book::Workbook> workbook_;
    SeriesChart chart_;
    RunWorker* worker_ = nullptr;
    bool closing_ = false;
};

}  // namespace tabulon
