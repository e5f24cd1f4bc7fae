#include "competitions/English.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/PointsScale.h"
#include "run/ProfileLookups.h"
#include "run/RaceBlock.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "webstats/ProfileSource.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tabulon {

namespace {

using namespace raceblock;

constexpr const char* kCaption = "Tabulon [English Express]";
constexpr const char* kLogMode = "Выбран режим English Express";
constexpr const char* kModeCaption = "Tabulon [Режим English Xpress]";

// Count fields, named as the tab labels them.
constexpr const char* kShortField = "Short Texts ";
constexpr const char* kNormalField = "обычных";
constexpr const char* kMiniField = "мини-марафонов";

constexpr const char* kLogTotals = "Выводим итоговую колонку";
constexpr const char* kLogTotalsDone = "Закончили выводить итоговую колонку";
constexpr const char* kLogShortPoints = "Считаем количество очков Short Text";
constexpr const char* kLogShortPointsDone = "Закончили считать количество очков Short Text";
constexpr const char* kLogNormalPoints = "Считаем количество очков обычки";
constexpr const char* kLogNormalPointsDone = "Закончили считать количество очков обычки";
constexpr const char* kLogTotalPoints = "Считаем количество очков итого";
constexpr const char* kLogTotalPointsDone = "Закончили считать количество очков итого";
// "серднюю" is how the log has always spelt it.
constexpr const char* kLogMiniAverage = "Считаем среднюю скорость марафона";
constexpr const char* kLogMiniAverageDone = "Закончили считать серднюю скорость марафона";
constexpr const char* kLogShortAverage = "Считаем среднюю скорость шорт";
constexpr const char* kLogShortAverageDone = "Закончили считать серднюю скорость шорт";
constexpr const char* kLogNormalAverage = "Считаем среднюю скорость обычек";
constexpr const char* kLogNormalAverageDone = "Закончили считать серднюю скорость обычек";
constexpr const char* kLogDeletingFirst = "удаляем лишние столбцы вначале";
constexpr const char* kLogDeletedFirst = "Закончили удалять лишние столбцы вначале";
constexpr const char* kLogCopies = "Удаляем дубликаты столбцов Ник ИД Ранг Рекорд";
constexpr const char* kLogCopiesDone = "Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд";

constexpr const char* kNormalMileageCaption =
    "Tabulon [Режим English Xpress] (определение пробега в Обычный in English [";
constexpr const char* kShortPhaseCaption =
    "Tabulon [Режим English Xpress] (определение пробега в Short Texts in English)";
constexpr const char* kShortMileageCaption =
    "Tabulon [Режим English Xpress] (определение суммарного пробега и пробега в Short Texts in English [";
constexpr const char* kTotalPhaseCaption = "Tabulon [Режим English Xpress] (определение суммарного пробега)";
constexpr const char* kCaptionTail = "])";

// Headers.
constexpr const char* kHeadSpeed = "ск";
constexpr const char* kHeadShortPoints = "Short Text очки";
constexpr const char* kHeadNormalPoints = "Обычка очки";
constexpr const char* kHeadMiniSpeed = "ср.ск.м";
constexpr const char* kHeadMiniErrors = "ср %ош м";
constexpr const char* kHeadShortSpeed = "ср.ск.s";
constexpr const char* kHeadNormalSpeed = "ср.ск.о";
constexpr const char* kHeadNormalMileage = "Пробег обычки";
constexpr const char* kHeadShortMileage = "Пробег Short";
constexpr const char* kHeadTextTotal = "Суммарный пробег";

constexpr const char* kNo = "нет";
constexpr const char* kMileageMarker = "<th>Пробег:</th>";
constexpr const char* kFailedLookup = "0";

// Final layout.
constexpr int kFinalRank = 2;
constexpr int kFinalId = 3;
constexpr int kFinalNick = 4;

// A mini-marathon finisher needs this many races to be ranked in stage 2.
constexpr int kMiniRacesNeeded = 3;

struct Counts {
    int shortRaces;  // races 1 … S
    int normal;      // races S+1 … S+O
    int mini;        // races S+O+1 … E
    int total;       // E
};

void readSeries(const RaceFiles& files, int count, const std::string& speedLimit, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    std::unordered_map<std::string, int> rowOfNick;

    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int n) {
        for (int i = 0; i < 10; ++i)
            grid.setCell(10 * n + i, 0, kRaceHeaders[i]);
    };
    handlers.placeRecords = [&](int n, const std::string& pageText) {
        const std::string file = files.fileName(n);
        std::vector<PlayerRecord> records = parseRacePage(pageText, ParserVariant::LowerAfterTime, state.authors);
        for (PlayerRecord& rec : records) {
            const auto [found, added] = rowOfNick.try_emplace(rec.nick, grid.rowCount());
            const int row = found->second;
            if (added)
                grid.setRowCount(row + 1);
            if (rec.record == kRecordYes)
                grid.setCell(kRecordList, row, grid.cell(kRecordList, row) + std::to_string(n) + "|");
            grid.setCell(kRank, row, std::move(rec.rank));
            grid.setCell(kId, row, std::move(rec.id));
            grid.setCell(kNick, row, rec.nick);
            grid.setCell(positionCol(n), row, rec.position);
            grid.setCell(speedCol(n), row, rec.speed);
            grid.setCell(errorsCol(n), row, std::move(rec.errors));
            grid.setCell(pctCol(n), row, std::move(rec.errorPct));
            grid.setCell(timeCol(n), row, std::move(rec.time));
            scoreByPagePlace(grid, row, pointsCol(n), rec.position, rec.speed, speedLimit, {file, rec.nick, ""});
        }
        return records.size();
    };
    files.read(count, kMissingEndingWarn, host, handlers);
}

// sum ÷ divisor to two decimals, in the shortest form; a zero is "0",
// whatever the divisor's sign.
std::string averageText(double sum, long long divisor)
{
    const double value = sum / static_cast<double>(divisor);
    if (value == 0)
        return "0";
    return shortestForm(parseDecimalComma(formatDecimalComma(value, 2)).value_or(value));
}

// Whole error averages get two decimals, so that they line up with the rest
// when the accuracy sheet orders players by text.
std::string errorAverageText(double sum, long long divisor)
{
    std::string text = averageText(sum, divisor);
    for (int whole = 0; whole <= 10; ++whole)
        if (text == std::to_string(whole))
            return text + ",00";
    return text;
}

void writePointTotals(Grid& grid, const Counts& c, RunHost& host)
{
    const int shortCol = 10 * c.total + 10, normalCol = shortCol + 1, totalCol = shortCol + 2;
    const RaceColumn points = pointsCol;
    auto origin = [&](int row) { return CellOrigin{"", grid.cell(kNick, row), "очки"}; };

    host.log(kLogShortPoints);
    for (int row = 1; row < grid.rowCount(); ++row)
        if (const long long sum = pointsSum(grid, row, 1, c.shortRaces, points, origin(row)); sum != 0)
            grid.setCell(shortCol, row, std::to_string(sum));
    host.log(kLogShortPointsDone);

    host.log(kLogNormalPoints);
    for (int row = 1; row < grid.rowCount(); ++row)
        if (const long long sum = pointsSum(grid, row, c.shortRaces + 1, c.normal, points, origin(row)); sum != 0)
            grid.setCell(normalCol, row, std::to_string(sum));
    host.log(kLogNormalPointsDone);

    host.log(kLogTotalPoints);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const long long sum = pointsSum(grid, row, 1, c.shortRaces + c.normal, points, origin(row));
        // Stage 1 keeps the players whose total is not "0".
        if (sum == 0)
            grid.setCell(totalCol, row, "0");
        else if (auto padded = zeroPaddedTotal(sum))
            grid.setCell(totalCol, row, std::move(*padded));
    }
    host.log(kLogTotalPointsDone);
}

void writeMiniAverages(Grid& grid, const Counts& c, const RaceFiles& files)
{
    const int speedAvgCol = 10 * c.total + 13, errorAvgCol = speedAvgCol + 1;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const std::string& nick = grid.cell(kNick, row);
        long long divisor = c.mini;
        long long speedSum = 0;
        double errorSum = 0;
        for (int r = c.shortRaces + c.normal + 1; r <= c.total; ++r) {
            const std::string& speed = grid.cell(speedCol(r), row);
            if (speed.empty()) {
                --divisor;
            } else if (speed == "0") {
                divisor -= 2;
                break;
            } else {
                speedSum += wholeNumberOrFail(speed, {files.fileName(r), nick, kHeadSpeed});
            }
            const std::string& pct = grid.cell(pctCol(r), row);
            if (pct.empty())
                continue;
            if (pct == kNo)
                break;
            errorSum += decimalOrFail(pct, {files.fileName(r), nick, "%ош"});
        }
        if (divisor == 0)
            continue;
        grid.setCell(speedAvgCol, row, averageText(static_cast<double>(speedSum), divisor));
        grid.setCell(errorAvgCol, row, errorAverageText(errorSum, divisor));
    }
}

// The average speed over races first … first+count−1 into `col`.
void writeSpeedAverages(Grid& grid, int first, int count, int col, const RaceFiles& files)
{
    for (int row = 1; row < grid.rowCount(); ++row) {
        long long divisor = count;
        long long sum = 0;
        for (int r = first; r < first + count; ++r) {
            const std::string& speed = grid.cell(speedCol(r), row);
            if (speed.empty()) {
                --divisor;
            } else if (speed == "0") {
                divisor -= 2;
                break;
            } else {
                sum += wholeNumberOrFail(speed, {files.fileName(r), grid.cell(kNick, row), kHeadSpeed});
            }
        }
        if (divisor != 0)
            grid.setCell(col, row, averageText(static_cast<double>(sum), divisor));
    }
}

void writeTotals(Grid& grid, const Counts& c, const RaceFiles& files, RunHost& host)
{
    const int first = 10 * c.total + 10;
    host.log(kLogTotals);
    grid.setColCount(10 * c.total + 17);
    const char* headers[] = {kHeadShortPoints, kHeadNormalPoints, columns::kGrandTotal, kHeadMiniSpeed,
                             kHeadMiniErrors,  kHeadShortSpeed,   kHeadNormalSpeed};
    for (int i = 0; i < 7; ++i)
        grid.setCell(first + i, 0, headers[i]);
    host.log(kLogTotalsDone);

    writePointTotals(grid, c, host);

    host.log(kLogMiniAverage);
    writeMiniAverages(grid, c, files);
    host.log(kLogMiniAverageDone);

    host.log(kLogShortAverage);
    writeSpeedAverages(grid, 1, c.shortRaces, first + 5, files);
    host.log(kLogShortAverageDone);

    host.log(kLogNormalAverage);
    writeSpeedAverages(grid, c.shortRaces + 1, c.normal, first + 6, files);
    host.log(kLogNormalAverageDone);
}

// Race k's block then starts at column 6k − 1, with race 1's participant
// columns 1 "Рекорд", 2 "Ранг", 3 "ID", 4 "Ник" in front of it.
void reshape(Grid& grid, RunHost& host)
{
    host.log(kLogDeletingFirst);
    for (int i = 0; i < 9; ++i)
        deleteColumn(grid, 0);
    host.log(kLogDeletedFirst);

    host.log(kLogCopies);
    deleteColumnsHeaded(grid, grid.colCount() - 1, 7, {columns::kNick, columns::kId, columns::kRecord, columns::kRank});
    host.log(kLogCopiesDone);
}

// The rank that a best speed in the normal vocabulary stands for.
const char* speedRank(int bestSpeed)
{
    static constexpr const char* kRanks[] = {"Новичок", "Любитель", "Таксист",     "Профи",      "Гонщик",
                                             "Маньяк",  "Супермен", "Кибергонщик", "Экстракибер"};
    if (bestSpeed < 100)
        return kRanks[0];
    if (bestSpeed >= 800)
        return kRanks[8];
    return kRanks[bestSpeed / 100];
}

// Appends an empty column headed `header`; returns its index.
int appendColumn(Grid& grid, const char* header)
{
    insertColumn(grid, grid.colCount());
    const int col = grid.colCount() - 1;
    grid.setCell(col, 0, header);
    return col;
}

// One profile page per player row; nothing when no site is set. The gauge
// follows the rows.
std::optional<std::vector<ProfileResponse>> fetchPlayers(const Grid& grid, const char* gameType, RunHost& host,
                                                         ProfileLookups& lookups, const char* captionHead)
{
    std::vector<ProfileRequest> requests;
    for (int row = 1; row < grid.rowCount(); ++row)
        requests.push_back({grid.cell(kFinalId, row), gameType});
    host.showGauge(static_cast<int>(requests.size()));
    host.setGauge(0);
    std::function<std::string(std::size_t)> caption;
    if (captionHead)
        caption = [&grid, captionHead](std::size_t index) {
            return captionHead + grid.cell(kFinalNick, static_cast<int>(index) + 1) + kCaptionTail;
        };
    return lookups.fetch(requests, caption);
}

// A row's response, or null when its lookup failed or never ran.
const ProfileResponse* responseOf(const std::optional<std::vector<ProfileResponse>>& responses, int row)
{
    if (!responses)
        return nullptr;
    const ProfileResponse& r = (*responses)[static_cast<std::size_t>(row - 1)];
    return r.ok ? &r : nullptr;
}

// Mileage in the normal vocabulary, and the rank that the best speed there
// stands for. A failed lookup or a best speed that is no whole number leaves
// "0" in the mileage column and the rank from the race pages.
void fetchNormalVocabulary(Grid& grid, RunHost& host, ProfileLookups& lookups)
{
    const int col = appendColumn(grid, kHeadNormalMileage);
    const auto responses = fetchPlayers(grid, kGameVoc5539, host, lookups, kNormalMileageCaption);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const ProfileResponse* response = responseOf(responses, row);
        const auto best = response ? parseWholeNumber(extractBestSpeed(response->pageText)) : std::nullopt;
        if (!best) {
            grid.setCell(col, row, kFailedLookup);
            continue;
        }
        grid.setCell(col, row, extractMileage(response->pageText, false));
        grid.setCell(kFinalRank, row, speedRank(*best));
    }
    host.setCaption(kModeCaption);
}

// Mileage in the short-texts vocabulary and, when asked for, the total of
// texts from the same page. A failed lookup leaves "0" in the last column.
void fetchShortVocabulary(Grid& grid, bool withTotal, RunHost& host, ProfileLookups& lookups)
{
    host.setCaption(kShortPhaseCaption);
    const int mileageCol = appendColumn(grid, kHeadShortMileage);
    if (withTotal)
        appendColumn(grid, kHeadTextTotal);
    const int last = grid.colCount() - 1;
    const auto responses = fetchPlayers(grid, kGameVoc14878, host, lookups, kShortMileageCaption);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const ProfileResponse* response = responseOf(responses, row);
        if (!response) {
            grid.setCell(last, row, kFailedLookup);
            continue;
        }
        const std::string& page = response->pageText;
        // A page without the mileage row is a player who never typed there.
        grid.setCell(mileageCol, row,
                     page.find(kMileageMarker) == std::string::npos ? std::string(kFailedLookup)
                                                                    : extractMileage(page, true));
        if (withTotal)
            if (auto total = extractTextTotal(page))
                grid.setCell(last, row, std::move(*total));
    }
    host.setCaption(kModeCaption);
}

void fetchTextTotals(Grid& grid, RunHost& host, ProfileLookups& lookups)
{
    host.setCaption(kTotalPhaseCaption);
    const int col = appendColumn(grid, kHeadTextTotal);
    const auto responses = fetchPlayers(grid, kGameVoc14878, host, lookups, nullptr);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const ProfileResponse* response = responseOf(responses, row);
        if (!response)
            grid.setCell(col, row, kFailedLookup);
        else if (auto total = extractTextTotal(response->pageText))
            grid.setCell(col, row, std::move(*total));
    }
    host.setCaption(kModeCaption);
}

// Stage 1: the players with points, most points first. Every row left holds
// a player: rows without points, an unused one among them, are gone before
// the ordering, so nothing is cut after it.
void keepStageOne(Grid& grid)
{
    const int totalCol = grid.findColumn(columns::kGrandTotal);
    for (int row = grid.rowCount() - 1; row >= 1; --row)
        if (grid.cell(totalCol, row) == "0")
            deleteRow(grid, row);
    sortRows(grid, totalCol, true);
}

// Stage 2: the players who finished at least three mini-marathons, fastest
// average first.
void keepStageTwo(Grid& grid, const Counts& c)
{
    for (int row = grid.rowCount() - 1; row >= 1; --row) {
        int finished = c.mini;
        for (int col = 6 * (c.shortRaces + c.normal) + 5; col < grid.colCount(); ++col) {
            if (grid.cell(col, 0) != kHeadSpeed)
                continue;
            const std::string& speed = grid.cell(col, row);
            if (speed.empty() || speed == "0")
                --finished;
        }
        if (finished < kMiniRacesNeeded)
            deleteRow(grid, row);
    }
    const int averageCol = grid.findColumn(kHeadMiniSpeed);
    sortRowsNumeric(grid, averageCol, true);
    for (int row = grid.rowCount() - 1; row >= 1; --row)
        if (grid.cell(averageCol, row) == " ")
            deleteRow(grid, row);
}

}  // namespace

void runEnglish(const RunInput& input, RunHost& host, RunState& state)
{
    Counts c{};
    c.shortRaces = countValue(input.count("short"), kShortField);
    c.normal = countValue(input.count("normal"), kNormalField);
    c.mini = countValue(input.count("mini"), kMiniField);
    c.total = c.shortRaces + c.normal + c.mini;
    const OutputSettings settings = input.outputSettings(OutputSection::English);

    Grid& grid = state.results;
    const RaceFiles files(input.firstRaceFile);
    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    host.log(kLogPickedFile + files.pickedPathText());
    host.showGauge(c.total);
    grid.setColCount(7 * c.total + 7);

    readSeries(files, c.total, settings.speedLimit, host, state);
    host.log(kLogFilled);

    writeTotals(grid, c, files, host);
    reshape(grid, host);

    ProfileLookups lookups(host);
    if (settings.normalMileage)
        fetchNormalVocabulary(grid, host, lookups);
    if (settings.noErrorMileage)
        fetchShortVocabulary(grid, settings.totalMileage, host, lookups);
    else if (settings.totalMileage)
        fetchTextTotals(grid, host, lookups);
    lookups.reportFailures();

    Grid& stageTwo = stageTwoStandings(state);
    stageTwo = Grid(grid.colCount(), grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int col = 0; col < grid.colCount(); ++col)
            stageTwo.setCell(col, r, grid.cell(col, r));

    keepStageOne(grid);
    keepStageTwo(stageTwo, c);

    host.fitGrid(grid);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
