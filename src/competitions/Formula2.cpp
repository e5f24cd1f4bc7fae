#include "competitions/Formula2.h"

namespace tabulon {

void RunFormula2(const RunInput&, RunHost&, RunState&)
{
    throw RunError("not available yet");
}

}  // namespace tabulon
