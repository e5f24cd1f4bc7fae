#pragma once
// Big races (standings by average speed over a series of marathons, with a
// second table by accuracy) and Survival (standings by races driven, with
// the players below 70 % of their best error-free speed removed).

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon::reference {

// The final columns their layouts read by position: both end on the same
// player block.
inline constexpr FinalColumns kBigRacesColumns{.place = 0, .record = 1, .rank = 4, .nick = 2};
inline constexpr FinalColumns kSurvivalColumns = kBigRacesColumns;

void runBigRaces(const RunInput& input, RunHost& host, RunState& state);
void runSurvival(const RunInput& input, RunHost& host, RunState& state);

// Big races: the standings by accuracy, beside the ones by speed in results.
inline Grid& accuracyStandings(RunState& state)
{
    state.second = RunState::SecondGrid::Accuracy;
    return state.accuracy;
}
inline const Grid& accuracyStandings(const RunState& state)
{
    return state.accuracy;
}

}  // namespace tabulon::reference
