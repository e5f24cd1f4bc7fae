#pragma once
// What a competition run asks of whoever drives it: the window, the command
// line or a test. Every call comes from the thread the run is on; a window
// host passes them on to its own thread.

#include <string>
#include <vector>

namespace tabulon {

class Grid;
class PlayerSelection;
class ProfileSource;

class RunHost {
public:
    virtual ~RunHost() = default;

    // A line of the progress log.
    virtual void log(const std::string& line) = 0;
    // A message box; the run goes on once the user has closed it.
    virtual void message(const std::string& text) = 0;
    // Message lines that belong together: one box in the window, each line
    // a message of its own elsewhere.
    virtual void messageLines(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            message(line);
    }
    // The main window's caption.
    virtual void setCaption(const std::string& caption) = 0;

    // The progress gauge.
    virtual void showGauge(int maximum) { (void)maximum; }
    virtual void setGauge(int value) { (void)value; }
    virtual void hideGauge() {}

    // The competition tabs disappear when a run begins.
    virtual void hideTabs() {}
    // Pentathlon and Blitz show the results grid in an enlarged window.
    virtual void showResultsGrid() {}
    // The grid is sized to its contents once the window can measure texts.
    virtual void fitGrid(const Grid& grid) { (void)grid; }
    // The run is over: "Открыть", "Назад" and "Сохранить и открыть" appear.
    virtual void showResults() {}
    // An export has begun: the back and export buttons and the forum link
    // label go until the program restarts.
    virtual void hideExportButtons() {}

    // The organiser ticks who takes part; the selection arrives filled, the
    // host account unticked. Closing the choice in any way confirms it.
    virtual void selectPlayers(PlayerSelection& selection) { (void)selection; }

    // Where profile pages come from; null when there is no way to fetch them.
    virtual ProfileSource* profiles() { return nullptr; }
};

}  // namespace tabulon
