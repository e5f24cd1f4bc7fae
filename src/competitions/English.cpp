#include "competitions/English.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "competitions/PagePlaceSeries.h"
#include "grid/GridOps.h"
#include "run/PointsScale.h"
#include "run/ProfileLookups.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "run/TableColumns.h"
#include "webstats/ProfileSource.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

namespace {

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

constexpr const char* kNo = "нет";
constexpr const char* kMileageMarker = "<th>Пробег:</th>";
constexpr const char* kFailedLookup = "0";

// A mini-marathon finisher needs this many races to be ranked in stage 2.
constexpr int kMiniRacesNeeded = 3;

struct Counts {
    int shortRaces;  // races 1 … S
    int normal;      // races S+1 … S+O
    int mini;        // races S+O+1 … E
    int total;       // E
};

struct EnglishRow {
    std::size_t player = 0;  // in the series table
    long long shortPoints = 0;
    long long normalPoints = 0;
    long long totalPoints = 0;  // both added
    // The averages; nothing while not worked out or when no race counted.
    std::optional<double> miniSpeed;
    std::optional<double> miniErrorPct;
    std::optional<double> shortSpeed;
    std::optional<double> normalSpeed;
    // From the profiles: the rank the best speed in the normal vocabulary
    // stands for, and the texts of the mileage columns.
    std::optional<std::string> rank;
    std::string normalMileage;
    std::string shortMileage;
    std::string textTotal;
    int place = 0;  // 0 until the stage is sorted
};

struct EnglishColumn {
    enum Kind : std::uint8_t {
        Race,  // what the pages said
        Place,
        ShortPoints,
        NormalPoints,
        TotalPoints,
        MiniSpeed,
        MiniErrorPct,
        ShortSpeed,
        NormalSpeed,
        NormalMileage,
        ShortMileage,
        TextTotal,
    };
    Kind kind = Race;
    RaceBlockColumn race{};
};

// The totals after the races, in their order.
constexpr EnglishColumn::Kind kTotals[] = {
    EnglishColumn::ShortPoints,  EnglishColumn::NormalPoints, EnglishColumn::TotalPoints, EnglishColumn::MiniSpeed,
    EnglishColumn::MiniErrorPct, EnglishColumn::ShortSpeed,   EnglishColumn::NormalSpeed};

const char* headerOf(const EnglishColumn& column)
{
    namespace en = columns::english;
    switch (column.kind) {
    case EnglishColumn::Race: return column.race.header();
    case EnglishColumn::Place: return "";
    case EnglishColumn::ShortPoints: return en::kShortPoints;
    case EnglishColumn::NormalPoints: return en::kNormalPoints;
    case EnglishColumn::TotalPoints: return columns::kGrandTotal;
    case EnglishColumn::MiniSpeed: return en::kMiniSpeed;
    case EnglishColumn::MiniErrorPct: return en::kMiniErrorPct;
    case EnglishColumn::ShortSpeed: return en::kShortSpeed;
    case EnglishColumn::NormalSpeed: return en::kNormalSpeed;
    case EnglishColumn::NormalMileage: return en::kNormalMileage;
    case EnglishColumn::ShortMileage: return en::kShortMileage;
    case EnglishColumn::TextTotal: return en::kTextTotal;
    }
    return "";
}

// sum ÷ divisor to two decimals; a zero is 0, whatever the divisor's sign.
double average(double sum, long long divisor)
{
    const double value = sum / static_cast<double>(divisor);
    if (value == 0)
        return 0;
    return parseDecimalComma(formatDecimalComma(value, 2)).value_or(value);
}

std::string averageText(const std::optional<double>& value)
{
    return value ? shortestForm(*value) : std::string();
}

// Whole error averages get two decimals, so that they line up with the rest
// when the accuracy sheet orders players by text.
std::string errorAverageText(const std::optional<double>& value)
{
    std::string text = averageText(value);
    for (int whole = 0; whole <= 10; ++whole)
        if (text == std::to_string(whole))
            return text + ",00";
    return text;
}

// Stage 1 keeps the players whose total is not "0"; a total of five digits
// shows nothing.
std::string totalText(long long total)
{
    if (total == 0)
        return "0";
    return zeroPaddedTotal(total).value_or(std::string());
}

TableColumns<EnglishRow>::Writer writerOf(const EnglishColumn& column, const PagePlaceSeries& series)
{
    using Row = EnglishRow;
    const auto nonZero = [](long long points, std::string& cell) {
        if (points != 0)
            appendNumber(cell, points);
    };
    switch (column.kind) {
    case EnglishColumn::Race:
        if (column.race.kind == RaceBlockColumn::Rank)
            return [&series, race = column.race](const Row& row, std::string& cell) {
                cell = row.rank ? *row.rank : series.cell(race, row.player);
            };
        return
            [&series, race = column.race](const Row& row, std::string& cell) { cell = series.cell(race, row.player); };
    case EnglishColumn::Place:
        return [](const Row& row, std::string& cell) {
            if (row.place > 0)
                appendNumber(cell, row.place);
        };
    case EnglishColumn::ShortPoints:
        return [nonZero](const Row& row, std::string& cell) { nonZero(row.shortPoints, cell); };
    case EnglishColumn::NormalPoints:
        return [nonZero](const Row& row, std::string& cell) { nonZero(row.normalPoints, cell); };
    case EnglishColumn::TotalPoints:
        return [](const Row& row, std::string& cell) { cell = totalText(row.totalPoints); };
    case EnglishColumn::MiniSpeed: return [](const Row& row, std::string& cell) { cell = averageText(row.miniSpeed); };
    case EnglishColumn::MiniErrorPct:
        return [](const Row& row, std::string& cell) { cell = errorAverageText(row.miniErrorPct); };
    case EnglishColumn::ShortSpeed:
        return [](const Row& row, std::string& cell) { cell = averageText(row.shortSpeed); };
    case EnglishColumn::NormalSpeed:
        return [](const Row& row, std::string& cell) { cell = averageText(row.normalSpeed); };
    case EnglishColumn::NormalMileage: return [](const Row& row, std::string& cell) { cell = row.normalMileage; };
    case EnglishColumn::ShortMileage: return [](const Row& row, std::string& cell) { cell = row.shortMileage; };
    case EnglishColumn::TextTotal: return [](const Row& row, std::string& cell) { cell = row.textTotal; };
    }
    return nullptr;
}

TableColumns<EnglishRow> tableOf(const std::vector<EnglishColumn>& list, const PagePlaceSeries& series,
                                 bool sorted = false)
{
    TableColumns<EnglishRow> table;
    for (const EnglishColumn& column : list)
        table.add(headerOf(column), writerOf(column, series));
    table.setBlankEmpty(sorted);
    return table;
}

// The grid while reading (`width` columns of the races' blocks) or while
// adding up (all of them, and the totals).
std::vector<EnglishColumn> workingColumns(const PagePlaceSeries& series, int width, bool withTotals)
{
    std::vector<EnglishColumn> list;
    for (const RaceBlockColumn& race : series.readingColumns(width))
        list.push_back({EnglishColumn::Race, race});
    if (withTotals)
        for (const EnglishColumn::Kind kind : kTotals)
            list.push_back({kind});
    return list;
}

// The standings: the place, race 1's block, the other races' own six
// columns (all ten, headed by nothing, for races whose file was missing),
// the totals; the profile columns follow.
std::vector<EnglishColumn> finalColumns(const PagePlaceSeries& series)
{
    using R = RaceBlockColumn;
    std::vector<EnglishColumn> list{{EnglishColumn::Place}};
    for (int race = 1; race <= series.count(); ++race) {
        if (race > series.racesStarted()) {
            list.insert(list.end(), 10, EnglishColumn{});
            continue;
        }
        if (race == 1)
            for (const R::Kind kind : {R::RecordList, R::Rank, R::Id, R::Nick})
                list.push_back({EnglishColumn::Race, {kind, race}});
        for (const R::Kind kind : {R::Position, R::Speed, R::Errors, R::ErrorPct, R::Time, R::Points})
            list.push_back({EnglishColumn::Race, {kind, race}});
    }
    for (const EnglishColumn::Kind kind : kTotals)
        list.push_back({kind});
    return list;
}

// The points of races first … first + count − 1.
long long pointsSum(const PagePlaceSeries& series, std::size_t player, int first, int count)
{
    long long sum = 0;
    for (int race = first; race < first + count; ++race)
        sum += series.points(player, race).value_or(0);
    return sum;
}

void addUpPoints(std::vector<EnglishRow>& rows, const PagePlaceSeries& series, const Counts& c, RunHost& host)
{
    host.log(kLogShortPoints);
    for (EnglishRow& row : rows)
        row.shortPoints = pointsSum(series, row.player, 1, c.shortRaces);
    host.log(kLogShortPointsDone);

    host.log(kLogNormalPoints);
    for (EnglishRow& row : rows)
        row.normalPoints = pointsSum(series, row.player, c.shortRaces + 1, c.normal);
    host.log(kLogNormalPointsDone);

    host.log(kLogTotalPoints);
    for (EnglishRow& row : rows)
        row.totalPoints = row.shortPoints + row.normalPoints;
    host.log(kLogTotalPointsDone);
}

// A race's origin for the message of a number that is not one.
auto originOf(const PagePlaceSeries& series, std::size_t player, int race, const char* field)
{
    return [&series, player, race, field] {
        return CellOrigin{series.files().fileName(race), series.player(player)->nick, field};
    };
}

// The speed and error averages over the mini-marathons: a race without a
// speed lowers the divisor by one, a speed of "0" by two and ends the walk,
// as does an error percentage "нет".
void averageMini(EnglishRow& row, const PagePlaceSeries& series, const Counts& c)
{
    long long divisor = c.mini;
    long long speedSum = 0;
    double errorSum = 0;
    for (int race = c.shortRaces + c.normal + 1; race <= c.total; ++race) {
        const RaceEntry* entry = series.entry(row.player, race);
        if (!entry || entry->speed.empty()) {
            --divisor;
        } else if (entry->speed == "0") {
            divisor -= 2;
            break;
        } else {
            speedSum += entry->speedOrFail(originOf(series, row.player, race, columns::kSpeed));
        }
        if (!entry || entry->errorPct.empty())
            continue;
        if (entry->errorPct == kNo)
            break;
        errorSum += entry->errorPctOrFail(originOf(series, row.player, race, columns::kErrorPct));
    }
    if (divisor == 0)
        return;
    row.miniSpeed = average(static_cast<double>(speedSum), divisor);
    row.miniErrorPct = average(errorSum, divisor);
}

// The average speed over races first … first + count − 1.
std::optional<double> speedAverage(const EnglishRow& row, const PagePlaceSeries& series, int first, int count)
{
    long long divisor = count;
    long long sum = 0;
    for (int race = first; race < first + count; ++race) {
        const RaceEntry* entry = series.entry(row.player, race);
        if (!entry || entry->speed.empty()) {
            --divisor;
        } else if (entry->speed == "0") {
            divisor -= 2;
            break;
        } else {
            sum += entry->speedOrFail(originOf(series, row.player, race, columns::kSpeed));
        }
    }
    if (divisor == 0)
        return std::nullopt;
    return average(static_cast<double>(sum), divisor);
}

// The totals, row by row and column by column: a number that is no number
// ends the run with the rows worked out so far.
void writeTotals(std::vector<EnglishRow>& rows, const PagePlaceSeries& series, const Counts& c, RunHost& host)
{
    host.log(kLogTotals);
    host.log(kLogTotalsDone);

    addUpPoints(rows, series, c, host);

    host.log(kLogMiniAverage);
    for (EnglishRow& row : rows)
        averageMini(row, series, c);
    host.log(kLogMiniAverageDone);

    host.log(kLogShortAverage);
    for (EnglishRow& row : rows)
        row.shortSpeed = speedAverage(row, series, 1, c.shortRaces);
    host.log(kLogShortAverageDone);

    host.log(kLogNormalAverage);
    for (EnglishRow& row : rows)
        row.normalSpeed = speedAverage(row, series, c.shortRaces + 1, c.normal);
    host.log(kLogNormalAverageDone);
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

// The profile lookups, one phase per vocabulary; each phase's columns join
// the standings before its pages are asked for.
class Profiles {
public:
    Profiles(std::vector<EnglishRow>& rows, std::vector<EnglishColumn>& list, const PagePlaceSeries& series,
             RunHost& host)
        : rows_(rows), list_(list), series_(series), host_(host), lookups_(host)
    {
    }

    // Mileage in the normal vocabulary, and the rank that the best speed
    // there stands for. A failed lookup or a best speed that is no whole
    // number leaves "0" in the mileage column and the rank from the race
    // pages.
    void normalVocabulary()
    {
        list_.push_back({EnglishColumn::NormalMileage});
        const auto responses = fetch(kGameVoc5539, kNormalMileageCaption);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            EnglishRow& row = rows_[i];
            const ProfileResponse* response = responseOf(responses, i);
            const auto best = response ? parseWholeNumber(extractBestSpeed(response->pageText)) : std::nullopt;
            if (!best) {
                row.normalMileage = kFailedLookup;
                continue;
            }
            row.normalMileage = extractMileage(response->pageText, false);
            row.rank = speedRank(*best);
        }
        host_.setCaption(kModeCaption);
    }

    // Mileage in the short-texts vocabulary and, when asked for, the total
    // of texts from the same page. A failed lookup leaves "0" in the last
    // column.
    void shortVocabulary(bool withTotal)
    {
        host_.setCaption(kShortPhaseCaption);
        list_.push_back({EnglishColumn::ShortMileage});
        if (withTotal)
            list_.push_back({EnglishColumn::TextTotal});
        const auto responses = fetch(kGameVoc14878, kShortMileageCaption);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            EnglishRow& row = rows_[i];
            const ProfileResponse* response = responseOf(responses, i);
            if (!response) {
                (withTotal ? row.textTotal : row.shortMileage) = kFailedLookup;
                continue;
            }
            const std::string& page = response->pageText;
            // A page without the mileage row is a player who never typed there.
            row.shortMileage = page.find(kMileageMarker) == std::string::npos ? std::string(kFailedLookup)
                                                                              : extractMileage(page, true);
            if (withTotal)
                if (auto total = extractTextTotal(page))
                    row.textTotal = std::move(*total);
        }
        host_.setCaption(kModeCaption);
    }

    void textTotals()
    {
        host_.setCaption(kTotalPhaseCaption);
        list_.push_back({EnglishColumn::TextTotal});
        const auto responses = fetch(kGameVoc14878, nullptr);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const ProfileResponse* response = responseOf(responses, i);
            if (!response)
                rows_[i].textTotal = kFailedLookup;
            else if (auto total = extractTextTotal(response->pageText))
                rows_[i].textTotal = std::move(*total);
        }
        host_.setCaption(kModeCaption);
    }

    void reportFailures() { lookups_.reportFailures(); }

private:
    // One profile page per row; nothing when no site is set. The gauge
    // follows the rows.
    std::optional<std::vector<ProfileResponse>> fetch(const char* gameType, const char* captionHead)
    {
        std::vector<ProfileRequest> requests;
        requests.reserve(rows_.size());
        for (const EnglishRow& row : rows_)
            requests.push_back({series_.player(row.player)->id, gameType});
        std::function<std::string(std::size_t)> caption;
        if (captionHead)
            caption = [this, captionHead](std::size_t index) {
                return captionHead + series_.player(rows_[index].player)->nick + kCaptionTail;
            };
        return lookups_.fetchPhase(requests, static_cast<int>(requests.size()), caption);
    }

    // A row's response, or null when its lookup failed or never ran.
    static const ProfileResponse* responseOf(const std::optional<std::vector<ProfileResponse>>& responses,
                                             std::size_t i)
    {
        if (!responses)
            return nullptr;
        const ProfileResponse& r = (*responses)[i];
        return r.ok ? &r : nullptr;
    }

    std::vector<EnglishRow>& rows_;
    std::vector<EnglishColumn>& list_;
    const PagePlaceSeries& series_;
    RunHost& host_;
    ProfileLookups lookups_;
};

// Stage 1: the players with points, most points first, the totals compared
// as their column's text. Returns whether the rows went through the sort.
bool keepStageOne(std::vector<EnglishRow>& rows, const TableColumns<EnglishRow>& table)
{
    std::erase_if(rows, [](const EnglishRow& row) { return row.totalPoints == 0; });
    if (rows.empty())
        return false;
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const EnglishRow& row : rows)
        keys.push_back(totalText(row.totalPoints));
    placeInOrder(rows, orderRowsByText(
                           keys, [&](std::size_t i) { return table.rowText(rows[i]); }, true));
    return true;
}

// Stage 2: the players who finished at least three mini-marathons, fastest
// average first; a race counts as finished where its speed column (one of
// those from the first mini-marathon's place in the standings on) has a
// speed other than "0". Returns whether the rows went through the sort.
bool keepStageTwo(std::vector<EnglishRow>& rows, const std::vector<EnglishColumn>& list,
                  const TableColumns<EnglishRow>& table, const PagePlaceSeries& series, const Counts& c)
{
    std::vector<int> speedRaces;
    for (std::size_t col = static_cast<std::size_t>(6 * (c.shortRaces + c.normal) + 5); col < list.size(); ++col)
        if (list[col].kind == EnglishColumn::Race && list[col].race.kind == RaceBlockColumn::Speed)
            speedRaces.push_back(list[col].race.race);
    std::erase_if(rows, [&](const EnglishRow& row) {
        int finished = c.mini;
        for (const int race : speedRaces) {
            const RaceEntry* entry = series.entry(row.player, race);
            if (!entry || entry->speed.empty() || entry->speed == "0")
                --finished;
        }
        return finished < kMiniRacesNeeded;
    });
    if (rows.empty())
        return false;
    placeInOrder(rows,
                 orderRows(
                     rows.size(),
                     [&](std::size_t a, std::size_t b) { return compareNumbers(rows[a].miniSpeed, rows[b].miniSpeed); },
                     [&](std::size_t i) { return table.rowText(rows[i]); }, true));
    std::erase_if(rows, [](const EnglishRow& row) { return !row.miniSpeed; });
    return true;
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

    const RaceFiles files(input.firstRaceFile);
    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    host.log(kLogPickedFile + files.pickedPathText());
    host.showGauge(c.total);

    PagePlaceSeries series(files, c.total, {PlacementPolicy::RecordList::Bars, PlacementPolicy::SpareRow::Never});
    std::vector<EnglishRow> rows;
    const auto makeRows = [&] {
        rows.reserve(series.table().size());
        for (const std::size_t player : series.playerRows())
            rows.emplace_back().player = player;
    };
    try {
        series.read(kMissingEndingWarn, settings.speedLimit, host, state.authors);
    } catch (...) {
        makeRows();
        state.results = tableOf(workingColumns(series, 7 * c.total + 7, false), series).grid(rows);
        throw;
    }
    makeRows();
    host.log(kLogFilled);

    try {
        writeTotals(rows, series, c, host);
    } catch (...) {
        state.results = tableOf(workingColumns(series, 10 * c.total + 10, true), series).grid(rows);
        throw;
    }

    host.log(kLogDeletingFirst);
    host.log(kLogDeletedFirst);
    host.log(kLogCopies);
    host.log(kLogCopiesDone);

    std::vector<EnglishColumn> list = finalColumns(series);
    try {
        Profiles profiles(rows, list, series, host);
        if (settings.normalMileage)
            profiles.normalVocabulary();
        if (settings.noErrorMileage)
            profiles.shortVocabulary(settings.totalMileage);
        else if (settings.totalMileage)
            profiles.textTotals();
        profiles.reportFailures();
    } catch (...) {
        state.results = tableOf(list, series).grid(rows);
        throw;
    }

    // Both stages start from the same standings; ties go by the row's text.
    const TableColumns<EnglishRow> unsorted = tableOf(list, series);
    std::vector<EnglishRow> stageTwo = rows;
    const bool stageOneSorted = keepStageOne(rows, unsorted);
    const bool stageTwoSorted = keepStageTwo(stageTwo, list, unsorted, series, c);
    state.results = tableOf(list, series, stageOneSorted).grid(rows);
    stageTwoStandings(state) = tableOf(list, series, stageTwoSorted).grid(stageTwo);

    host.fitGrid(state.results);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
