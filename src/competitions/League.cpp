#include "competitions/League.h"

namespace tabulon {

void RunLeague(const RunInput&, RunHost&, RunState&)
{
    throw RunError("not available yet");
}

}  // namespace tabulon
