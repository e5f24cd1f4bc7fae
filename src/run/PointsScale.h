#pragma once
// The points scale of the points competitions and the two rules that turn
// a race into places: the position printed on the page, or the rank by
// speed among the admitted players. Points cells hold the scale's text, "0",
// or nothing.

#include "grid/Grid.h"
#include "reading/RaceParser.h"
#include "run/PlayerSelection.h"
#include "run/RunSteps.h"

#include <functional>
#include <optional>
#include <string>

namespace tabulon {

// "60", "54", … "1" for places 1 … 40, "0" beyond; nothing below 1.
std::optional<std::string> pointsForPlace(int place);

// Page-place scoring of one player in one race: an empty position writes
// nothing; else the points of the trimmed position, then "0" when the speed
// is below the limit. Positions, speeds and the limit that are no whole
// numbers end the run (RunError naming `origin`).
void scoreByPagePlace(Grid& grid, int row, int pointsCol, const std::string& position, const std::string& speed,
                      const std::string& speedLimit, const CellOrigin& origin);

// Columns of the working grid of speed-rank scoring.
enum WorkColumn : int {
    kWorkPlace = 0,
    kWorkRank,
    kWorkId,
    kWorkNick,
    kWorkPosition,
    kWorkSpeed,
    kWorkErrors,
    kWorkErrorPct,
    kWorkTime,
};

// Appends a registered player of the page being read to the working grid,
// after its empty header row.
void appendWorkRow(Grid& work, const PlayerRecord& record);

// Speed-rank scoring of one race: the working grid holds the race's
// registered players in page order from row 1. Players not admitted by the
// selection or below the speed limit drop out; the rest are placed by
// speed, fastest first (equal speeds keep page order), and each results row
// with the same nick in `nickCol` gets the points of its place in
// `pointsCol`. The working grid is emptied afterwards.
void scoreBySpeedRank(Grid& results, Grid& work, const PlayerSelection& selection, int nickCol, int pointsCol,
                      const std::string& speedLimit, const std::string& raceFile);

// Column of race r's cell, for the aggregates.
using RaceColumn = std::function<int(int race)>;

// Races of the run (first … first + count - 1) in which the row earned
// points: count minus the empty and the "0" points cells.
int scoredRaceCount(const Grid& grid, int row, int first, int count, const RaceColumn& pointsCol);

// The points cells of the run added up; empty cells count nothing.
long long pointsSum(const Grid& grid, int row, int first, int count, const RaceColumn& pointsCol,
                    const CellOrigin& origin);

// Sum of the speeds over a divisor that starts at count, loses one per empty
// cell and two at a "0", which ends the walk; whole-number division.
// Nothing when the sum is 0 or the divisor is 0.
std::optional<long long> averageSpeed(const Grid& grid, int row, int first, int count, const RaceColumn& speedCol,
                                      const CellOrigin& origin);

// The number padded with "0" to four characters; nothing from five digits.
std::optional<std::string> zeroPaddedTotal(long long total);

}  // namespace tabulon
