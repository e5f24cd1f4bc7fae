#pragma once
// A run's results as a chart draws them, taken from the final grid once the
// run is over: per player, in the order of the standings, the points added
// up race by race, the speed in each race, or the best speed of the series.

#include <optional>
#include <string>
#include <vector>

namespace tabulon {

class Grid;
struct RunState;
struct RunInput;

namespace book {
class Workbook;
}

enum class ChartKind {
    None,
    PointsAddedUp,  // Formula-2, the League, English Xpress
    SpeedByRace,    // Big races, Survival, Pentathlon
    BestSpeed,      // Blitz: one bar a player
};

struct ChartLine {
    std::string nick;  // as the standings show it
    // One value a race (PointsAddedUp: the sum after that race; SpeedByRace:
    // none where the player did not finish the race); one for BestSpeed.
    std::vector<std::optional<double>> values;
    // The player's average speed as the standings hold it (Big races,
    // Survival).
    std::optional<double> average;
};

struct SeriesChart {
    ChartKind kind = ChartKind::None;
    std::vector<int> races;        // the pages' numbers along the horizontal axis
    std::vector<ChartLine> lines;  // in the order of the standings
    int prizePlaces = 0;           // BestSpeed: the leading bars that win a prize

    bool empty() const { return lines.empty(); }
};

// The standings' order of the nicks: the nick column of the workbook's first
// sheet, from under its header down to the first empty cell; empty when
// there is no such column.
std::vector<std::string> standingsNicks(const book::Workbook& book);

// From a final grid whose row 0 holds the headers. `order` puts the players
// in the standings' order; players it does not name follow in the grid's.
SeriesChart pointsAddedUpChart(const Grid& results, const std::vector<std::string>& order);
SeriesChart speedByRaceChart(const Grid& results, const std::vector<std::string>& order);
SeriesChart bestSpeedChart(const Grid& results, const std::vector<std::string>& order);
// Pentathlon: one row a result; the players by their average speed over
// the races they drove, the fastest first.
SeriesChart pentathlonChart(const Grid& table);

// What the registry entries hand the window: the chart of each kind of
// competition, from the run's state and the standings' workbook (may be null).
SeriesChart pointsChartOfRun(const RunState& state, const RunInput& input, const book::Workbook* book);
SeriesChart speedChartOfRun(const RunState& state, const RunInput& input, const book::Workbook* book);
SeriesChart bestSpeedChartOfRun(const RunState& state, const RunInput& input, const book::Workbook* book);
SeriesChart pentathlonChartOfRun(const RunState& state, const RunInput& input, const book::Workbook* book);

}  // namespace tabulon
