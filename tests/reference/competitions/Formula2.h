#pragma once
// Formula-2: normal races, then no-error races, scored by speed rank among the admitted players, with points, averages
// and mileage.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon::reference {

// The final columns its layout reads by position.
inline constexpr FinalColumns kFormula2Columns{.place = 0, .rank = 3, .nick = 5};

void runFormula2(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon::reference
