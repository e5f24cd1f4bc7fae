#pragma once
// Formula-2: normal races, then no-error races, scored by speed rank among the admitted players, with points, averages and mileage.

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

void RunFormula2(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
