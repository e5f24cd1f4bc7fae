#include "competitions/Blitz.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "competitions/PagePlaceSeries.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "run/TableColumns.h"

#include <algorithm>
#include <variant>

namespace tabulon {

namespace {

constexpr const char* kCaption = "Tabulon [Blitz]";
constexpr const char* kLogMode = "Выбран режим Blitz";

// The summary columns after the races, while the run works.
constexpr const char* kSummaryHeaders[] = {columns::blitz::kNoErrorRaces,   columns::blitz::kNoErrorPoints,
                                           columns::blitz::kNoErrorAverage, columns::blitz::kNormalRaces,
                                           columns::blitz::kNormalPoints,   columns::blitz::kNormalAverage,
                                           columns::blitz::kBestSpeed,      columns::kGrandTotal};
constexpr int kBestSummary = 6;  // the best speed among them

// The standings' column the sort reads and pads.
constexpr int kFinalSpeed = kBlitzColumns.speed;

const char* const kUnits[] = {"первой", "второй",  "третьей", "четвертой", "пятой",
                              "шестой", "седьмой", "восьмой", "девятой"};
const char* const kTeens[] = {"десятой",     "одиннадцатой", "двенадцатой", "тринадцатой",   "четырнадцатой",
                              "пятнадцатой", "шестнадцатой", "семнадцатой", "восемнадцатой", "девятнадцатой"};

struct BlitzRow {
    std::size_t player = PagePlaceSeries::kNoPlayer;
    std::optional<long long> best;  // once the best speeds are in
    int place = 0;                  // 0 until the standings are sorted
};

// The place column, one of the summary columns (only the best speed has
// cells), or a column of the pages.
struct Place {};
struct Summary {
    int index;  // in kSummaryHeaders
};
using BlitzColumn = std::variant<Place, Summary, RaceBlockColumn>;

// `padded`: two-digit best speeds get a "0" in front, so that they sort
// below three digits.
TableColumns<BlitzRow> tableOf(const std::vector<BlitzColumn>& list, const PagePlaceSeries& series, bool padded,
                               bool sorted)
{
    TableColumns<BlitzRow> table;
    for (const BlitzColumn& column : list) {
        if (std::holds_alternative<Place>(column)) {
            table.add("", [](const BlitzRow& row, std::string& cell) {
                if (row.place > 0)
                    appendNumber(cell, row.place);
            });
        } else if (const auto* summary = std::get_if<Summary>(&column)) {
            const char* header = kSummaryHeaders[summary->index];
            if (summary->index != kBestSummary) {
                table.add(header);
                continue;
            }
            table.add(header, [padded](const BlitzRow& row, std::string& cell) {
                if (!row.best)
                    return;
                std::string text = std::to_string(*row.best);
                cell = padded && utf8::length(text) == 2 ? "0" + text : text;
            });
        } else {
            const RaceBlockColumn race = std::get<RaceBlockColumn>(column);
            table.add(race.header(), [race, &series](const BlitzRow& row, std::string& cell) {
                cell = series.cell(race, row.player);
            });
        }
    }
    table.setBlankEmpty(sorted);
    return table;
}

// The grid while the run works: the races in blocks of ten, `width`
// columns of it, the summary columns when `withSummary`.
std::vector<BlitzColumn> workingColumns(const PagePlaceSeries& series, int width, bool withSummary)
{
    std::vector<BlitzColumn> list;
    for (const RaceBlockColumn& column : series.readingColumns(width))
        list.emplace_back(column);
    if (withSummary)
        for (int i = 0; i < static_cast<int>(std::size(kSummaryHeaders)); ++i)
            list.emplace_back(Summary{i});
    return list;
}

// The standings: the place, the player's own cells, the columns of the
// races whose files were missing (they have no headers to go by) and the
// best speed.
std::vector<BlitzColumn> finalColumns(const PagePlaceSeries& series)
{
    std::vector<BlitzColumn> list{Place{}};
    if (series.racesStarted() >= 1)
        for (const auto kind :
             {RaceBlockColumn::RecordList, RaceBlockColumn::Rank, RaceBlockColumn::Id, RaceBlockColumn::Nick})
            list.emplace_back(RaceBlockColumn{kind, 1});
    const int missing = series.count() - series.racesStarted();
    list.insert(list.end(), static_cast<std::size_t>(10 * std::max(missing, 0)), RaceBlockColumn{});
    list.emplace_back(Summary{kBestSummary});
    return list;
}

// The best speed of the races with points; a race that scored "0" counts as
// well. A speed that is no number is passed over.
long long bestSpeed(const PagePlaceSeries& series, std::size_t player)
{
    long long best = 0;
    for (int race = 1; race <= series.count(); ++race) {
        if (!series.points(player, race))
            continue;
        if (const auto speed = series.entry(player, race)->speedNumber())
            best = std::max<long long>(best, *speed);
    }
    return best;
}

// Drops, from the last row up, the rows whose speeds add up to 0; the walk
// stops at a speed of "0". A speed that is no number ends the run with the
// rows found below it dropped.
void dropRowsWithoutSpeed(std::vector<BlitzRow>& rows, const PagePlaceSeries& series)
{
    std::vector<char> drop(rows.size());
    const auto dropFound = [&] {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!drop[i])
                rows[kept++] = rows[i];
        rows.resize(kept);
    };
    try {
        for (std::size_t i = rows.size(); i-- > 0;) {
            long long sum = 0;
            for (int race = 1; race <= series.count(); ++race) {
                const RaceEntry* entry = series.entry(rows[i].player, race);
                if (!entry || entry->speed.empty())
                    continue;
                if (entry->speed == "0")
                    break;
                sum += entry->speedOrFail([&] {
                    return CellOrigin{series.files().fileName(race), series.player(rows[i].player)->nick,
                                      columns::kSpeed};
                });
            }
            drop[i] = sum == 0;
        }
    } catch (...) {
        dropFound();
        throw;
    }
    dropFound();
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
    state.forumLink = input.forumLink;
    state.raceOrdinal = raceOrdinalWord(fieldNumber(input.count("race-number"), "номер гонки"));

    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    const RaceFiles files(input.firstRaceFile);
    host.log(kLogPickedFile + files.pickedPathText());
    const int count = countValue(input.count("races"), "заездов");
    host.showGauge(count);

    PagePlaceSeries series(files, count,
                           {PlacementPolicy::RecordList::Commas, PlacementPolicy::SpareRow::AfterKnownPlayer});
    std::vector<BlitzRow> rows;
    const auto makeRows = [&] {
        for (const std::size_t player : series.playerRows())
            rows.push_back({player, std::nullopt, 0});
    };
    try {
        series.read(kMissingEndingWarn, input.speedLimit ? *input.speedLimit : kBlitzDefaultSpeedLimit, host,
                    state.authors);
    } catch (...) {
        makeRows();
        state.results = tableOf(workingColumns(series, 7 * count + 7, false), series, false, false).grid(rows);
        throw;
    }
    makeRows();

    host.log(kLogFilled);
    host.log("Выводим итоговую колонку");
    host.log("Закончили выводить итоговую колонку");

    host.log("Считаем лучшую скорость");
    for (BlitzRow& row : rows)
        row.best = bestSpeed(series, row.player);
    host.log("Закончили считать лучшую скорость");

    try {
        dropRowsWithoutSpeed(rows, series);
    } catch (...) {
        state.results = tableOf(workingColumns(series, 10 * count + 10, true), series, false, false).grid(rows);
        throw;
    }

    host.log("удаляем лишние столбцы вначале");
    host.log("Закончили удалять лишние столбцы вначале");
    host.log("Удаляем дубликаты столбца Время");
    host.log("Закончили удалять дубликаты столбца Время");
    host.log("Удаляем дубликаты столбцов Ник ИД Ранг Рекорд");
    host.log("Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд");
    host.log("При необходимости удаляем столбец очки");
    host.log("При необходимости удаляем столбец %ош");
    host.log("Закончили удалять столбец %ош");
    host.log("При необходимости удаляем столбец ош");
    host.log("Закончили удалять столбец ош");
    host.log("При необходимости удаляем столбец ск");
    host.log("Закончили удалять столбец ск");
    host.log("При необходимости удаляем столбец ПОЗИЦИЯ");
    host.log("Закончили удалять столбец ПОЗИЦИЯ");

    // Fastest first, by the text of the speed column (the best speed, or a
    // blank column when race files were missing).
    const std::vector<BlitzColumn> list = finalColumns(series);
    const bool padded = static_cast<int>(list.size()) - 1 == kFinalSpeed;
    const bool sorted = !rows.empty();
    if (sorted) {
        const TableColumns<BlitzRow> table = tableOf(list, series, padded, false);
        std::vector<std::string> keys;
        keys.reserve(rows.size());
        for (const BlitzRow& row : rows)
            keys.push_back(kFinalSpeed < table.size() ? table.cell(kFinalSpeed, row) : std::string());
        const auto order = orderRowsByText(
            keys, [&](std::size_t i) { return table.rowText(rows[i]); }, true);
        std::vector<BlitzRow> ordered;
        ordered.reserve(rows.size());
        for (const std::size_t i : order) {
            ordered.push_back(rows[i]);
            ordered.back().place = static_cast<int>(ordered.size());
        }
        rows = std::move(ordered);
    }
    state.results = tableOf(list, series, padded, sorted).grid(rows);

    host.fitGrid(state.results);
    host.showResultsGrid();
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
