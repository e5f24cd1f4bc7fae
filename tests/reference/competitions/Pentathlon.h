#pragma once
// Pentathlon: every result of N races, one row per player and race, in race
// and page order, with no standings.

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon::reference {

void runPentathlon(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon::reference
