/*
 * Keeps one table that ties a competition's command-line name and tab to its count fields and its
 * run and save functions. Both lookups scan this table and return pointers into it, through which
 * a caller can start the run or the save. The race total is summed from the same count fields.
 */
#include "competitions/Competition.h"

#include "common/Convert.h"
#include "competitions/BigRaces.h"
#include "competitions/Blitz.h"
#include "competitions/English.h"
#include "competitions/Formula2.h"
#include "competitions/League.h"
#include "competitions/Pentathlon.h"
#include "export/Exports.h"

#include <algorithm>

namespace tabulon {

const std::vector<Competition>& competitions()
{
    // Built on the first call and const from then on, so pointers into it stay valid between
    // calls.
    static const std::vector<Competition> all = {
        {"big-races", kTabBigRaces, {{"races", "марафонов", "7"}}, &RunBigRaces, &SaveFramed<&WriteBigRacesWorkbook>},
        {"formula2", kTabFormula2, {{"normal", "обычных", "6"}, {"no-error", "безошибочных", "12"}}, &RunFormula2, &SaveFramed<&WriteFormula2Workbook>},
        {"league", kTabLeague, {{"no-error", "безошибочных", "12"}, {"normal", "обычных", "6"}}, &RunLeague, &SaveFramed<&WriteLeagueWorkbook>},
        {"survival", kTabSurvival, {{"races", "безошибочных", "15"}}, &RunSurvival, &SaveFramed<&WriteSurvivalWorkbook>},
        {"english",
         kTabEnglish,
         {{"short", "Short Texts ", "7"}, {"normal", "обычных", "5"}, {"mini", "мини-марафонов", "5"}},
         &RunEnglish,
         &SaveFramed<&WriteEnglishWorkbook>},
        {"blitz", kTabBlitz, {{"races", "заездов", "5"}, {"race-number", "номер гонки", "11", false}}, &RunBlitz, &SaveBlitz},
        {"pentathlon", kTabPentathlon, {{"races", "заездов", "6"}}, &RunPentathlon, &SavePentathlon},
    };
    return all;
}

int seriesLength(const Competition& competition, const RunInput& input)
{
    // A count above the range is refused by the run before a file is read.
    int races = 0;
    // The cap holds per field, not for the sum; zero and negative counts add nothing. Blitz with 5
    // races and race number 11 gives 5, as countsRaces is false for the latter.
    for (const auto& count : competition.counts)
        if (const auto n = parseWholeNumber(input.count(count.key)); count.countsRaces && n && *n > 0)
            races += std::min(*n, kMaxRaceCount);
    return races;
}

const Competition* findCompetition(std::string_view name)
{
    // The match is exact, including case.
    for (const auto& c : competitions())
        if (name == c.name)
            return &c;
    return nullptr;
}

const Competition* competitionOfTab(int tab)
{
    // Compares the stored tab, not the row's position, so the table's order is free.
    for (const auto& c : competitions())
        if (c.tab == tab)
            return &c;
    return nullptr;
}

}  // namespace tabulon
