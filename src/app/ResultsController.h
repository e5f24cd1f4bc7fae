#pragma once
// The results' life in the window: the grid shown while a run goes
// (Pentathlon from its start, Blitz as it ends), the standings with their
// forum code when the run is over, the way back after a run that failed,
// and the exports with what follows them: the results stay for another try,
// or the window shrinks and the program starts again.

#include "app/ExportController.h"

#include <QObject>
#include <QString>

#include <functional>

class QImage;
class QWidget;

namespace tabulon {

class ResultsView;
struct WindowServices;
class RunController;
class TopPanel;
class WindowSizing;

class ResultsController : public QObject {
    Q_OBJECT
public:
    // `seriesFolder` says where the save dialogs start.
    ResultsController(QWidget& window, TopPanel& top, ResultsView& view, WindowSizing& sizing, RunController& runs,
                      ExportController& exports, WindowServices& services, std::function<QString()> seriesFolder);

    // The run's results and their buttons are up.
    bool shown() const { return shown_; }

    // The grid in the enlarged window while the run goes on.
    void showGrid();
    // The run is over: the standings, the forum code, the export buttons.
    void show();
    // The forum code as the addresses stand now.
    void showForumCode();
    // The run stopped on an error: only "Назад" leads on.
    void showWayBack();
    // The save dialogs' proposal: the competition's caption and today's
    // date, in the series' folder, with `extension`.
    QString proposedSaveName(const QString& extension) const;
    // "Сохранить как PNG": the chart's picture into a file the organiser
    // picks; a file that cannot be written is told, an older one under the
    // name stays as it was.
    void saveChart(const QImage& image);

signals:
    // "Назад", or an export that went through: the program starts again.
    void restartRequested();

private:
    // "Открыть" (`save` false) or "Сохранить и открыть".
    void exportResults(bool save);
    void onExportStarted();
    void onExportEnded(ExportController::Outcome outcome);
    void shrink();

    QWidget& window_;
    TopPanel& top_;
    ResultsView& view_;
    WindowSizing& sizing_;
    RunController& runs_;
    ExportController& exports_;
    WindowServices& services_;
    std::function<QString()> seriesFolder_;
    bool shown_ = false;
    QString captionBeforeExport_;  // the run's caption, back when the results stay
};

}  // namespace tabulon
