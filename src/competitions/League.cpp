#include "competitions/League.h"

#include "competitions/PointsRaces.h"
#include "run/PlayerSelection.h"

namespace tabulon {

namespace {

// The lookups restore a caption of their own, not the one the run began
// with. The totals' log lines name the parts the other way round: the first
// part of a League series is the no-error one, and the lines follow the
// parts in order.
const PointsRaceMode kMode{
    .caption = "Tabulon [Лига Маньяков]",
    .logMode = "Выбран режим Лига Маньяков",
    .lookupCaption = "Tabulon [Режим Лига-Маньяков]",
    .lookupCaptions = {"Tabulon [Режим Лига-Маньяков] (определение пробега в обычном)[",
                       "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега и пробега в безошибочном)[",
                       "Tabulon [Режим Лига-Маньяков] (определение пробега в безошибочном)[",
                       "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега)["},
    .section = OutputSection::League,
    .host = kLeagueHost,
    .normalFirst = false,
    .recordList = PlacementPolicy::RecordList::Bars,
    .totalHeaders = {columns::kNoErrorRaces, columns::kNoErrorPoints, columns::kNoErrorAverage,
                     columns::kNormalRacesLeague, columns::kNormalPoints, columns::kNormalAverage, columns::kBestSpeed,
                     columns::kGrandTotal},
    .totals = PointsRaceMode::Totals::League,
    // No rank column is kept in this mode.
    .rankKeptBelow = 1,
    .placeOption = false,
    .orderByNumbers = false,
    .clampGauge = false,
    .readsByStretches = false,
    .secondPassRowless = false,
};

}  // namespace

void runLeague(const RunInput& input, RunHost& host, RunState& state)
{
    runPointsRaces(input, host, state, kMode);
}

}  // namespace tabulon
