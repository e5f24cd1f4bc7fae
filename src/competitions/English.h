#pragma once
// English Xpress: short texts, normal races and mini-marathons in two stages, scored by the place on the page.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

// The final columns its layout reads by position.
inline constexpr FinalColumns kEnglishColumns{.place = 0, .record = 1, .rank = 2, .nick = 4};

void runEnglish(const RunInput& input, RunHost& host, RunState& state);

// Stage two's standings (mini-marathons), beside stage one's in results.
inline Grid& stageTwoStandings(RunState& state)
{
    state.second = RunState::SecondGrid::StageTwo;
    return state.stageTwo;
}
inline const Grid& stageTwoStandings(const RunState& state)
{
    return state.stageTwo;
}

}  // namespace tabulon
