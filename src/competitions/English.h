#pragma once
// English Xpress: short texts, normal races and mini-marathons in two stages, scored by the place on the page.

#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

void RunEnglish(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon
