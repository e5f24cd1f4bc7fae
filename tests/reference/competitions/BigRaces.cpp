/*
 * Computes the standings of a race series in one of two modes, in a grid that is first filled wide
 * and then cut down. openAndRead gives each nick a row and each race its own block of columns, and
 * the totals are worked out from those fixed positions. Only then are surplus rows and columns
 * deleted, after which columns are found by header or by their final position. runBigRaces ends
 * with a second grid sorted by error percentage; runSurvival looks up profiles and moves slow
 * players to the removed list.
 */
#include "reference/competitions/BigRaces.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/ProfileLookups.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "webstats/ProfileSource.h"

#include <cmath>
#include <optional>
#include <unordered_map>

namespace tabulon::reference {

namespace {

// Texts of the two modes.
struct ModeTexts {
    const char* caption;
    const char* firstLog;
    const char* countField;
};
constexpr ModeTexts kBigRacesTexts{"Tabulon [Режим Большие Гонки]", "Выбран режим БГ", "марафонов"};
constexpr ModeTexts kSurvivalTexts{"Tabulon [Гонки на выживание]", "Выбран режим ГнВ", "безошибочных"};

// Shown once the profile lookups are over; the caption in kSurvivalTexts is the one set on
// opening.
constexpr const char* kSurvivalCaption = "Tabulon [Режим Гонки на Выживание]";
// The nick being looked up goes between this head and the tail.
constexpr const char* kCreditCaptionHead = "Tabulon [Режим Гонки на Выживание] (определение рекорда в безошибочном [";
constexpr const char* kCreditCaptionTail = "])";

constexpr const char* kLogAverages = "Подсчитываем средние";
constexpr const char* kLogDeletingFirst = "Удаляем лишние столбцы вначале";
constexpr const char* kLogDeletedFirst = "Закончили удалять столбцы вначале";
constexpr const char* kLogAveraged = "Закончили подсчитывать средние";
constexpr const char* kLogTimePosition = "Удаляем дубляжи столбцов Время и Позиция";
constexpr const char* kLogTimePositionDone = "Закончили удалять дубляжи столбцов Время и Позиция";
constexpr const char* kLogNickIdRank = "Удаляем дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogNickIdRankDone = "Закончили удалять дубляжи столбцов Ник ИД и Ранг";
constexpr const char* kLogErrors = "Удаляем дубляжи столбцов Ошибок и ош";
constexpr const char* kLogErrorsDone = "Закончили удалять дубляжи столбцов Ошибок и ош";
constexpr const char* kLogNoProfile = "Нет данных профиля: ";

// Headers.
constexpr const char* kRaceHeaders[] = {
    columns::kRecord, columns::kPosition, columns::kNick, columns::kId, columns::kRank, "ск", "ош", "%ош", "Время"};
constexpr const char* kHeadSpeed = "ск";
constexpr const char* kHeadAverage = "cр.ск";  // a Latin "c" first
constexpr const char* kHeadErrors = "ошибок";
constexpr const char* kHeadAveragePct = "ср % ош";
constexpr const char* kHeadRaces = "заездов";
constexpr const char* kHeadCredited = "зачетная ск";
constexpr const char* kHeadPlace = "Место";
constexpr const char* kNo = "нет";

// Reading layout: race n's fields at 8n + offset; the player's own columns.
constexpr int kRecordList = 8;
// Nick, ID and rank are kept once, in the block of race 1 (8 + 2, 8 + 3, 8 + 4). Later blocks have
// headers for them, but readSeries puts no values there.
constexpr int kNick = 10;
constexpr int kId = 11;
constexpr int kRank = 12;
// Races count from 1, so race 1 has its position in column 9 and race 2 in column 17. Columns 0 to
// 7 lie before the first block.
int positionCol(int n)
{
    return 8 * n + 1;
}
int speedCol(int n)
{
    return 8 * n + 5;
}
int errorsCol(int n)
{
    return 8 * n + 6;
}
int pctCol(int n)
{
    return 8 * n + 7;
}
// Blocks overlap by one column: the time of race 1 is in column 16, which is also where the record
// header of race 2 goes.
int timeCol(int n)
{
    return 8 * n + 8;
}

// Final Survival layout after the reshaping.
constexpr int kFinalNick = 2;
// Traced from reading column 11: six leading columns go (5), then the position column to its left
// (4), then column 0 (3). The nick goes from 10 to 2 in the same way.
constexpr int kFinalId = 3;

std::string raceFileName(const RaceFiles& files, int race)
{
    return std::to_string(race) + files.extension();
}

// The race loop: one row per nick, race fields at 8n + ….
void readSeries(const RaceFiles& files, int count, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    int next = 1;  // the next free row
    std::unordered_map<std::string, int> rowOfNick;

    RaceFiles::Handlers handlers;
    // Nine headers go into blocks of eight, so the last header of one race and the first of the
    // next fall on the same column and the one written later stands.
    handlers.writeHeaders = [&](int n) {
        for (int i = 0; i < 9; ++i)
            grid.setCell(8 * n + i, 0, kRaceHeaders[i]);
    };
    handlers.placeRecords = [&](int n, const std::string& pageText) {
        std::vector<PlayerRecord> records = parseRacePage(pageText, ParserVariant::Full, state.authors);
        for (PlayerRecord& rec : records) {
            // Makes sure row `next` exists before anything is written. When the nick already has a
            // row, that new row stays empty and is taken by the next new nick.
            grid.setRowCount(next + 1);
            const auto found = rowOfNick.find(rec.nick);
            const int row = found != rowOfNick.end() ? found->second : next;
            // Adds the race to the player's record list: records in races 1 and 3 read "1|3|".
            if (rec.record == kRecordYes)
                grid.setCell(kRecordList, row, grid.cell(kRecordList, row) + std::to_string(n) + "|");
            grid.setCell(positionCol(n), row, std::move(rec.position));
            // ID and rank are written again for each race, so the values of the last race read
            // remain.
            grid.setCell(kId, row, std::move(rec.id));
            grid.setCell(kRank, row, std::move(rec.rank));
            grid.setCell(speedCol(n), row, std::move(rec.speed));
            grid.setCell(errorsCol(n), row, std::move(rec.errors));
            grid.setCell(pctCol(n), row, std::move(rec.errorPct));
            grid.setCell(timeCol(n), row, std::move(rec.time));
            if (row == next) {
                // The map needs the nick before the next line moves it out of the record.
                rowOfNick.emplace(rec.nick, row);
                grid.setCell(kNick, row, std::move(rec.nick));
                ++next;
            } else {
                grid.setCell(kNick, row, std::move(rec.nick));
            }
        }
        // The fields have been moved out by now, but the vector still has its full size.
        return records.size();
    };
    files.read(count, kMissingEndingPlain, host, handlers);
}

// An average read back from its fixed form; nullopt when the division or
// the conversion fails, as the guarded block of a row allows.
std::optional<double> roundedAverage(double sum, int divisor, int decimals)
{
    // The divisor may be 0 here; the floating-point result is then infinite or not a number, and
    // the check below turns it into nullopt. Going through text does the rounding: 631 over 3
    // races gives "210,33" and so 210.33.
    const double value = sum / divisor;
    if (divisor == 0 || !std::isfinite(value))
        return std::nullopt;
    return parseDecimalComma(formatDecimalComma(value, decimals));
}

struct RowSums {
    int divisor;
    long long speed = 0;
    long long errors = 0;
    double pct = 0;
    int racesWithPct = 0;
};

// Step 2 of the totals: not guarded, a cell that is no number ends the run.
RowSums sumRow(const Grid& grid, int row, int count, const RaceFiles& files, bool readPct)
{
    // The divisor starts at the number of races and shrinks for races not driven. Speeds 300,
    // empty and 330 give a sum of 630 and a divisor of 2, so an average of 315.
    RowSums s{count};
    const std::string& nick = grid.cell(kNick, row);
    for (int r = 1; r <= count; ++r) {
        const std::string& speed = grid.cell(speedCol(r), row);
        if (!speed.empty()) {
            // A speed of "0" takes two off the divisor and ends the row: later races are neither
            // added nor taken off. The word in kNo does the same in the error and percentage
            // cells, but what was already added for that race stays in the sums.
            if (speed == "0") {
                s.divisor -= 2;
                break;
            }
            s.speed += wholeNumberOrFail(speed, [&] { return CellOrigin{raceFileName(files, r), nick, kHeadSpeed}; });
        } else {
            // Only the divisor changes; the error and percentage cells of this race are still
            // read.
            s.divisor -= 1;
        }
        const std::string& errors = grid.cell(errorsCol(r), row);
        if (!errors.empty()) {
            if (errors == kNo) {
                s.divisor -= 2;
                break;
            }
            s.errors += wholeNumberOrFail(errors, [&] { return CellOrigin{raceFileName(files, r), nick, "ош"}; });
        }
        const std::string& pct = grid.cell(pctCol(r), row);
        if (!pct.empty()) {
            // Without readPct the cell is only counted, so any text in it makes the race count as
            // driven, and its content cannot end the run.
            if (!readPct) {
                ++s.racesWithPct;
                continue;
            }
            if (pct == kNo) {
                s.divisor -= 2;
                break;
            }
            s.pct += decimalOrFail(pct, [&] { return CellOrigin{raceFileName(files, r), nick, "%ош"}; });
        }
    }
    return s;
}

// The average speed of a row, "0" when the sum is 0.
std::optional<double> rowAverageSpeed(const RowSums& s)
{
    // Must come before the division: a row without any speed can have a divisor of 0, and it
    // should get 0 rather than nullopt.
    if (s.speed == 0)
        return 0.0;
    return roundedAverage(static_cast<double>(s.speed), s.divisor, 2);
}

void writeBigRacesTotals(Grid& grid, int count, const RaceFiles& files)
{
    const int avgCol = 8 * count + 9, errCol = 8 * count + 10, pctAvgCol = 8 * count + 11;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const RowSums s = sumRow(grid, row, count, files, true);
        // Two columns past the last total, so one column to the right of the totals stays free.
        // Width and headers are set inside the loop, so a grid without player rows gets neither.
        grid.setColCount(8 * count + 13);
        grid.setCell(avgCol, 0, kHeadAverage);
        grid.setCell(errCol, 0, kHeadErrors);
        grid.setCell(pctAvgCol, 0, kHeadAveragePct);

        const auto average = rowAverageSpeed(s);
        // A row whose average fails keeps its total cells as they are. If only the percentage
        // fails further down, average and errors have already been written.
        if (!average)
            continue;
        // The leading zero keeps text order in line with the numbers: 95,5 becomes "095,5", which
        // stands below "210,33".
        grid.setCell(avgCol, row, (*average < 100 ? "0" : "") + shortestForm(*average));
        grid.setCell(errCol, row, std::to_string(s.errors));
        const auto pct = roundedAverage(s.pct, s.divisor, 3);
        if (!pct)
            continue;
        // Whole percentages get two decimals so that they sort among the others.
        std::string text = shortestForm(*pct);
        // 3 becomes "3,00". After that the text equals none of the later numbers, so the ending is
        // added once at most; whole values above 10 stay bare.
        for (int whole = 0; whole <= 10; ++whole)
            if (text == std::to_string(whole))
                text += ",00";
        grid.setCell(pctAvgCol, row, text);
    }
}

void writeSurvivalTotals(Grid& grid, int count, const RaceFiles& files)
{
    // The order differs from the other mode: the average comes last, so that the credited speed in
    // the free column stands directly to its right, where removeSlowPlayers expects the pair.
    const int racesCol = 8 * count + 9, errCol = 8 * count + 10, avgCol = 8 * count + 11;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const RowSums s = sumRow(grid, row, count, files, false);
        grid.setColCount(8 * count + 13);
        grid.setCell(racesCol, 0, kHeadRaces);
        grid.setCell(errCol, 0, kHeadErrors);
        grid.setCell(avgCol, 0, kHeadAverage);

        const auto average = rowAverageSpeed(s);
        if (!average)
            continue;
        grid.setCell(avgCol, row, shortestForm(*average));
        grid.setCell(errCol, row, std::to_string(s.errors));
        const int races = s.racesWithPct;
        // Counts of one digit are padded for text order, 7 as "07" below "12"; a count of 0 stays
        // "0".
        grid.setCell(racesCol, row, (races >= 1 && races <= 9 ? "0" : "") + std::to_string(races));
    }
}

void deleteLeadingColumns(Grid& grid, RunHost& host)
{
    host.log(kLogDeletingFirst);
    // Column 0 is deleted six times, as the rest moves left each time. From here on speedCol and
    // its neighbours no longer point at the right columns.
    for (int i = 0; i < 6; ++i)
        deleteColumn(grid, 0);
    host.log(kLogDeletedFirst);
    host.log(kLogAveraged);
}

void deleteNickIdRankCopies(Grid& grid, RunHost& host)
{
    host.log(kLogNickIdRank);
    // The lower bound of 7 spares the player's own record list, nick, ID and rank, which stand in
    // columns 1 to 4 by now; only the copies in later race blocks go.
    if (grid.colCount() > 6)
        deleteColumnsHeaded(grid, grid.colCount(), 7, {columns::kNick, columns::kId, columns::kRank, columns::kRecord});
    host.log(kLogNickIdRankDone);
}

// Opening and reading, shared by both modes. Returns the race count.
int openAndRead(const RunInput& input, RunHost& host, RunState& state, const ModeTexts& texts, const RaceFiles& files)
{
    // Caption, log lines and hidden tabs come before the count is read, so they are already out if
    // countValue throws; the gauge is shown only with a count.
    host.setCaption(texts.caption);
    host.log(texts.firstLog);
    host.hideTabs();
    host.log(kLogPickedFile + files.pickedPathText());
    const int count = countValue(input.count("races"), texts.countField);
    host.showGauge(count);
    state.results.setColCount(7 * count + 7);

    readSeries(files, count, host, state);
    host.log(kLogFilled);
    host.log(kLogAverages);
    return count;
}

void finish(RunHost& host, RunState& state)
{
    host.fitGrid(state.results);
    host.hideGauge();
    host.showResults();
    // Set last, so a run that throws earlier does not reach it.
    state.resultsShown = true;
}

// Credited speed: 70 % of the best error-free speed, "0" kept as it is.
std::string creditedSpeed(const ProfileResponse& response)
{
    // Empty means no usable figure, which removeSlowPlayers treats differently from "0". A best
    // speed of 400 gives 400 / 100 * 70 = 280.
    if (!response.ok)
        return std::string();
    const std::string best = extractBestSpeed(response.pageText);
    if (best == "0")
        return best;
    const auto whole = parseWholeNumber(best);
    if (!whole)
        return std::string();
    return shortestForm(static_cast<double>(*whole) / 100 * 70);
}

void fetchCreditedSpeeds(Grid& grid, RunHost& host)
{
    const int last = grid.colCount() - 1;
    const int players = grid.rowCount() - 1;
    host.showGauge(players);
    host.setGauge(0);

    // Request i belongs to row i + 1. The caption callback and the loop that writes the answers
    // both rely on this, so no row may be added, removed or sorted in between.
    std::vector<ProfileRequest> requests;
    for (int row = 1; row <= players; ++row)
        requests.push_back({grid.cell(kFinalId, row), kGameNoError});
    ProfileLookups lookups(host);
    const auto responses = lookups.fetch(requests, [&](std::size_t index) {
        return kCreditCaptionHead + grid.cell(kFinalNick, static_cast<int>(index) + 1) + kCreditCaptionTail;
    });
    // Without responses the credited column stays empty, and removeSlowPlayers then keeps these
    // players.
    if (!responses)
        return;
    for (int row = 1; row <= players; ++row)
        grid.setCell(last, row, creditedSpeed((*responses)[static_cast<std::size_t>(row - 1)]));
    lookups.reportFailures();
}

// Players below their credited speed, or without a best speed, leave the
// standings for the removed list.
void removeSlowPlayers(Grid& grid, RunHost& host, std::vector<std::string>& removed)
{
    removed.clear();
    // Goes from the bottom up, so that deleting a row does not shift rows still to be judged.
    for (int row = grid.rowCount() - 1; row >= 1; --row) {
        for (int c = 1; c < grid.colCount(); ++c) {
            if (grid.cell(c, 0) != kHeadCredited)
                continue;
            // The average is taken from the column to the left of the credited speed, wherever
            // that header stands now.
            const auto credited = parseDecimalComma(grid.cell(c, row));
            const auto average = parseDecimalComma(grid.cell(c - 1, row));
            if (grid.cell(c, row).empty()) {
                // No profile figure: the player stays, the log says so.
                host.log(kLogNoProfile + grid.cell(kFinalNick, row));
                continue;
            }
            if (!credited || !average)
                continue;
            // An average of 275 against a credited speed of 280 takes the player out; equal values
            // stay.
            if (*average < *credited) {
                removed.push_back(grid.cell(kFinalNick, row) + " ср.ск = " + grid.cell(c - 1, row) +
                                  "    з.ск = " + grid.cell(c, row));
                deleteRow(grid, row);
            }
            // A best speed of 0 gives a credited speed of 0. An average of 0 or more is not below
            // that, so the test above lets the player through and this one removes them.
            const auto now = parseDecimalComma(grid.cell(c, row));
            if (now && *now == 0) {
                removed.push_back(grid.cell(kFinalNick, row) + " ср.ск = " + grid.cell(c - 1, row) + " нет пробега ");
                deleteRow(grid, row);
            }
        }
    }
}

}  // namespace

void runBigRaces(const RunInput& input, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    const RaceFiles files(input.firstRaceFile);
    const int count = openAndRead(input, host, state, kBigRacesTexts, files);

    // Totals and the speed check both use the reading columns, so they have to run before the
    // first column is deleted.
    writeBigRacesTotals(grid, count, files);
    deleteRowsWithoutSpeed(grid, count, speedCol, kNick, files);
    deleteLeadingColumns(grid, host);

    host.log(kLogTimePosition);
    // Walks from right to left, so a deletion moves only columns that were already checked.
    for (int c = grid.colCount(); c >= 1; --c) {
        if (grid.cell(c, 0) == "Время")
            deleteColumn(grid, c);
        if (grid.cell(c, 0) == columns::kPosition)
            deleteColumn(grid, c);
    }
    // Leaves one column in front of the record list, which takes the place numbers.
    deleteColumn(grid, 0);
    host.log(kLogTimePositionDone);

    deleteNickIdRankCopies(grid, host);
    // No work is done between these two lines, but the log is compared line by line, so dropping
    // them would show as a difference.
    host.log(kLogErrors);
    host.log(kLogErrorsDone);

    sortByColumnsHeaded(grid, grid.colCount() - 1, 1, kHeadAverage, true);
    grid.setCell(0, 0, kHeadPlace);
    // Drops the free column beside the totals: with 5 races the width was 53 and the totals stood
    // in 49 to 51, leaving 52. This mode has no use for it.
    deleteColumn(grid, grid.colCount() - 1);

    // At least five races driven: the sort has made the cells of races not
    // driven blank.
    deletePickedRows(grid, [&](std::vector<int>& rows) {
        std::vector<int> speedCols;
        for (int c = 0; c < grid.colCount(); ++c)
            if (grid.cell(c, 0) == kHeadSpeed)
                speedCols.push_back(c);
        for (int row = grid.rowCount() - 1; row >= 1; --row) {
            int driven = 0;
            for (int c : speedCols)
                if (grid.cell(c, row) != " ")
                    ++driven;
            // A series of four races or fewer has at most four speed columns, so no player can
            // remain.
            if (driven < 5)
                rows.push_back(row);
        }
    });
    // Places are written after the rows are thinned out, so removed players take none.
    writePlaces(grid);

    Grid& accuracy = accuracyStandings(state);
    // The copy is made once the main grid is finished, so both hold the same players. Dropping
    // speed and average below leaves the main grid untouched.
    accuracy = Grid(grid.colCount(), grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            accuracy.setCell(c, r, grid.cell(c, r));
    deleteColumnsHeaded(accuracy, accuracy.colCount(), 1, {kHeadSpeed});
    deleteColumnsHeaded(accuracy, accuracy.colCount(), 1, {kHeadAverage});
    sortByColumnsHeaded(accuracy, accuracy.colCount() - 1, 1, kHeadAveragePct, false);

    finish(host, state);
}

void runSurvival(const RunInput& input, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    const RaceFiles files(input.firstRaceFile);
    const int count = openAndRead(input, host, state, kSurvivalTexts, files);

    writeSurvivalTotals(grid, count, files);
    deleteRowsWithoutSpeed(grid, count, speedCol, kNick, files);
    deleteLeadingColumns(grid, host);

    deleteColumnsHeaded(grid, grid.colCount(), 3, {"Время", columns::kRecord, columns::kPosition});
    deleteColumn(grid, 0);
    // Uses the free column to the right of the average; fetchCreditedSpeeds fills the last column,
    // so nothing may be added after it.
    grid.setCell(grid.colCount() - 1, 0, kHeadCredited);

    // Reads nick and ID at their final positions, which hold only after the two deletions above.
    fetchCreditedSpeeds(grid, host);
    host.setCaption(kSurvivalCaption);

    deleteNickIdRankCopies(grid, host);
    removeSlowPlayers(grid, host, state.removed);

    sortByColumnsHeaded(grid, grid.colCount() - 1, 1, kHeadErrors, true);
    // The sort by races comes second, so it has the last word on the order.
    sortByColumnsHeaded(grid, grid.colCount() - 1, 1, kHeadRaces, true);

    finish(host, state);
}

}  // namespace tabulon::reference
