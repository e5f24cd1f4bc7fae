#pragma once
// Survival: standings by races driven over a series of error-free races,
// with the players below 70 % of their best error-free speed removed.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

// The final columns its layout reads by position.
inline constexpr FinalColumns kSurvivalColumns{.place = 0, .record = 1, .rank = 4, .nick = 2};

void runSurvival(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
