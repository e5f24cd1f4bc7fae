#include "competitions/Competition.h"

#include "competitions/BigRaces.h"
#include "competitions/Blitz.h"
#include "competitions/English.h"
#include "competitions/Formula2.h"
#include "competitions/League.h"
#include "competitions/Pentathlon.h"
#include "export/PentathlonTable.h"

namespace tabulon {

namespace {

ExportResult savePentathlon(const RunState& state, const RunInput&, const std::filesystem::path& target)
{
    ExportResult result;
    FileError error;
    if (!SavePentathlonTable(state.grid1, target, &error)) {
        result.ok = false;
        result.error = error.message;
    }
    return result;
}

}  // namespace

const std::vector<Competition>& competitions()
{
    static const std::vector<Competition> all = {
        {"big-races", kTabBigRaces, {{"races", "марафонов", "7"}}, &RunBigRaces, nullptr},
        {"formula2", kTabFormula2, {{"normal", "обычных", "6"}, {"no-error", "безошибочных", "12"}}, &RunFormula2,
         nullptr},
        {"league", kTabLeague, {{"no-error", "безошибочных", "12"}, {"normal", "обычных", "6"}}, &RunLeague, nullptr},
        {"survival", kTabSurvival, {{"races", "безошибочных", "15"}}, &RunSurvival, nullptr},
        {"english",
         kTabEnglish,
         {{"short", "Short Texts ", "7"}, {"normal", "обычных", "5"}, {"mini", "мини-марафонов", "5"}},
         &RunEnglish,
         nullptr},
        {"blitz", kTabBlitz, {{"races", "заездов", "5"}, {"race-number", "номер гонки", "11"}}, &RunBlitz, nullptr},
        {"pentathlon", kTabPentathlon, {{"races", "заездов", "6"}}, &RunPentathlon, &savePentathlon},
    };
    return all;
}

const Competition* findCompetition(std::string_view name)
{
    for (const auto& c : competitions())
        if (name == c.name)
            return &c;
    return nullptr;
}

const Competition* competitionOfTab(int tab)
{
    for (const auto& c : competitions())
        if (c.tab == tab)
            return &c;
    return nullptr;
}

}  // namespace tabulon
