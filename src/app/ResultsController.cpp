/*
 * Switches the main window between showing results and its shrunk state, and carries exports from
 * the button to their outcome. A click on the results bar goes through exportResults() to the
 * ExportController, whose signals return to onExportStarted() and onExportEnded(). The latter
 * either shrinks the window or calls show() again to keep the results up. shown_ follows this:
 * show() sets it, and the outcomes that shrink the window clear it. The collaborators are held by
 * reference, so they have to outlive their use here.
 */
#include "app/ResultsController.h"

#include "app/ResultsView.h"
#include "app/RunController.h"
#include "app/SeriesChartView.h"
#include "app/TopBars.h"
#include "app/WindowServices.h"
#include "app/WindowSizing.h"
#include "registry/Competition.h"
#include "run/RunState.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QToolButton>
#include <QWidget>

namespace tabulon {

namespace {

// The lowest height show() leaves the window with, applied after its other sizing steps.
constexpr int kResultsMinHeight = 193;

}  // namespace

ResultsController::ResultsController(QWidget& window, TopPanel& top, ResultsView& view, WindowSizing& sizing,
                                     RunController& runs, ExportController& exports, WindowServices& services,
                                     std::function<QString()> seriesFolder)
    : QObject(&window), window_(window), top_(top), view_(view), sizing_(sizing), runs_(runs), exports_(exports),
      services_(services), seriesFolder_(std::move(seriesFolder))
{
    connect(view_.chartView(), &SeriesChartView::saveRequested, this, &ResultsController::saveChart);
    const ResultsBar* bar = top_.resultsBar();
    // Passed on signal to signal: this class does not restart anything itself, and a finished
    // export emits the same signal.
    connect(bar, &ResultsBar::backRequested, this, &ResultsController::restartRequested);
    connect(bar, &ResultsBar::openRequested, this, [this] { exportResults(false); });
    connect(bar, &ResultsBar::saveAndOpenRequested, this, [this] { exportResults(true); });
    connect(&exports_, &ExportController::started, this, &ResultsController::onExportStarted);
    connect(&exports_, &ExportController::ended, this, &ResultsController::onExportEnded);
}

void ResultsController::showGrid()
{
    // The window grows and may be resized from now on.
    sizing_.enlarge();
    view_.show();
    view_.fillRawTable();
}

// Runs at the end of a run and again after an export that leaves the results up, so it has to work
// from either state.
void ResultsController::show()
{
    top_.progressPage()->gauge()->hide();
    top_.showResultsBar();
    // Also brings back the buttons that onExportStarted() hid.
    top_.resultsBar()->setButtonsVisible(true);
    shown_ = true;
    showForumCode();
    // Every competition shows its standings, at a usable size.
    if (!view_.isVisible() || window_.minimumSize() == window_.maximumSize()) {
        // Reached when the view is hidden or the window still has a fixed size, that is, equal
        // minimum and maximum sizes. A grid already visible in a resizable window is not refilled,
        // and a window that is high enough keeps the size the user gave it.
        sizing_.enlarge();
        view_.show();
        view_.fillRawTable();
    } else if (window_.height() < sizing_.usableResultsHeight()) {
        // Shown while the run went on (Blitz), in a window too low for the
        // standings and the forum pane.
        sizing_.enlarge();
    }
    // A window 150 high becomes 193 at the same width; one 600 high is left alone.
    if (window_.height() < kResultsMinHeight)
        sizing_.setClientSize(window_.width(), kResultsMinHeight);
    top_.resultsBar()->saveAndOpenButton()->setFocus();
}

// Competition and input may both be null. Each is tested before use, and the flag that depends on
// it is then false.
void ResultsController::showForumCode()
{
    const Competition* competition = runs_.competition();
    view_.setForumCode(runs_.forumCodeLines(), competition && competition->forumCode,
                       runs_.input() && runs_.input()->site.empty());
}

// Leaves shown_ as it is, so a failed run does not count as having results up.
void ResultsController::showWayBack()
{
    top_.showResultsBar();
    top_.resultsBar()->backButton()->show();
}

// For the caption "Blitz / No Limits" and "csv" the name is "Blitz - No Limits", a space, today's
// date in ISO form and ".csv". Without a competition the name starts with "Tabulon"; without a
// folder it is returned bare.
QString ResultsController::proposedSaveName(const QString& extension) const
{
    const Competition* competition = runs_.competition();
    QString name = QString::fromUtf8(competition ? competition->caption : "Tabulon");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));  // "Blitz / No Limits" is no path
    name += QLatin1Char(' ') + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('.') + extension;
    // Asked anew for each proposal, so a changed folder applies to the next dialog.
    const QString folder = seriesFolder_();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void ResultsController::exportResults(bool save)
{
    const Competition* competition = runs_.competition();
    if (!competition)
        return;
    const bool table = competition->exportKind == ExportKind::Table;
    // The link is read from the edit field at the click, so a change made between two exports
    // reaches the second.
    exports_.exportResults(save, proposedSaveName(QString::fromUtf8(table ? "csv" : kSaveDialogExtension)),
                           top_.resultsBar()->forumLinkEdit()->text());
}

void ResultsController::saveChart(const QImage& image)
{
    const QString path = services_.pickImageFile(&window_, proposedSaveName(QStringLiteral("png")));
    // An empty path means that no file was picked, which is no error.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If an earlier
    // step fails, commit() is not reached and an existing file keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        services_.error(QStringLiteral("Не удалось сохранить график в файл %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void ResultsController::onExportStarted()
{
    // Kept for onExportEnded(), which puts it back when the results stay. Hiding the buttons keeps
    // a second export from being started there meanwhile.
    captionBeforeExport_ = window_.windowTitle();
    top_.resultsBar()->setButtonsVisible(false);
}

void ResultsController::onExportEnded(ExportController::Outcome outcome)
{
    using Outcome = ExportController::Outcome;
    const ResultsBar* bar = top_.resultsBar();
    switch (outcome) {
    case Outcome::TableNotOpened:
        shown_ = false;
        shrink();
        return;
    case Outcome::Done:
        // Cleared before the signal, so whoever handles the restart already sees shown() as false.
        shown_ = false;
        shrink();
        emit restartRequested();
        return;
    case Outcome::SecondToCome:
        // The first Blitz export: the link may be changed for the second.
        if (bar->forumLinkEdit()->text().isEmpty())
            bar->forumLinkEdit()->setText(QString::fromStdString(runs_.state()->forumLink));
        // Shown only for this outcome, which then falls through to share the restored caption and
        // the show() call with the failed ones.
        bar->forumLinkLabel()->show();
        bar->forumLinkEdit()->show();
        [[fallthrough]];
    case Outcome::Failed:
    case Outcome::NotOpened:
        // The results stay, the export's progress texts leave the caption.
        window_.setWindowTitle(captionBeforeExport_);
        show();
        return;
    }
}

// Back to the tab strip's height, as an export begins.
void ResultsController::shrink()
{
    // Hiding the view also makes the next show() take its first branch, which enlarges the window
    // and refills the grid.
    view_.hide();
    sizing_.shrink();
}

}  // namespace tabulon
