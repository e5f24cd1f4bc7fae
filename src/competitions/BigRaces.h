#pragma once
// Big races (standings by average speed over a series of marathons, with a
// second table by accuracy) and Survival (standings by races driven, with
// the players below 70 % of their best error-free speed removed).

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

void RunBigRaces(const RunInput& input, RunHost& host, RunState& state);
void RunSurvival(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
