/*
 * Holds the fixed table that ties each competition to its tab, count fields, run, export, forum
 * code and chart. competitions() builds the table once, and the lookups below search it by
 * command-line name or by tab number, handing out pointers into it. Code that has such an entry
 * calls through its function pointers, so a new competition is added by a new entry here.
 * seriesLength and removeStaleOpenFiles work from the same entries and need no
 * competition-specific branches.
 */
#include "registry/Competition.h"

#include "common/Convert.h"
#include "competitions/BigRaces.h"
#include "competitions/Blitz.h"
#include "competitions/English.h"
#include "competitions/Formula2.h"
#include "competitions/League.h"
#include "competitions/Pentathlon.h"
#include "competitions/Survival.h"
#include "export/Exports.h"

#include <algorithm>

namespace tabulon {

namespace {

// The count fields as the settings file keeps them: section, key, default
// and the range of the up-down field.
constexpr CountField kBigRacesCount{"BG", "zaezdov", 7, 0, 100};
constexpr CountField kSurvivalCount{"GnW", "zaezdov", 15, 0, 20};
constexpr CountField kBlitzCount{"Blitz", "zaezdov", 5, 0, 20};
// No count of races: its entry below sets countsRaces to false, so the default 11 never adds to
// seriesLength.
constexpr CountField kBlitzNumber{"Blitz", "nomer", 11, 10, 50};
constexpr CountField kPentathlonCount{"Pent", "zaezdov", 6, 0, 20};
// The parts of a points competition's series; read when its tab is chosen.
// The League keeps its no-error races, which come first, under "obych".
constexpr CountField kFormula2NormalCount{"F2", "obych", 6, 0, 100};
// The section is part of a setting's identity: "obych" and "bezosh" recur under "Liga" and
// "English" with other meanings and defaults.
constexpr CountField kFormula2NoErrorCount{"F2", "bezosh", 12, 0, 100};
constexpr CountField kLeagueNoErrorCount{"Liga", "obych", 6, 0, 100};
constexpr CountField kLeagueNormalCount{"Liga", "bezosh", 12, 0, 100};
// The keys do not name the stages here: the short texts are kept under "obych", the normal ones
// under "bezosh" and the mini-marathons under "marathon". Changing a key would leave the counts
// already saved under it unread.
constexpr CountField kEnglishShortCount{"English", "obych", 7, 0, 100};
constexpr CountField kEnglishNormalCount{"English", "bezosh", 5, 0, 100};
constexpr CountField kEnglishMiniCount{"English", "marathon", 5, 0, 100};

}  // namespace

const std::vector<Competition>& competitions()
{
    using O = OutputSection;
    // Built on the first call and constant from then on, so references and pointers to entries
    // hold until the program ends. Members an entry leaves out keep the defaults of the struct:
    // Pentathlon has a null forumCode, which has to be tested before a call. The initialisers must
    // follow the order in which the struct declares its members.
    static const std::vector<Competition> all = {
        {.name = "big-races",
         .caption = "Большие гонки",
         .tab = kTabBigRaces,
         .counts = {{"races", "марафонов", kBigRacesCount}},
         .run = &runBigRaces,
         .save = &saveFramed<&writeBigRacesWorkbook>,
         .buildWorkbook = &buildFramed<&writeBigRacesWorkbook>,
         .forumCode = &bigRacesForumCode,
         .chart = &speedChartOfRun},
        {.name = "formula2",
         .caption = "Формула-2",
         .tab = kTabFormula2,
         .counts = {{"normal", "обычных", kFormula2NormalCount}, {"no-error", "безошибочных", kFormula2NoErrorCount}},
         .outputSection = O::Formula2,
         .showsSettingsButton = true,
         .run = &runFormula2,
         .save = &saveFramed<&writeFormula2Workbook>,
         .buildWorkbook = &buildFramed<&writeFormula2Workbook>,
         .forumCode = &formula2ForumCode,
         .chart = &pointsChartOfRun},
        {.name = "league",
         .caption = "Лига Маньяков",
         .tab = kTabLeague,
         .counts = {{"no-error", "безошибочных", kLeagueNoErrorCount}, {"normal", "обычных", kLeagueNormalCount}},
         .outputSection = O::League,
         .showsSettingsButton = true,
         .run = &runLeague,
         .save = &saveFramed<&writeLeagueWorkbook>,
         .buildWorkbook = &buildFramed<&writeLeagueWorkbook>,
         .forumCode = &leagueForumCode,
         .chart = &pointsChartOfRun},
        {.name = "survival",
         .caption = "Гонки на выживание",
         .tab = kTabSurvival,
         .counts = {{"races", "безошибочных", kSurvivalCount}},
         .run = &runSurvival,
         .save = &saveFramed<&writeSurvivalWorkbook>,
         .buildWorkbook = &buildFramed<&writeSurvivalWorkbook>,
         .forumCode = &survivalForumCode,
         .chart = &speedChartOfRun},
        // The English Xpress output settings come from the settings file alone.
        {.name = "english",
         .caption = "English Xpress",
         .tab = kTabEnglish,
         .counts = {{"short", "Short Texts ", kEnglishShortCount},
                    {"normal", "обычных", kEnglishNormalCount},
                    {"mini", "мини-марафонов", kEnglishMiniCount}},
         .outputSection = O::English,
         .run = &runEnglish,
         .save = &saveFramed<&writeEnglishWorkbook>,
         .buildWorkbook = &buildFramed<&writeEnglishWorkbook>,
         .forumCode = &englishForumCode,
         .chart = &pointsChartOfRun},
        {.name = "blitz",
         .caption = "Blitz / No Limits",
         .tab = kTabBlitz,
         .counts = {{"races", "заездов", kBlitzCount}, {"race-number", "номер гонки", kBlitzNumber, false}},
         .run = &runBlitz,
         .save = &saveBlitz,
         .buildWorkbook = &buildBlitz,
         .forumCode = &blitzForumCode,
         .chart = &bestSpeedChartOfRun,
         .usesStatsSite = true,
         .asksForumLink = true},
        {.name = "pentathlon",
         .caption = "Пентатлон",
         .tab = kTabPentathlon,
         .counts = {{"races", "заездов", kPentathlonCount}},
         .run = &runPentathlon,
         .save = &savePentathlon,
         .buildWorkbook = &buildPentathlon,
         .exportKind = ExportKind::Table,
         .chart = &pentathlonChartOfRun},
    };
    return all;
}

// Adds up only the fields that count races. With the default counts the League gives 6 + 12 = 18,
// while Blitz gives 5, its race number 11 being left out.
int seriesLength(const Competition& competition, const RunInput& input)
{
    // A count above the range is refused by the run before a file is read.
    int races = 0;
    // Text that is no number, zero and negative counts add nothing. The cap applies to each field
    // by itself, so the sum of several fields may exceed kMaxRaceCount.
    for (const auto& count : competition.counts)
        if (const auto n = parseWholeNumber(input.count(count.key)); count.countsRaces && n && *n > 0)
            races += std::min(*n, kMaxRaceCount);
    return races;
}

// Compares the text exactly, case included; null when no entry has the name. The result points
// into the static table and must not be deleted.
const Competition* findCompetition(std::string_view name)
{
    for (const auto& c : competitions())
        if (name == c.name)
            return &c;
    return nullptr;
}

// Goes by the tab member rather than the position in the table, so reordering the entries would
// not break it. Null for a number no entry has.
const Competition* competitionOfTab(int tab)
{
    for (const auto& c : competitions())
        if (c.tab == tab)
            return &c;
    return nullptr;
}

int removeStaleOpenFiles(std::chrono::seconds maxAge)
{
    // The views point at the string literals of the table, so they outlast the call. The call with
    // two arguments selects the overload that takes the stems, not this function again.
    std::vector<std::string_view> stems;
    for (const Competition& competition : competitions())
        stems.emplace_back(competition.name);
    return removeStaleOpenFiles(stems, maxAge);
}

}  // namespace tabulon
