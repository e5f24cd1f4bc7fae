#pragma once
// English Xpress: short texts, normal races and mini-marathons in two stages, scored by the place on the page.

#include "competitions/RunHost.h"
#include "competitions/RunInput.h"
#include "competitions/RunState.h"

namespace tabulon {

void RunEnglish(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
