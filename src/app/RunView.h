#pragma once
// What a run needs of the window: things shown (progress, caption, log,
// results) and things asked (messages, the player selection). The run's
// host calls it on the window's thread only.

#include <QString>

namespace tabulon {

class Grid;
class PlayerSelection;

class RunView {
public:
    virtual ~RunView() = default;

    virtual void appendLog(const QString& line) = 0;
    // Waits for the organiser.
    virtual void showMessage(const QString& text) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void showProgress(int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void hideProgress() = 0;
    // Profile lookups have begun or ended: while they run they can be
    // cancelled.
    virtual void setLookupsRunning(bool running) = 0;
    virtual void hideTabs() = 0;
    virtual void showResultsGrid() = 0;
    virtual void fitGrid(const Grid& grid) = 0;
    virtual void showResults() = 0;
    virtual void hideExportButtons() = 0;
    // Waits for the organiser; the ticks are written back into `selection`.
    virtual void selectPlayers(PlayerSelection& selection) = 0;
};

}  // namespace tabulon
