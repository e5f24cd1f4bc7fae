#include "competitions/English.h"

namespace tabulon {

void RunEnglish(const RunInput&, RunHost&, RunState&)
{
    throw RunError("not available yet");
}

}  // namespace tabulon
