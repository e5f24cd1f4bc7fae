#pragma once
// Blitz: one event of N races ranked by each player's best speed in the races
// that earned a points cell.

#include "run/ColumnNames.h"
#include "run/RunHost.h"
#include "run/RunInput.h"
#include "run/RunState.h"

#include <string>

namespace tabulon::reference {

// The final columns its layout reads by position.
inline constexpr FinalColumns kBlitzColumns{.place = 0, .record = 1, .rank = 2, .nick = 4, .speed = 5};

// The feminine ordinal word of an event number 10 … 50 ("двадцать второй"
// for 22); numbers outside are brought to the nearest end.
std::string raceOrdinalWord(int raceNumber);

// The speed limit Blitz uses when none was set: it has no settings of its own.
inline constexpr const char* kBlitzDefaultSpeedLimit = "350";

void runBlitz(const RunInput& input, RunHost& host, RunState& state);

}  // namespace tabulon::reference
