#include "competitions/BigRaces.h"

#include "competitions/SpeedRaces.h"
#include "run/ColumnNames.h"

#include <algorithm>
#include <string_view>

namespace tabulon {

namespace {

constexpr const char* kLogDeletingFirst = "Удаляем лишние столбцы вначале";
constexpr const char* kLogDeletedFirst = "Закончили удалять столбцы вначале";
constexpr const char* kLogAveraged = "Закончили подсчитывать средние";
constexpr const char* kLogTimePosition = "Удаляем дубляжи столбцов Время и Позиция";
constexpr const char* kLogTimePositionDone = "Закончили удалять дубляжи столбцов Время и Позиция";
constexpr const char* kLogNickIdRank = "Удаляем дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogNickIdRankDone = "Закончили удалять дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogErrors = "Удаляем дубляжи столбцов Ошибок и ош";
constexpr const char* kLogErrorsDone = "Закончили удалять дубляжи столбцов Ошибок и ош";

// A player needs this many races driven to stay in the standings.
constexpr int kRacesNeeded = 5;

const SpeedRaceMode kMode{
    "Tabulon [Режим Большие Гонки]",
    "Выбран режим БГ",
    "марафонов",
    true,
    {{SpeedColumn::PaddedAverage}, {SpeedColumn::ErrorTotal}, {SpeedColumn::AverageErrorPct}, {SpeedColumn::Blank}},
};

// The races of the speed columns of a list.
std::vector<int> speedRaces(const std::vector<SpeedColumn>& list)
{
    std::vector<int> races;
    for (const SpeedColumn& column : list)
        if (column.kind == SpeedColumn::Speed)
            races.push_back(column.race);
    return races;
}

// Races driven: the speed cells of the standings that are not blank.
int racesDriven(const SpeedRaceRow& row, const std::vector<int>& races)
{
    if (!row.player)
        return 0;
    int driven = 0;
    for (const int race : races) {
        const RaceEntry* entry = row.player->entry(race);
        if (entry && !entry->speed.empty() && std::string_view(entry->speed) != " ")
            ++driven;
    }
    return driven;
}

}  // namespace

void runBigRaces(const RunInput& input, RunHost& host, RunState& state)
{
    SpeedRaceSeries series(input, host, state, kMode);
    series.readAndSum();
    host.log(kLogDeletingFirst);
    host.log(kLogDeletedFirst);
    host.log(kLogAveraged);
    host.log(kLogTimePosition);
    host.log(kLogTimePositionDone);
    host.log(kLogNickIdRank);
    host.log(kLogNickIdRankDone);
    host.log(kLogErrors);
    host.log(kLogErrorsDone);

    // Fastest average first; the place column gets its header and the
    // empty column after the totals goes.
    std::vector<SpeedColumn> standings = series.finalColumns(std::nullopt);
    series.sortByText(standings, SpeedColumn::PaddedAverage, true);
    standings.front() = {SpeedColumn::HeadedPlace};
    if (standings.size() > 1)
        standings.pop_back();

    // At least five races driven; the rest numbered anew.
    std::vector<SpeedRaceRow>& rows = series.rows();
    const std::vector<int> races = speedRaces(standings);
    std::erase_if(rows, [&](const SpeedRaceRow& row) { return racesDriven(row, races) < kRacesNeeded; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].place = static_cast<int>(i) + 1;
    state.results = series.table(standings).grid(rows);

    // The same players by accuracy: the speeds go, lowest average error
    // percentage first.
    std::vector<SpeedColumn> accuracy = standings;
    std::erase_if(accuracy, [](const SpeedColumn& column) {
        return column.kind == SpeedColumn::Speed || column.kind == SpeedColumn::PaddedAverage;
    });
    series.sortByText(accuracy, SpeedColumn::AverageErrorPct, false);
    accuracyStandings(state) = series.table(accuracy).grid(rows);

    series.finish();
}

}  // namespace tabulon
