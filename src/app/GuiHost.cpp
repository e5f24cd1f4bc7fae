/*
 * Turns each call of a run into a closure that onWindow() carries to the thread of the context
 * object. Arguments are converted or copied into the closure, so a posted one doesn't depend on
 * the caller's data; selectPlayers() alone passes a reference and therefore waits. Closures sent
 * from one thread run in the order sent, so a message appears after the log lines posted before
 * it.
 */
#include "app/GuiHost.h"

#include "app/RunView.h"
#include "export/Workbook.h"
#include "registry/Competition.h"

#include <QStringList>

namespace tabulon {

// profiles_ gets *this while the host is still being built; its constructor only keeps the
// reference.
GuiHost::GuiHost(RunView& view, QObject& context, std::string site, int parallel)
    : view_(view), context_(context), profiles_(*this, std::move(site), parallel)
{
}

GuiHost::WindowProfileSource::WindowProfileSource(GuiHost& host, std::string site, int parallel)
    : host_(host), http_(std::move(site), parallel)
{
}

std::vector<ProfileResponse> GuiHost::WindowProfileSource::fetch(
    const std::vector<ProfileRequest>& requests,
    const std::function<void(std::size_t index, const ProfileResponse& response)>& completed)
{
    // Told however the fetch ends, a throw included.
    struct Running {
        GuiHost& host;
        explicit Running(GuiHost& h) : host(h) { tell(true); }
        ~Running() { tell(false); }
        void tell(bool running)
        {
            // Takes the view's address rather than `this`: the Running object may be gone before
            // the posted closure runs.
            host.onWindow([view = &host.view_, running] { view->setLookupsRunning(running); }, false);
        }
    } running(host_);
    return http_.fetch(requests, completed);
}

void GuiHost::WindowProfileSource::cancel()
{
    ProfileSource::cancel();
    http_.cancel();
}

void GuiHost::onWindow(std::function<void()> f, bool wait)
{
    // A blocking queued call to the thread it is made from would deadlock, so this thread runs the
    // closure directly.
    if (QThread::currentThread() == context_.thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(&context_, std::move(f), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void GuiHost::log(const std::string& line)
{
    onWindow([this, text = QString::fromStdString(line)] { view_.appendLog(text); }, false);
}

void GuiHost::message(const std::string& text)
{
    onWindow([this, t = QString::fromStdString(text)] { view_.showMessage(t); }, true);
}

void GuiHost::messageLines(const std::vector<std::string>& lines)
{
    QStringList texts;
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    // One message for the whole list: "a" and "b" are shown together as two lines.
    onWindow([this, t = texts.join(QLatin1Char('\n'))] { view_.showMessage(t); }, true);
}

void GuiHost::setCaption(const std::string& caption)
{
    onWindow([this, t = QString::fromStdString(caption)] { view_.setCaption(t); }, false);
}

void GuiHost::showGauge(int maximum)
{
    onWindow([this, maximum] { view_.showProgress(maximum); }, false);
}

void GuiHost::setGauge(int value)
{
    onWindow([this, value] { view_.setProgress(value); }, false);
}

void GuiHost::hideGauge()
{
    onWindow([this] { view_.hideProgress(); }, false);
}

void GuiHost::hideTabs()
{
    onWindow([this] { view_.hideTabs(); }, false);
}

void GuiHost::showResultsGrid()
{
    onWindow([this] { view_.showResultsGrid(); }, false);
}

void GuiHost::fitGrid(const Grid& grid)
{
    // The caller goes on at once and may change or drop its grid, hence the copy.
    onWindow([this, copy = grid] { view_.fitGrid(copy); }, false);
}

void GuiHost::showResults()
{
    onWindow([this] { view_.showResults(); }, false);
}

void GuiHost::hideExportButtons()
{
    onWindow([this] { view_.hideExportButtons(); }, false);
}

void GuiHost::selectPlayers(PlayerSelection& selection)
{
    // The reference stays valid because the caller is held here until the view returns; what the
    // view changes is then in the caller's own object.
    onWindow([this, &selection] { view_.selectPlayers(selection); }, true);
}
}  // namespace tabulon
