#pragma once
// The run's host in the window: a competition runs on a worker thread and
// every call it makes of the host reaches the window on its own thread.
// Messages and the player selection wait for the organiser; the progress
// (log, caption, gauge) is posted and the run goes on.

#include "run/RunHost.h"
#include "webstats/HttpProfileSource.h"

#include <QThread>

#include <functional>
#include <memory>

namespace tabulon {

class RunView;
struct Competition;
struct RunInput;
struct RunState;

class GuiHost : public RunHost {
public:
    // `view` lives on `context`'s thread.
    GuiHost(RunView& view, QObject& context, std::string site, int parallel);

    void log(const std::string& line) override;
    void message(const std::string& text) override;
    void messageLines(const std::vector<std::string>& lines) override;
    void setCaption(const std::string& caption) override;
    void showGauge(int maximum) override;
    void setGauge(int value) override;
    void hideGauge() override;
    void hideTabs() override;
    void showResultsGrid() override;
    void fitGrid(const Grid& grid) override;
    void showResults() override;
    void hideExportButtons() override;
    void selectPlayers(PlayerSelection& selection) override;
    ProfileSource* profiles() override { return &profiles_; }

    // From the window's thread: the lookup under way ends at once and the
    // run sends no more requests.
    void cancelLookups() { profiles_.cancel(); }

private:
    // The site's pages, the window told when a lookup begins and ends.
    class WindowProfileSource : public ProfileSource {
    public:
        WindowProfileSource(GuiHost& host, std::string site, int parallel);
        bool configured() const override { return http_.configured(); }
        std::vector<ProfileResponse>
        fetch(const std::vector<ProfileRequest>& requests,
              const std::function<void(std::size_t index, const ProfileResponse& response)>& completed) override;
        void cancel() override;

    private:
        GuiHost& host_;
        HttpProfileSource http_;
    };

    // Runs `f` on the window's thread: at once when already there, else
    // posted, or posted and waited for.
    void onWindow(std::function<void()> f, bool wait);

    RunView& view_;
    QObject& context_;
    WindowProfileSource profiles_;
};

}  // namespace tabulon
