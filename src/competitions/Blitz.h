#pragma once
// Blitz: one event of N races ranked by each player's best speed in the races that earned a points cell.

#include "competitions/RunHost.h"
#include "competitions/RunInput.h"
#include "competitions/RunState.h"

namespace tabulon {

void RunBlitz(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
