#pragma once
// Maniacs League: no-error races, then normal races, scored by speed rank among the admitted players.

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

void RunLeague(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
