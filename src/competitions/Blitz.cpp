#include "competitions/Blitz.h"

namespace tabulon {

void RunBlitz(const RunInput&, RunHost&, RunState&)
{
    throw RunError("not available yet");
}

}  // namespace tabulon
