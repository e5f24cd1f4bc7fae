/*
 * Owns a run from start to end and passes what it reports on as signals. start copies the input,
 * makes a fresh state and host and launches the worker on them; onWorkerEnded collects the
 * workbook and chart, frees the worker and emits ended. Input and state stay until the next start,
 * so forumCodeLines can still read them.
 */
#include "app/RunController.h"

#include "app/GuiHost.h"
#include "app/RunWorker.h"
#include "export/Workbook.h"
#include "registry/Competition.h"

namespace tabulon {

RunController::RunController(QObject* parent) : QObject(parent) {}

RunController::~RunController()
{
    // The thread uses input_, state_ and host_ by reference, so it must finish before they are
    // destroyed.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void RunController::start(const Competition& competition, const RunInput& input, int parallel)
{
    if (worker_)
        return;
    competition_ = &competition;
    input_ = std::make_unique<RunInput>(input);
    state_ = std::make_unique<RunState>();
    host_ = std::make_unique<GuiHost>(static_cast<RunView&>(*this), *this, input_->site, parallel);
    worker_ = new RunWorker(competition, *input_, *host_, *state_);
    // Queued, so the slot runs on this object's thread, not the worker's.
    connect(worker_, &RunWorker::runEnded, this, &RunController::onWorkerEnded, Qt::QueuedConnection);
    worker_->start();
}

void RunController::cancelLookups()
{
    if (host_)
        host_->cancelLookups();
}

std::unique_ptr<book::Workbook> RunController::takeWorkbook()
{
    return std::move(workbook_);
}

QStringList RunController::forumCodeLines() const
{
    QStringList lines;
    if (!state_ || !input_ || !competition_ || !competition_->forumCode)
        return lines;
    for (const std::string& line : competition_->forumCode(*state_, *input_))
        lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    return lines;
}

void RunController::showMessage(const QString& text)
{
    // Nobody is there to read it once the window is closed.
    if (!closing_)
        emit messageAsked(text);
}

void RunController::selectPlayers(PlayerSelection& selection)
{
    // Closed meanwhile: the selection stays as filled, as closing the
    // dialog would leave it.
    if (!closing_)
        emit playersAsked(selection);
}

void RunController::onWorkerEnded(const QString& error)
{
    // runEnded is emitted inside run(), so the thread may still be finishing.
    worker_->wait();
    workbook_ = worker_->takeWorkbook();
    chart_ = worker_->takeChart();
    delete worker_;
    // Cleared before ended goes out, so running() is already false for its receivers.
    worker_ = nullptr;
    emit ended(error);
}

}  // namespace tabulon
