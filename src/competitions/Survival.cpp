/*
 * Runs the Survival standings: the shared series reads and sums the races, then each remaining
 * player's best error-free speed is looked up and turned into a credited speed. Players whose
 * average falls below it, or whose best speed is 0, move to state.removed. The lookups have to
 * come before the removal, which reads both speeds as cell texts, and the grid is written after
 * the last sort because the sorts set the places.
 */
#include "competitions/Survival.h"

#include "common/Convert.h"
#include "competitions/SpeedRaces.h"
#include "run/ColumnNames.h"
#include "run/ProfileLookups.h"
#include "webstats/ProfileSource.h"

#include <optional>

namespace tabulon {

namespace {

constexpr const char* kCaption = "Tabulon [Режим Гонки на Выживание]";
constexpr const char* kCreditCaptionHead = "Tabulon [Режим Гонки на Выживание] (определение рекорда в безошибочном [";
constexpr const char* kCreditCaptionTail = "])";

constexpr const char* kLogDeletingFirst = "Удаляем лишние столбцы вначале";
constexpr const char* kLogDeletedFirst = "Закончили удалять столбцы вначале";
constexpr const char* kLogAveraged = "Закончили подсчитывать средние";
constexpr const char* kLogNickIdRank = "Удаляем дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogNickIdRankDone = "Закончили удалять дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogNoProfile = "Нет данных профиля: ";

// The order of the totals matters. finalColumns() replaces the closing Blank with Credited, which
// puts PlainAverage right before it, where removeSlowPlayers() reads it. The series keeps a
// reference to this object.
const SpeedRaceMode kMode{
    "Tabulon [Гонки на выживание]",
    "Выбран режим ГнВ",
    "безошибочных",
    false,
    {{SpeedColumn::RacesDriven}, {SpeedColumn::ErrorTotal}, {SpeedColumn::PlainAverage}, {SpeedColumn::Blank}},
};

// Credited speed: 70 % of the best error-free speed, "0" kept as it is.
std::string creditedSpeed(const ProfileResponse& response)
{
    // An empty result means that there is no figure, and removeSlowPlayers() then keeps the
    // player. "0" is a figure, and leads to removal.
    if (!response.ok)
        return std::string();
    const std::string best = extractBestSpeed(response.pageText);
    if (best == "0")
        return best;
    const auto whole = parseWholeNumber(best);
    if (!whole)
        return std::string();
    // A best speed of 350 gives 350 / 100 * 70 = 245.
    return shortestForm(static_cast<double>(*whole) / 100 * 70);
}

void fetchCreditedSpeeds(std::vector<SpeedRaceRow>& rows, RunHost& host)
{
    std::vector<ProfileRequest> requests;
    requests.reserve(rows.size());
    // One request per row, in row order, since the answers are matched to the rows by index below.
    // No row may be added, dropped or moved in between.
    for (const SpeedRaceRow& row : rows)
        requests.push_back({row.player ? row.player->id : std::string(), kGameNoError});
    ProfileLookups lookups(host);
    const auto responses = lookups.fetchPhase(requests, static_cast<int>(rows.size()), [&](std::size_t index) {
        return kCreditCaptionHead + rows[index].nick() + kCreditCaptionTail;
    });
    // Without responses each credited speed stays empty, so nobody is removed and each player is
    // logged as having no profile data.
    if (!responses)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].credited = creditedSpeed((*responses)[i]);
    lookups.reportFailures();
}

// Players below their credited speed, or whose best speed is 0, leave the
// standings for the removed list, from the last row up. Where a removal
// moved the next row into the place being looked at, the check for a best
// speed of 0 looks at that row; after the last row it looks at the row
// just removed.
void removeSlowPlayers(SpeedRaceSeries& series, const std::vector<SpeedColumn>& list, RunHost& host,
                       std::vector<std::string>& removed)
{
    removed.clear();
    const int credited = columnOf(list, SpeedColumn::Credited);
    // Also makes sure that credited - 1, the average's column, exists.
    if (credited < 1)
        return;
    // The writers read the row they are handed, so one table serves the whole loop even while rows
    // are erased.
    const TableColumns<SpeedRaceRow> table = series.table(list);
    const auto text = [&](int col, const SpeedRaceRow& row) { return table.cell(col, row); };
    const auto nick = [&](const SpeedRaceRow& row) {
        return kSurvivalColumns.nick < table.size() ? text(kSurvivalColumns.nick, row) : std::string();
    };
    std::vector<SpeedRaceRow>& rows = series.rows();
    // Going down keeps the rows still to be visited in place when one is erased.
    for (std::size_t i = rows.size(); i-- > 0;) {
        const std::string creditedText = text(credited, rows[i]);
        if (creditedText.empty()) {
            // No profile figure: the player stays, the log says so.
            host.log(kLogNoProfile + nick(rows[i]));
            continue;
        }
        const std::string averageText = text(credited - 1, rows[i]);
        const auto creditedSpeed = parseDecimalComma(creditedText);
        const auto average = parseDecimalComma(averageText);
        // A player with a credited speed but no average, or with a text that is no number, stays
        // without a log line.
        if (!creditedSpeed || !average)
            continue;
        std::optional<SpeedRaceRow> gone;
        // An average of 230 against a credited 245 removes the player; equal speeds do not.
        if (*average < *creditedSpeed) {
            removed.push_back(nick(rows[i]) + " ср.ск = " + averageText + "    з.ск = " + creditedText);
            // Moved out before the erase, because the check below may still need this row when it
            // was the last one.
            gone = std::move(rows[i]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // With rows A, B and C, removing B puts C at index 1 and the check looks at C; removing C
        // leaves nothing at index 2, so it looks at `gone`. C has had its own turn, but may have
        // been skipped there for want of an average.
        const bool inPlace = i < rows.size();
        const SpeedRaceRow& now = inPlace ? rows[i] : *gone;
        const auto nowCredited = parseDecimalComma(text(credited, now));
        if (nowCredited && *nowCredited == 0) {
            removed.push_back(nick(now) + " ср.ск = " + text(credited - 1, now) + " нет пробега ");
            if (inPlace)
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace

void runSurvival(const RunInput& input, RunHost& host, RunState& state)
{
    SpeedRaceSeries series(input, host, state, kMode);
    series.readAndSum();
    host.log(kLogDeletingFirst);
    host.log(kLogDeletedFirst);
    host.log(kLogAveraged);

    // Only the layout is fixed here; the cells are read when a table writes them, so the credited
    // speeds may arrive afterwards.
    std::vector<SpeedColumn> standings = series.finalColumns(SpeedColumn{SpeedColumn::Credited});
    fetchCreditedSpeeds(series.rows(), host);
    host.setCaption(kCaption);
    host.log(kLogNickIdRank);
    host.log(kLogNickIdRankDone);
    removeSlowPlayers(series, standings, host, state.removed);

    series.sortByText(standings, SpeedColumn::ErrorTotal, true);
    // Each sort numbers the rows anew, so the places shown are those of this one, by races driven.
    series.sortByText(standings, SpeedColumn::RacesDriven, true);
    state.results = series.table(standings).grid(series.rows());
    series.finish();
}

}  // namespace tabulon
