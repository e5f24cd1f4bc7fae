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
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tabulon {

// "60", "54", … "1" for places 1 … 40, "0" beyond; nothing below 1.
std::optional<std::string> pointsForPlace(int place);

// The same points as a number, for places from 1.
int pointsValueForPlace(int place);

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

// What scoreBySpeedRank does, for records that come one at a time and
// without the working grid: of each record only the results row and the
// speed are kept, and only while it can still earn points. The records of
// one race are added in page order, each with the results row of its nick,
// which must be the only row with that nick in `nickCol`; score() ends the
// race, and the same ranking takes the next one. The selection must not
// change while it is in use.
class SpeedRanking {
public:
    SpeedRanking(const PlayerSelection& selection, const std::string& speedLimit);

    void add(const PlayerRecord& record, int resultsRow);
    // False when a speed of an admitted player of this race, or the limit it
    // is held to, is no whole number: scoreBySpeedRank over the race's
    // working grid then ends the run with the message and the working grid
    // it always has.
    bool converted() const { return converted_; }
    // Writes the race's points into `pointsCol` and leaves `work` as
    // scoreBySpeedRank leaves it (`hadRecords`: whether the race had any
    // record); false, with nothing written, when not converted().
    bool score(Grid& results, int pointsCol, Grid& work, bool hadRecords);
    // The same, handing each entrant's row and place to `give`, in place
    // order, in place of writing a grid.
    bool score(const std::function<void(int row, int place)>& give, Grid& work, bool hadRecords);

private:
    struct Entrant {
        int row;
        int speed;
    };

    std::unordered_set<std::string_view> excluded_;  // the texts of the unticked entries
    std::optional<int> limit_;
    std::vector<Entrant> entrants_;
    bool converted_ = true;
};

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
