#pragma once
// Maniacs League: no-error races, then normal races, scored by speed rank among the admitted players.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon::reference {

// The final columns its layout reads by position.
inline constexpr FinalColumns kLeagueColumns{.place = 0, .record = 1, .nick = 3};

void runLeague(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon::reference
