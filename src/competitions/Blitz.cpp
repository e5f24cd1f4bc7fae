#include "competitions/Blitz.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/PointsScale.h"
#include "run/RaceBlock.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"

#include <algorithm>
#include <unordered_map>

namespace tabulon {

namespace {

using namespace raceblock;

constexpr const char* kCaption = "Tabulon [Blitz]";
constexpr const char* kLogMode = "Выбран режим Blitz";

constexpr const char* kSummaryHeaders[] = {
    "заезды безошибочного", "безошибочный очки", "безошибочный ср.ск", "заезды обычного",
    "обычный очки",         "обычный ср.ск",     "Скорость",           columns::kGrandTotal};
constexpr int kBestOffset = 16;  // "Скорость" at 10N + 16
constexpr int kFinalSpeed = 5;

const char* const kUnits[] = {"первой", "второй",  "третьей", "четвертой", "пятой",
                              "шестой", "седьмой", "восьмой", "девятой"};
const char* const kTeens[] = {"десятой",     "одиннадцатой", "двенадцатой", "тринадцатой",   "четырнадцатой",
                              "пятнадцатой", "шестнадцатой", "семнадцатой", "восемнадцатой", "девятнадцатой"};

void readRaces(const RunInput& input, const RaceFiles& files, int count, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    int next = 1;
    std::unordered_map<std::string, int> rowOfNick;
    const std::string speedLimit = input.speedLimit ? *input.speedLimit : kBlitzDefaultSpeedLimit;

    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int n) {
        for (int i = 0; i < 10; ++i)
            grid.setCell(10 * n + i, 0, kRaceHeaders[i]);
    };
    handlers.placeRecords = [&](int n, const std::string& pageText) {
        const std::string raceFile = files.fileName(n);
        std::vector<PlayerRecord> records = parseRacePage(pageText, ParserVariant::LowerAfterTime, state.authors);
        for (PlayerRecord& rec : records) {
            grid.setRowCount(next + 1);
            const auto found = rowOfNick.find(rec.nick);
            const int row = found != rowOfNick.end() ? found->second : next;
            if (rec.record == kRecordYes) {
                const std::string& list = grid.cell(kRecordList, row);
                grid.setCell(kRecordList, row, list.empty() ? std::to_string(n) : list + ", " + std::to_string(n));
            }
            grid.setCell(kRank, row, rec.rank);
            grid.setCell(kId, row, rec.id);
            grid.setCell(positionCol(n), row, rec.position);
            grid.setCell(kNick, row, rec.nick);
            grid.setCell(speedCol(n), row, rec.speed);
            grid.setCell(errorsCol(n), row, rec.errors);
            grid.setCell(pctCol(n), row, rec.errorPct);
            grid.setCell(timeCol(n), row, rec.time);
            scoreByPagePlace(grid, row, pointsCol(n), rec.position, rec.speed, speedLimit, {raceFile, rec.nick, ""});
            if (row == next) {
                rowOfNick.emplace(rec.nick, row);
                ++next;
            }
        }
        return records.size();
    };
    files.read(count, kMissingEndingWarn, host, handlers);
}

// The best speed of the races with a points cell; a race whose cell is "0"
// counts as well. A speed that is no number is passed over.
void writeBestSpeeds(Grid& grid, int count)
{
    for (int row = grid.rowCount() - 1; row >= 1; --row) {
        long long best = 0;
        for (int r = 1; r <= count; ++r) {
            const std::string& points = grid.cell(pointsCol(r), row);
            if (points.empty() || points == " ")
                continue;
            if (const auto speed = parseWholeNumber(grid.cell(speedCol(r), row)))
                best = std::max<long long>(best, *speed);
        }
        grid.setCell(10 * count + kBestOffset, row, std::to_string(best));
    }
}

// A column deletion step with its log lines; the closing line may be absent.
void deleteHeaded(Grid& grid, RunHost& host, const char* header, const char* before, const char* after)
{
    host.log(before);
    deleteColumnsHeaded(grid, grid.colCount(), 1, {header});
    if (after)
        host.log(after);
}

}  // namespace

std::string raceOrdinalWord(int raceNumber)
{
    const int n = std::clamp(raceNumber, 10, 50);
    if (n < 20)
        return kTeens[n - 10];
    if (n == 50)
        return "пятидесятой";
    const int tens = n / 10, unit = n % 10;
    static const char* const kRound[] = {"", "", "двадцатой", "тридцатой", "сороковой"};
    static const char* const kTensWord[] = {"", "", "двадцать", "тридцать", "сорок"};
    if (unit == 0)
        return kRound[tens];
    return std::string(kTensWord[tens]) + " " + kUnits[unit - 1];
}

void runBlitz(const RunInput& input, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    state.forumLink = input.forumLink;
    state.raceOrdinal = raceOrdinalWord(fieldNumber(input.count("race-number"), "номер гонки"));

    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    const RaceFiles files(input.firstRaceFile);
    host.log(kLogPickedFile + files.pickedPathText());
    const int count = countValue(input.count("races"), "заездов");
    host.showGauge(count);
    grid.setColCount(7 * count + 7);

    readRaces(input, files, count, host, state);

    host.log(kLogFilled);
    host.log("Выводим итоговую колонку");
    grid.setColCount(10 * count + 18);
    for (int i = 0; i < 8; ++i)
        grid.setCell(10 * count + 10 + i, 0, kSummaryHeaders[i]);
    host.log("Закончили выводить итоговую колонку");

    host.log("Считаем лучшую скорость");
    writeBestSpeeds(grid, count);
    host.log("Закончили считать лучшую скорость");

    deleteRowsWithoutSpeed(grid, count, speedCol, kNick, files);

    host.log("удаляем лишние столбцы вначале");
    for (int i = 0; i < 9; ++i)
        deleteColumn(grid, 0);
    host.log("Закончили удалять лишние столбцы вначале");

    deleteHeaded(grid, host, "время", "Удаляем дубликаты столбца Время", "Закончили удалять дубликаты столбца Время");

    host.log("Удаляем дубликаты столбцов Ник ИД Ранг Рекорд");
    deleteColumnsHeaded(grid, grid.colCount(), 7, {columns::kNick});
    deleteColumnsHeaded(grid, grid.colCount(), 5, {columns::kId});
    deleteColumnsHeaded(grid, grid.colCount(), 4, {columns::kRecord});
    deleteColumnsHeaded(grid, grid.colCount(), 4, {columns::kRank});
    host.log("Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд");

    deleteHeaded(grid, host, "очки", "При необходимости удаляем столбец очки", nullptr);
    deleteHeaded(grid, host, "%ош", "При необходимости удаляем столбец %ош", "Закончили удалять столбец %ош");
    deleteHeaded(grid, host, "ош", "При необходимости удаляем столбец ош", "Закончили удалять столбец ош");
    deleteHeaded(grid, host, "ск", "При необходимости удаляем столбец ск", "Закончили удалять столбец ск");
    deleteHeaded(grid, host, columns::kPosition, "При необходимости удаляем столбец ПОЗИЦИЯ",
                 "Закончили удалять столбец ПОЗИЦИЯ");
    for (const char* header : {"заезды безошибочного", "безошибочный очки", "безошибочный ср.ск", "заезды обычного",
                               "обычный очки", "обычный ср.ск", columns::kGrandTotal})
        deleteColumnsHeaded(grid, grid.colCount(), 1, {header});

    // Two-digit speeds get a "0" in front so they sort below three digits.
    for (int row = 0; row < grid.rowCount(); ++row) {
        const std::string& speed = grid.cell(kFinalSpeed, row);
        if (utf8::length(speed) == 2)
            grid.setCell(kFinalSpeed, row, "0" + speed);
    }
    sortRows(grid, kFinalSpeed, true);

    host.fitGrid(grid);
    host.showResultsGrid();
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
