#include "app/GuiHost.h"

#include "app/MainWindow.h"
#include "app/PlayerSelectionDialog.h"
#include "competitions/Competition.h"

namespace tabulon {

GuiHost::GuiHost(MainWindow& window, std::string site, int parallel) : window_(window), profiles_(std::move(site), parallel)
{
}

void GuiHost::onWindow(std::function<void()> f, bool wait)
{
    if (QThread::currentThread() == window_.thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(&window_, std::move(f), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void GuiHost::log(const std::string& line)
{
    onWindow([this, text = QString::fromStdString(line)] { window_.appendLog(text); }, false);
}

void GuiHost::message(const std::string& text)
{
    onWindow([this, t = QString::fromStdString(text)] { window_.services().message(t); }, true);
}

void GuiHost::setCaption(const std::string& caption)
{
    onWindow([this, t = QString::fromStdString(caption)] { window_.setWindowTitle(t); }, false);
}

void GuiHost::showGauge(int maximum)
{
    onWindow([this, maximum] { window_.showGauge(maximum); }, false);
}

void GuiHost::setGauge(int value)
{
    onWindow([this, value] { window_.progressBar->setValue(value); }, false);
}

void GuiHost::hideGauge()
{
    onWindow([this] { window_.progressBar->hide(); }, false);
}

void GuiHost::hideTabs()
{
    onWindow([this] { window_.tabs->hide(); }, false);
}

void GuiHost::showResultsGrid()
{
    onWindow([this] { window_.showResultsGrid(); }, false);
}

void GuiHost::fitGrid(const Grid& grid)
{
    onWindow([this, copy = grid] { window_.fitGrid(copy); }, false);
}

void GuiHost::showResults()
{
    onWindow([this] { window_.showResults(); }, false);
}

void GuiHost::hideExportButtons()
{
    onWindow([this] { window_.hideExportButtons(); }, false);
}

void GuiHost::selectPlayers(PlayerSelection& selection)
{
    onWindow([this, &selection] { window_.playerSelectionDialog->choose(selection); }, true);
}

RunWorker::RunWorker(const Competition& competition, const RunInput& input, GuiHost& host, RunState& state,
                     QObject* parent)
    : QThread(parent), competition_(competition), input_(input), host_(host), state_(state)
{
}

void RunWorker::run()
{
    QString error;
    try {
        competition_.run(input_, host_, state_);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        if (error.isEmpty())
            error = QStringLiteral("Ошибка");
    }
    emit runEnded(error);
}

}  // namespace tabulon
