#pragma once
// What Big races and Survival share: a row per player of the series, the
// totals of its speeds and errors, and the columns their grids show.
//
// Both read the series into a SeriesTable, make one SpeedRaceRow per player
// (and one for the spare row the placement keeps), add up each row's races
// with sumRaces() and drop the rows without a speed. Their grids are lists
// of SpeedColumn: the reading layout (while a run reads and adds up: each
// race a block of eight columns, the first of which holds the previous
// race's time), from which finalColumns() keeps what the standings show.
// A run that ends early leaves the grid of the step it was in.

#include "run/RaceFiles.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"
#include "run/SeriesTable.h"
#include "run/TableColumns.h"

#include <optional>
#include <string>
#include <vector>

namespace tabulon {

struct SpeedRaceRow {
    const SeriesPlayer* player = nullptr;  // null: the spare row

    // The totals; `totalsDone` once the row has been added up.
    bool totalsDone = false;
    std::optional<double> average;  // nothing: the row's totals stay empty
    long long errorTotal = 0;
    std::optional<double> averageErrorPct;  // Big races
    int racesWithPct = 0;                   // Survival: the races driven
    // The shortest forms of the averages, as the cells write them.
    std::string averageForm;
    std::string errorPctForm;

    int place = 0;         // 0 until a sort numbers the rows
    std::string credited;  // Survival: the credited speed from the profile

    const std::string& nick() const;
};

// What a column of the grid shows.
struct SpeedColumn {
    enum Kind {
        Blank,
        Place,        // headed by nothing
        HeadedPlace,  // Big races' place, headed
        RecordList,
        PreviousTime,  // headed as the record column: the time of race - 1
        Position,
        Nick,
        Id,
        Rank,
        NickCopy,  // the player's own headers again in races 2 and on, empty
        IdCopy,
        RankCopy,
        Speed,
        Errors,
        ErrorPct,
        LastTime,       // the time of the last race started
        PaddedAverage,  // Big races: "0" in front of averages under 100
        PlainAverage,   // Survival
        ErrorTotal,
        AverageErrorPct,
        RacesDriven,
        Credited,
    };
    Kind kind = Blank;
    int race = 0;
};

// The two modes' differences.
struct SpeedRaceMode {
    const char* caption;
    const char* firstLog;
    const char* countField;
    bool readsErrorPct;  // Big races average the percentages, Survival counts them
    std::vector<SpeedColumn> totals;
};

// One run of either mode, up to the rows without a speed dropped.
class SpeedRaceSeries {
public:
    SpeedRaceSeries(const RunInput& input, RunHost& host, RunState& state, const SpeedRaceMode& mode);

    // Opens the run, reads the series and adds up every row; then drops the
    // rows without a speed. A run that ends on the way leaves the grid of
    // the step it was in in state.results.
    void readAndSum();

    const RaceFiles& files() const { return files_; }
    int count() const { return count_; }
    std::vector<SpeedRaceRow>& rows() { return rows_; }

    // The columns the standings keep: the place, then the columns of the
    // grid left after the totals without the reading layout's leading
    // columns, the positions, the times and the copies of the player's own
    // headers. `last`, when given, takes the place of the last column
    // before the copies go.
    std::vector<SpeedColumn> finalColumns(std::optional<SpeedColumn> last) const;

    // Orders the rows by the text of the column of `kind` in `list`, as
    // the row sort does, when the list has it after its first column and
    // there are rows: numbered from 1, their empty cells blank from then on.
    void sortByText(const std::vector<SpeedColumn>& list, SpeedColumn::Kind kind, bool descending);

    // The table of a list of columns.
    TableColumns<SpeedRaceRow> table(const std::vector<SpeedColumn>& list) const;

    // The end of both runs: the grid sized, the results shown.
    void finish();

private:
    std::vector<SpeedColumn> readingColumns() const;
    // The columns while reading (cut to what the reading shows) or once the
    // totals have headers.
    std::vector<SpeedColumn> workingColumns(bool withTotals) const;
    void makeRows();
    void sumRow(SpeedRaceRow& row) const;
    void dropRowsWithoutSpeed();

    const RunInput& input_;
    RunHost& host_;
    RunState& state_;
    const SpeedRaceMode& mode_;
    const RaceFiles files_;
    int count_ = 0;
    SeriesTable table_;
    std::vector<SpeedRaceRow> rows_;
    bool summed_ = false;  // the totals have their headers: there was a row to add up
    bool sorted_ = false;  // the rows have been through a row sort
};

// Where a kind of column stands in a list; -1 when it is not there.
int columnOf(const std::vector<SpeedColumn>& list, SpeedColumn::Kind kind);

}  // namespace tabulon
