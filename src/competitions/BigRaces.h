#pragma once
// Big races: standings by average speed over a series of marathons, with a
// second table by accuracy.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

// The final columns its layout reads by position.
inline constexpr FinalColumns kBigRacesColumns{.place = 0, .record = 1, .rank = 4, .nick = 2};

void runBigRaces(const RunInput& input, RunHost& host, RunState& state);

// The standings by accuracy, beside the ones by speed in results.
inline Grid& accuracyStandings(RunState& state)
{
    state.second = RunState::SecondGrid::Accuracy;
    return state.accuracy;
}
inline const Grid& accuracyStandings(const RunState& state)
{
    return state.accuracy;
}

}  // namespace tabulon
