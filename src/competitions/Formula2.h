#pragma once
// Formula-2: normal races, then no-error races, scored by speed rank among the admitted players, with points, averages and mileage.

#include "competitions/RunHost.h"
#include "competitions/RunInput.h"
#include "competitions/RunState.h"

namespace tabulon {

void RunFormula2(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
