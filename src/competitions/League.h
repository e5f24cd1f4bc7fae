#pragma once
// Maniacs League: no-error races, then normal races, scored by speed rank among the admitted players.

#include "competitions/RunHost.h"
#include "competitions/RunInput.h"
#include "competitions/RunState.h"

namespace tabulon {

void RunLeague(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
