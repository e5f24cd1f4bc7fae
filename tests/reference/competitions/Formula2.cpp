#include "reference/competitions/Formula2.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "grid/Collation.h"
#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/PlayerSelection.h"
#include "run/PointsScale.h"
#include "run/ProfileLookups.h"
#include "run/RaceBlock.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "settings/Settings.h"
#include "webstats/ProfileSource.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabulon::reference {

namespace {

using namespace raceblock;

constexpr const char* kCaption = "Tabulon [Формула-2]";
constexpr const char* kModeCaption = "Tabulon [Режим Формула-2]";
constexpr const char* kLogMode = "Выбран режим Формула-2";

constexpr const char* kCaptionNormal = "Tabulon [Режим Формула-2] (определение пробега в обычном)[";
constexpr const char* kCaptionNoErrorAndTotal =
    "Tabulon [Режим Формула-2] (определение суммарного пробега и пробега в безошибочном)[";
constexpr const char* kCaptionNoError = "Tabulon [Режим Формула-2] (определение пробега в безошибочном)[";
constexpr const char* kCaptionTotal = "Tabulon [Режим Формула-2] (определение суммарного пробега)[";

constexpr const char* kHeadSpeed = "ск";
constexpr const char* kHeadErrors = "ош";
constexpr const char* kHeadErrorPct = "%ош";
constexpr const char* kHeadTime = "время";
constexpr const char* kHeadPoints = "очки";
constexpr const char* kHeadPlace = "МЕСТО";

// Totals, at 10E + 10 + i.
constexpr const char* kTotalHeaders[8] = {"заезды обычного",      "обычный очки",      "обычный ср.ск",
                                          "заезды безошибочного", "безошибочный очки", "безошибочный ср.ск",
                                          columns::kAverageSpeed, columns::kGrandTotal};
constexpr const char* kZeroTotal = "0000";

constexpr const char* kHeadNoErrorMileage = "Пробег безошибочного";
constexpr const char* kHeadTotalMileage = "Суммарный пробег";

// Output option keys "1" … "10" as indices of OutputSettings::columns.
enum Option : std::size_t {
    kOptNick = 0,
    kOptRank,
    kOptProfile,
    kOptPlace,
    kOptRecord,
    kOptSpeed,
    kOptErrorPct,
    kOptErrors,
    kOptPoints,
    kOptPosition,
};

std::string raceFileName(const RaceFiles& files, int race)
{
    return std::to_string(race) + files.extension();
}

// Places the records of the pages into the results grid: one row per nick,
// the player's own columns rewritten from every race the player is in.
class PlayerRows {
public:
    explicit PlayerRows(Grid& grid) : grid_(grid) {}

    // The row of the nick, a new one at the end the first time.
    int rowOf(const std::string& nick)
    {
        if (const auto found = rowOfNick_.find(nick); found != rowOfNick_.end())
            return found->second;
        const int row = next_++;
        rowOfNick_.emplace(nick, row);
        grid_.setRowCount(next_);
        return row;
    }

    void place(int race, PlayerRecord& rec) { place(race, rec, rowOf(rec.nick)); }

    void place(int race, PlayerRecord& rec, int row)
    {
        if (rec.record == kRecordYes) {
            const std::string& list = grid_.cell(kRecordList, row);
            grid_.setCell(kRecordList, row, list.empty() ? std::to_string(race) : list + ", " + std::to_string(race));
        }
        grid_.setCell(kRank, row, std::move(rec.rank));
        grid_.setCell(kId, row, std::move(rec.id));
        grid_.setCell(kNick, row, std::move(rec.nick));
        grid_.setCell(positionCol(race), row, std::move(rec.position));
        grid_.setCell(speedCol(race), row, std::move(rec.speed));
        grid_.setCell(errorsCol(race), row, std::move(rec.errors));
        grid_.setCell(pctCol(race), row, std::move(rec.errorPct));
        grid_.setCell(timeCol(race), row, std::move(rec.time));
    }

private:
    Grid& grid_;
    int next_ = 1;  // the next free row
    std::unordered_map<std::string, int> rowOfNick_;
};

void writeRaceHeaders(Grid& grid, int race)
{
    for (int i = 0; i < 10; ++i)
        grid.setCell(10 * race + i, 0, kRaceHeaders[i]);
}

// Both passes open the same way.
void openPass(RunHost& host, RunState& state, const RaceFiles& files, int races)
{
    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    host.log(kLogPickedFile + files.pickedPathText());
    host.showGauge(races);
    state.results.setColCount(7 * races + 7);
}

// What pass 1 keeps of each race for pass 2, so that pass 2 reads no file
// again: its records, whether pass 2's reading of the page (by stretches)
// gives those same records, and the page text where it does not.
struct KeptRace {
    std::string pageText;
    std::vector<PlayerRecord> records;
    bool stretchesAlike = false;
};
using KeptRaces = std::vector<KeptRace>;

// Pass 1: who drove, for the selection; the author lines are taken here.
// Pass 2 starts its grid afresh, so pass 1 places its records only where the
// run ends inside it and leaves that grid behind. Returns the nicks in the
// order they first appear.
std::vector<std::string> collectPlayers(const RaceFiles& files, int races, RunHost& host, RunState& state,
                                        KeptRaces& kept)
{
    openPass(host, state, files, races);
    const auto keptRace = [&](int n) -> KeptRace& {
        kept.resize(std::max(kept.size(), static_cast<std::size_t>(n) + 1));
        return kept[static_cast<std::size_t>(n)];
    };
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int n) { writeRaceHeaders(state.results, n); };
    handlers.placeRecords = [&](int n, const std::string& pageText) {
        KeptRace& race = keptRace(n);
        race.records = parseRacePage(pageText, ParserVariant::LowerAfterTime, state.authors, &race.stretchesAlike);
        return race.records.size();
    };
    // A page whose records serve both readings is not needed again, and its
    // buffer stays with the file loop for the next page.
    handlers.keepPage = [&](int n, std::string&& pageText) {
        if (KeptRace& race = keptRace(n); !race.stretchesAlike)
            race.pageText = std::move(pageText);
    };
    try {
        files.read(races, kMissingEndingWarn, host, handlers);
    } catch (...) {
        PlayerRows rows(state.results);
        for (std::size_t n = 0; n < kept.size(); ++n)
            for (PlayerRecord rec : kept[n].records)
                rows.place(static_cast<int>(n), rec);
        throw;
    }
    host.log(kLogFilled);

    std::vector<std::string> nicks;
    std::unordered_set<std::string_view> seen;
    for (const KeptRace& race : kept)
        for (const PlayerRecord& rec : race.records)
            if (seen.insert(rec.nick).second)
                nicks.push_back(rec.nick);
    return nicks;
}

// Pass 2: the grid is filled again from scratch, and each race is ranked by
// speed among the admitted players as soon as its page is in.
void readAndScore(const RaceFiles& files, int races, const PlayerSelection& selection, const std::string& speedLimit,
                  RunHost& host, RunState& state, KeptRaces& kept)
{
    state.results = Grid();
    state.results.setRowCount(0);
    openPass(host, state, files, races);
    PlayerRows rows(state.results);
    const auto keptRace = [&](int n) {
        return static_cast<std::size_t>(n) < kept.size() ? &kept[static_cast<std::size_t>(n)] : nullptr;
    };
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int n) { writeRaceHeaders(state.results, n); };
    // Each record goes to its row as it is read and the race is ranked on
    // what the ranking keeps of it: a page of millions of entries is held
    // neither as a list of records nor as a working grid. Only when a text
    // is no number is the race's working grid made, for the message.
    SpeedRanking ranking(selection, speedLimit);
    handlers.placeRecords = [&](int n, const std::string& pageText) {
        Grid& work = pageBeingScored(state);
        std::size_t placed = 0;
        if (KeptRace* race = keptRace(n); race && race->stretchesAlike) {
            // Pass 1's records: ranked before placing them moves their texts.
            std::vector<PlayerRecord> records = std::move(race->records);
            std::vector<int> recordRows;
            recordRows.reserve(records.size());
            for (const PlayerRecord& rec : records) {
                recordRows.push_back(rows.rowOf(rec.nick));
                ranking.add(rec, recordRows.back());
            }
            if (!ranking.converted())
                for (const PlayerRecord& rec : records)
                    appendWorkRow(work, rec);
            for (std::size_t i = 0; i < records.size(); ++i)
                rows.place(n, records[i], recordRows[i]);
            placed = records.size();
        } else {
            forEachStretchRecord(pageText, ParserVariant::LowerAfterTime, [&](PlayerRecord& rec) {
                const int row = rows.rowOf(rec.nick);
                ranking.add(rec, row);
                rows.place(n, rec, row);
                ++placed;
            });
            if (!ranking.converted())
                forEachStretchRecord(pageText, ParserVariant::LowerAfterTime,
                                     [&](const PlayerRecord& rec) { appendWorkRow(work, rec); });
        }
        if (!ranking.score(state.results, pointsCol(n), work, placed > 0))
            scoreBySpeedRank(state.results, work, selection, kNick, pointsCol(n), speedLimit, raceFileName(files, n));
        return placed;
    };
    handlers.keptPage = [&](int n) {
        const KeptRace* race = keptRace(n);
        return race ? &race->pageText : nullptr;
    };
    files.read(races, kMissingEndingWarn, host, handlers, RaceFiles::EncodingNotice::Withhold);
    host.log(kLogFilled);
}

// Where a run of cells fails to convert, for the message: the first cell
// that the aggregate would read and cannot.
CellOrigin runOrigin(const Grid& grid, int row, int first, int count, const RaceColumn& col, const char* field,
                     bool stopAtZero, const RaceFiles& files)
{
    int race = first;
    for (int r = first; r < first + count; ++r) {
        const std::string& cell = grid.cell(col(r), row);
        if (cell.empty())
            continue;
        if (stopAtZero && cell == "0")
            break;
        if (!parseWholeNumber(cell)) {
            race = r;
            break;
        }
    }
    return {raceFileName(files, race), grid.cell(kNick, row), field};
}

void writeTotals(Grid& grid, int normal, int noError, const RaceFiles& files, RunHost& host)
{
    const int races = normal + noError;
    const int base = 10 * races + 10;
    host.log("Выводим итоговую колонку");
    grid.setColCount(10 * races + 18);
    for (int i = 0; i < 8; ++i)
        grid.setCell(base + i, 0, kTotalHeaders[i]);
    host.log("Закончили выводить итоговую колонку");

    const RaceColumn points = pointsCol;
    const RaceColumn speeds = speedCol;
    const int players = grid.rowCount();

    const auto racesAndPoints = [&](int first, int count, int racesCol) {
        for (int row = 1; row < players; ++row) {
            grid.setCell(racesCol, row, std::to_string(scoredRaceCount(grid, row, first, count, points)));
            const long long sum = pointsSum(grid, row, first, count, points,
                                            runOrigin(grid, row, first, count, points, kHeadPoints, false, files));
            grid.setCell(racesCol + 1, row, sum == 0 ? std::string() : std::to_string(sum));
        }
    };
    const auto averages = [&](int first, int count, int col) {
        for (int row = 1; row < players; ++row) {
            const auto average = averageSpeed(grid, row, first, count, speeds,
                                              runOrigin(grid, row, first, count, speeds, kHeadSpeed, true, files));
            if (average)
                grid.setCell(col, row, std::to_string(*average));
        }
    };

    host.log("Считаем количество очков обычный");
    racesAndPoints(1, normal, base);
    host.log("Закончили считать количество очков обычный");
    host.log("Подсчитываем средние обычный");
    averages(1, normal, base + 2);
    host.log("Закончили подсчитывать средние обычный");
    host.log("Считаем количество очков безошибочный");
    racesAndPoints(normal + 1, noError, base + 3);
    host.log("Закончили считать количество очков безошибочный");
    host.log("Подсчитываем средние безошибочный");
    averages(normal + 1, noError, base + 5);
    host.log("Закончили подсчитывать средние безошибочный");
    host.log("Считаем лучшую скорость");
    averages(1, races, base + 6);
    host.log("Закончили считать лучшую скорость");
    host.log("Считаем количество очков итого");
    for (int row = 1; row < players; ++row) {
        const long long sum =
            pointsSum(grid, row, 1, races, points, runOrigin(grid, row, 1, races, points, kHeadPoints, false, files));
        if (auto text = zeroPaddedTotal(sum))
            grid.setCell(base + 7, row, std::move(*text));
    }
    host.log("Закончили считать количество очков итого");
}

void deleteZeroTotals(Grid& grid, int races)
{
    const int totalCol = 10 * races + 17;
    deletePickedRows(grid, [&](std::vector<int>& rows) {
        for (int row = grid.rowCount() - 1; row >= 1; --row)
            if (grid.cell(totalCol, row) == kZeroTotal)
                rows.push_back(row);
    });
}

// The layout reads rank and nick by position: the nine reading columns in
// front of race 1 go and the place column comes in front of all.
static_assert(kFormula2Columns.rank == kRank - 9 + 1 && kFormula2Columns.nick == kNick - 9 + 1);

void reshapeColumns(Grid& grid, const OutputSettings& out, RunHost& host)
{
    host.log("удаляем лишние столбцы вначале");
    for (int i = 0; i < 9; ++i)
        deleteColumn(grid, 0);
    host.log("Закончили удалять лишние столбцы вначале");

    host.log("Удаляем дубликаты столбца Время");
    deleteColumnsHeaded(grid, grid.colCount() - 1, 0, {kHeadTime});
    host.log("Закончили удалять дубликаты столбца Время");

    // Race 1's participant columns (1 to 4 now) are the ones that stay.
    host.log("Удаляем дубликаты столбцов Ник ИД Ранг Рекорд");
    deleteColumnsHeaded(grid, grid.colCount() - 1, 7, {columns::kNick});
    deleteColumnsHeaded(grid, grid.colCount() - 1, 4, {columns::kId, columns::kRecord});
    deleteColumnsHeaded(grid, grid.colCount() - 1, 5, {columns::kRank});
    host.log("Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд");

    host.log("При необходимости добавляем столбец МЕСТО");
    if (out.columns[kOptPlace]) {
        insertColumn(grid, 0);
        grid.setCell(1, 0, kHeadPlace);
    }
    host.log("Закончили добавлять столбец МЕСТО");

    struct ColumnOption {
        Option option;
        const char* header;
        const char* before;
        const char* after;
    };
    static constexpr ColumnOption kColumnOptions[] = {
        {kOptNick, columns::kNick, "При необходимости удаляем столбец Ник", "Закончили удалять основной столбец Ник"},
        {kOptRank, columns::kRank, "При необходимости удаляем столбец Ранг", "Закончили удалять столбец Ранг"},
        {kOptProfile, columns::kId, "При необходимости удаляем столбец ИД", "Закончили удалять столбец ИД"},
        {kOptRecord, columns::kRecord, "При необходимости удаляем столбец РЕКОРД", "Закончили удалять столбец РЕКОРД"},
        {kOptPoints, kHeadPoints, "При необходимости удаляем столбец очки", "Закончили удалять столбец очки"},
        {kOptErrorPct, kHeadErrorPct, "При необходимости удаляем столбец %ош", "Закончили удалять столбец %ош"},
        {kOptErrors, kHeadErrors, "При необходимости удаляем столбец ош", "Закончили удалять столбец ош"},
        {kOptSpeed, kHeadSpeed, "При необходимости удаляем столбец ск", "Закончили удалять столбец ск"},
        {kOptPosition, columns::kPosition, "При необходимости удаляем столбец ПОЗИЦИЯ",
         "Закончили удалять столбец ПОЗИЦИЯ"},
    };
    for (const ColumnOption& o : kColumnOptions) {
        host.log(o.before);
        if (!out.columns[o.option])
            deleteColumnsHeaded(grid, grid.colCount() - 1, 0, {o.header});
        host.log(o.after);
    }
}

// The row's own text, as the row sort compares it on equal keys.
std::string rowText(const Grid& grid, int r)
{
    std::string text;
    for (int c = 0; c < grid.colCount(); ++c) {
        text += grid.cell(c, r);
        text += "\r\n";
    }
    return text;
}

// Highest total first, then highest average, then the reverse of the row
// sort's tie-break; rows written back and numbered as the row sort does.
void orderByTotal(Grid& grid)
{
    const int n = grid.rowCount() - 1;
    if (n < 1)
        return;
    const int totalCol = grid.findColumn(columns::kGrandTotal);
    const int averageCol = grid.findColumn(columns::kAverageSpeed);
    struct Key {
        std::optional<std::int32_t> total;
        std::optional<std::int32_t> average;
        std::string text;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        keys.push_back(
            {parseWholeNumber(grid.cell(totalCol, r)), parseWholeNumber(grid.cell(averageCol, r)), rowText(grid, r)});
    // A missing number is lowest.
    const auto less = [](const std::optional<std::int32_t>& a, const std::optional<std::int32_t>& b) {
        if (a.has_value() != b.has_value())
            return !a.has_value();
        return a && *a < *b;
    };
    std::vector<int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        const Key& ka = keys[static_cast<std::size_t>(a)];
        const Key& kb = keys[static_cast<std::size_t>(b)];
        if (less(ka.total, kb.total) || less(kb.total, ka.total))
            return less(ka.total, kb.total);
        if (less(ka.average, kb.average) || less(kb.average, ka.average))
            return less(ka.average, kb.average);
        return collate(ka.text, kb.text) < 0;
    });
    std::reverse(index.begin(), index.end());
    std::vector<int> order(static_cast<std::size_t>(grid.rowCount()));
    order[0] = 0;
    for (int k = 0; k < n; ++k)
        order[static_cast<std::size_t>(k + 1)] = index[static_cast<std::size_t>(k)] + 1;
    grid.permuteRows(order, true);
    writePlaces(grid);
}

void appendColumn(Grid& grid, const char* header)
{
    insertColumn(grid, grid.colCount());
    grid.setCell(grid.colCount() - 1, 0, header);
}

// One lookup phase over the player rows: the mileage (space kept) into
// `mileageCol` and the text total into `totalCol`, each when not -1. A
// failed fetch leaves the player's cells empty.
void lookupPhase(Grid& grid, ProfileLookups& lookups, RunHost& host, const std::string& caption, const char* gameType,
                 int gaugeMax, int mileageCol, int totalCol)
{
    const int players = grid.rowCount() - 1;
    const int idCol = grid.findColumn(columns::kId);
    const int nickCol = grid.findColumn(columns::kNick);
    host.showGauge(std::max(gaugeMax, 0));
    host.setGauge(0);

    // Without the profile column there is nothing to ask the site for.
    if (idCol >= 0 && players > 0) {
        std::vector<ProfileRequest> requests;
        for (int row = 1; row <= players; ++row)
            requests.push_back({grid.cell(idCol, row), gameType});
        const auto responses = lookups.fetch(requests, [&](std::size_t index) {
            return caption + grid.cell(nickCol, static_cast<int>(index) + 1) + "]";
        });
        if (responses) {
            for (int row = 1; row <= players; ++row) {
                const ProfileResponse& response = (*responses)[static_cast<std::size_t>(row - 1)];
                if (!response.ok)
                    continue;
                if (mileageCol >= 0)
                    grid.setCell(mileageCol, row, extractMileage(response.pageText, true));
                if (totalCol >= 0)
                    if (auto total = extractTextTotal(response.pageText))
                        grid.setCell(totalCol, row, std::move(*total));
            }
        }
    }
    host.setCaption(kModeCaption);
}

void fetchMileage(Grid& grid, const OutputSettings& out, RunHost& host)
{
    ProfileLookups lookups(host);
    const int players = grid.rowCount() - 1;
    if (out.normalMileage) {
        appendColumn(grid, columns::kNormalMileage);
        lookupPhase(grid, lookups, host, kCaptionNormal, kGameNormal, players, grid.colCount() - 1, -1);
    }
    if (out.noErrorMileage) {
        appendColumn(grid, kHeadNoErrorMileage);
        const int mileageCol = grid.colCount() - 1;
        int totalCol = -1;
        if (out.totalMileage) {
            appendColumn(grid, kHeadTotalMileage);
            totalCol = grid.colCount() - 1;
        }
        lookupPhase(grid, lookups, host, out.totalMileage ? kCaptionNoErrorAndTotal : kCaptionNoError, kGameNoError,
                    players - 1, mileageCol, totalCol);
    } else if (out.totalMileage) {
        appendColumn(grid, kHeadTotalMileage);
        lookupPhase(grid, lookups, host, kCaptionTotal, kGameNoError, players, -1, grid.colCount() - 1);
    }
    lookups.reportFailures();
}

}  // namespace

void runFormula2(const RunInput& input, RunHost& host, RunState& state)
{
    const int normal = countValue(input.count("normal"), "обычных");
    const int noError = countValue(input.count("no-error"), "безошибочных");
    const int races = normal + noError;
    const OutputSettings out = input.outputSettings(OutputSection::Formula2);
    const RaceFiles files(input.firstRaceFile);

    KeptRaces kept;
    PlayerSelection selection;
    for (const std::string& nick : collectPlayers(files, races, host, state, kept))
        if (!nick.empty())
            selection.add(nick);
    selection.tickAllExcept(kFormula2Host);
    host.selectPlayers(selection);

    readAndScore(files, races, selection, out.speedLimit, host, state, kept);
    kept = KeptRaces();

    Grid& grid = state.results;
    writeTotals(grid, normal, noError, files, host);
    deleteRowsWithoutSpeed(grid, races, speedCol, kNick, files);
    if (out.deleteZero)
        deleteZeroTotals(grid, races);
    reshapeColumns(grid, out, host);
    orderByTotal(grid);
    fetchMileage(grid, out, host);

    host.fitGrid(grid);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon::reference
