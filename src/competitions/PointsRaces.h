#pragma once
// What Formula-2 and the League share: two parts of races, each race ranked
// by speed among the admitted players, points per place, the totals of both
// parts, the mileage from the profiles.
//
// A run reads the series twice: the first pass finds who drove, for the
// selection; the second places every record into a SeriesTable and ranks
// each race as soon as its page is in. One PointsRaceRow per player then
// carries its points and totals as numbers; the grid is a list of
// PointsColumn, written once at the end (and, where a run ends early, from
// the rows as they stand). The two competitions differ only in the
// PointsRaceMode they run with.

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"
#include "run/SeriesTable.h"
#include "settings/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

struct PointsRaceRow {
    const SeriesPlayer* player = nullptr;
    std::vector<std::int8_t> points;  // by race; -1 where the race gave no points cell

    // The totals, phase by phase: a phase's cells show once the row has
    // been through it.
    int phasesDone = 0;
    int racesScored[2] = {0, 0};  // per part
    long long pointSum[2] = {0, 0};
    std::optional<long long> average[2];
    std::optional<long long> overall;  // Formula-2: the average of all races; League: the best speed
    long long grandTotal = 0;

    int place = 0;           // 0 until the rows are ordered
    std::string mileage[3];  // normal, no-error, total, as the profile gave them

    const std::string& nick() const;
};

// What a column of the grid shows.
struct PointsColumn {
    enum Kind {
        Blank,
        Place,         // the places the order writes, headed by nothing
        PlaceHeading,  // empty, headed as Formula-2's place column
        RecordList,
        Rank,
        Id,
        Nick,
        RecordCopy,  // the player's own headers again in races 2 and on, empty
        RankCopy,
        IdCopy,
        NickCopy,
        Position,
        Speed,
        Errors,
        ErrorPct,
        Time,
        Points,
        Total,  // one of the eight series totals, `index` 0 … 7
        NormalMileage,
        NoErrorMileage,
        TotalMileage,
    };
    Kind kind = Blank;
    int index = 0;  // the race, or the total
};

struct PointsRaceMode {
    const char* caption;
    const char* logMode;
    // The caption each lookup phase ends with, and the openings of the
    // captions while the lookups run: normal, no-error and total, no-error,
    // total.
    const char* lookupCaption;
    const char* lookupCaptions[4];
    OutputSection section;
    const char* host;  // the organiser, unticked in the selection
    bool normalFirst;  // Formula-2; the League's first part is the no-error one
    PlacementPolicy::RecordList recordList;
    const char* totalHeaders[8];
    enum class Totals {
        Formula2,  // part points unpadded, an average over all races
        League,    // part points padded, the best speed
    } totals;
    int rankKeptBelow;       // rank columns from here on go
    bool placeOption;        // Formula-2: option 4 heads a place column
    bool orderByNumbers;     // Formula-2: total, then average, as numbers; the League: the total's text
    bool clampGauge;         // Formula-2 never shows a gauge below 0
    bool readsByStretches;   // Formula-2's second pass reads a page by stretches
    bool secondPassRowless;  // Formula-2's second grid has no header row until its first player
};

void runPointsRaces(const RunInput& input, RunHost& host, RunState& state, const PointsRaceMode& mode);

}  // namespace tabulon
