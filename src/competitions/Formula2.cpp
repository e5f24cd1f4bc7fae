/*
 * Runs the Formula-2 competition by handing the shared points-race routine one constant set of
 * options: the texts, the order of the parts and the behaviour switches are all chosen there,
 * while input, host and state are passed straight on.
 */
#include "competitions/Formula2.h"

#include "competitions/PointsRaces.h"
#include "run/PlayerSelection.h"

namespace tabulon {

namespace {

// The total headers keep the order that normalFirst sets: races, points and average of the normal
// part, then the same three of the no-error part, then the speed and the grand total. Change the
// two together.
const PointsRaceMode kMode{
    .caption = "Tabulon [Формула-2]",
    .logMode = "Выбран режим Формула-2",
    .lookupCaption = "Tabulon [Режим Формула-2]",
    .lookupCaptions = {"Tabulon [Режим Формула-2] (определение пробега в обычном)[",
                       "Tabulon [Режим Формула-2] (определение суммарного пробега и пробега в безошибочном)[",
                       "Tabulon [Режим Формула-2] (определение пробега в безошибочном)[",
                       "Tabulon [Режим Формула-2] (определение суммарного пробега)["},
    .section = OutputSection::Formula2,
    .host = kFormula2Host,
    .normalFirst = true,
    .recordList = PlacementPolicy::RecordList::Commas,
    .totalHeaders = {columns::kNormalRaces, columns::kNormalPoints, columns::kNormalAverage, columns::kNoErrorRaces,
                     columns::kNoErrorPoints, columns::kNoErrorAverage, columns::kAverageSpeed, columns::kGrandTotal},
    .totals = PointsRaceMode::Totals::Formula2,
    // Race 1's rank column stays, at 2 before the place column comes.
    .rankKeptBelow = 5,
    .placeOption = true,
    .orderByNumbers = true,
    .clampGauge = true,
    .readsByStretches = true,
    .secondPassRowless = true,
};

}  // namespace

void runFormula2(const RunInput& input, RunHost& host, RunState& state)
{
    runPointsRaces(input, host, state, kMode);
}

}  // namespace tabulon
