/*
 * Reads a series of races, adds up each player's speeds and errors, and lays the outcome out as a
 * list of column kinds from which headers and cell writers follow. readAndSum() has to run first:
 * it sets the race count, makes rows that point into the series table, sums them and drops those
 * without a speed. finalColumns(), sortByText() and table() then work on the rows that are left. A
 * failure while reading, summing or dropping puts the grid of that step into state.results and is
 * thrown on. finish() fits whatever grid state.results holds, so the caller fills it beforehand.
 */
#include "competitions/SpeedRaces.h"

#include "common/Convert.h"
#include "grid/GridOps.h"
#include "run/ColumnNames.h"
#include "run/RunInput.h"
#include "run/RunSteps.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tabulon {

namespace {

// The page texts that end a player's adding up (compared as views: a text of
// another length is told at once).
constexpr std::string_view kNo = "нет";
constexpr std::string_view kZero = "0";

// The reading layout: eight columns in front of the races, eight per race;
// while reading, the grid shows seven per race and seven more.
constexpr int kLeadingColumns = 8;
// With 3 races this is 28, while readingColumns() gives 8 + 3 * 8 + 1 = 33, so the cut in
// workingColumns() takes off the last 5.
int columnsShownWhileReading(int count)
{
    return 7 * count + 7;
}

// An average read back from its fixed form, with its shortest form;
// nothing when the division or the conversion fails, which leaves the
// row's totals empty.
std::optional<RoundedDecimal> roundedAverage(double sum, int divisor, int decimals)
{
    const double value = sum / divisor;
    // sumRow() takes 1 or 2 off the divisor, so it can reach 0: two races with the speeds 300 and
    // then "0" leave 2 - 2 = 0, and the row gets no average.
    if (divisor == 0 || !std::isfinite(value))
        return std::nullopt;
    return roundDecimal(value, decimals);
}

const RaceEntry* entryOf(const SpeedRaceRow& row, int race)
{
    return row.player ? row.player->entry(race) : nullptr;
}

const std::string& textOf(const RaceEntry* entry, std::string RaceEntry::*field)
{
    // Static, because the function returns a reference that has to stay valid when there is no
    // entry.
    static const std::string kNone;
    return entry ? entry->*field : kNone;
}

// Some kinds share a header, as PreviousTime does with RecordList, so a column has to be found by
// its kind and not by its caption.
const char* headerOf(SpeedColumn::Kind kind)
{
    switch (kind) {
    case SpeedColumn::Blank:
    case SpeedColumn::Place: return "";
    case SpeedColumn::HeadedPlace: return columns::kMarathonPlace;
    case SpeedColumn::RecordList:
    case SpeedColumn::PreviousTime: return columns::kRecord;
    case SpeedColumn::Position: return columns::kPosition;
    case SpeedColumn::Nick:
    case SpeedColumn::NickCopy: return columns::kNick;
    case SpeedColumn::Id:
    case SpeedColumn::IdCopy: return columns::kId;
    case SpeedColumn::Rank:
    case SpeedColumn::RankCopy: return columns::kRank;
    case SpeedColumn::Speed: return columns::kSpeed;
    case SpeedColumn::Errors: return columns::kErrors;
    case SpeedColumn::ErrorPct: return columns::kErrorPct;
    case SpeedColumn::LastTime: return columns::kRaceTime;
    case SpeedColumn::PaddedAverage:
    case SpeedColumn::PlainAverage: return columns::kMarathonAverage;
    case SpeedColumn::ErrorTotal: return columns::kErrorTotal;
    case SpeedColumn::AverageErrorPct: return columns::kAverageErrorPct;
    case SpeedColumn::RacesDriven: return columns::kRacesDriven;
    case SpeedColumn::Credited: return columns::kCreditedSpeed;
    }
    return "";
}

// Whole percentages up to 10 get two decimals so that they sort among the
// others.
std::string percentText(std::string shortest)
{
    // "5" becomes "5,00" and "10" becomes "10,00"; "4,25" and "12" stay as they are.
    const bool whole = shortest == "10" || (shortest.size() == 1 && shortest[0] >= '0' && shortest[0] <= '9');
    if (whole)
        shortest += ",00";
    return shortest;
}

TableColumns<SpeedRaceRow>::Writer writerOf(SpeedColumn column, const SeriesTable& table)
{
    using Row = SpeedRaceRow;
    const int race = column.race;
    // Captures the race and the member by value, since the writer outlives this call.
    const auto field = [race](std::string RaceEntry::*member) {
        return [race, member](const Row& row, std::string& cell) { cell = textOf(entryOf(row, race), member); };
    };
    // The totals show once the row has been added up and has an average.
    const auto summed = [](const Row& row) { return row.totalsDone && row.average; };
    switch (column.kind) {
    case SpeedColumn::Blank:
    case SpeedColumn::NickCopy:
    case SpeedColumn::IdCopy:
    case SpeedColumn::RankCopy: return nullptr;
    case SpeedColumn::Place:
    case SpeedColumn::HeadedPlace:
        return [](const Row& row, std::string& cell) {
            if (row.place > 0)
                appendNumber(cell, row.place);
        };
    case SpeedColumn::RecordList:
        // Holds the series table by reference, so a TableColumns made from these writers must not
        // outlive the series it came from.
        return [&table](const Row& row, std::string& cell) {
            if (row.player)
                table.appendRecordList(cell, *row.player);
        };
    case SpeedColumn::Nick: return [](const Row& row, std::string& cell) { cell = row.nick(); };
    case SpeedColumn::Id:
        return [](const Row& row, std::string& cell) {
            if (row.player)
                cell = row.player->id;
        };
    case SpeedColumn::Rank:
        return [](const Row& row, std::string& cell) {
            if (row.player)
                cell = row.player->rank;
        };
    case SpeedColumn::PreviousTime:
    case SpeedColumn::LastTime: return field(&RaceEntry::time);
    case SpeedColumn::Position: return field(&RaceEntry::position);
    case SpeedColumn::Speed: return field(&RaceEntry::speed);
    case SpeedColumn::Errors: return field(&RaceEntry::errors);
    case SpeedColumn::ErrorPct: return field(&RaceEntry::errorPct);
    case SpeedColumn::PaddedAverage:
        return [summed](const Row& row, std::string& cell) {
            if (!summed(row))
                return;
            // 95,5 is written as 095,5, which gives it as many digits before the comma as an
            // average of 100 or more.
            if (*row.average < 100)
                cell += '0';
            cell += row.averageForm;
        };
    case SpeedColumn::PlainAverage:
        return [summed](const Row& row, std::string& cell) {
            if (summed(row))
                cell = row.averageForm;
        };
    case SpeedColumn::ErrorTotal:
        return [summed](const Row& row, std::string& cell) {
            if (summed(row))
                appendNumber(cell, row.errorTotal);
        };
    case SpeedColumn::AverageErrorPct:
        return [summed](const Row& row, std::string& cell) {
            if (summed(row) && row.averageErrorPct)
                cell = row.errorPctForm;
        };
    case SpeedColumn::RacesDriven:
        return [summed](const Row& row, std::string& cell) {
            if (!summed(row))
                return;
            // 7 races are written as "07" and 12 as "12"; 0 stays a single "0".
            const int races = row.racesWithPct;
            if (races >= 1 && races <= 9)
                cell += '0';
            appendNumber(cell, races);
        };
    case SpeedColumn::Credited: return [](const Row& row, std::string& cell) { cell = row.credited; };
    }
    return nullptr;
}

bool isKind(const SpeedColumn& column, std::initializer_list<SpeedColumn::Kind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), column.kind) != kinds.end();
}

}  // namespace

const std::string& SpeedRaceRow::nick() const
{
    static const std::string kNone;
    return player ? player->nick : kNone;
}

// Returns the first match: for a kind that repeats, such as Speed, that is the column of the
// earliest race in the list.
int columnOf(const std::vector<SpeedColumn>& list, SpeedColumn::Kind kind)
{
    for (std::size_t c = 0; c < list.size(); ++c)
        if (list[c].kind == kind)
            return static_cast<int>(c);
    return -1;
}

// Input, host, state and mode are kept as references, so all four have to outlive the series.
SpeedRaceSeries::SpeedRaceSeries(const RunInput& input, RunHost& host, RunState& state, const SpeedRaceMode& mode)
    : input_(input), host_(host), state_(state), mode_(mode), files_(input.firstRaceFile),
      table_({PlacementPolicy::RecordList::Bars, PlacementPolicy::SpareRow::AfterKnownPlayer})
{
}

// The width does not depend on how many races have started: 8 leading columns, 8 per race and one
// more, 25 for two races. The columns added or cut later rely on that.
std::vector<SpeedColumn> SpeedRaceSeries::readingColumns() const
{
    std::vector<SpeedColumn> list(kLeadingColumns);
    const int started = table_.racesStarted();
    for (int race = 1; race <= count_; ++race) {
        // A race not yet started takes eight blank columns, which keeps the width the same.
        if (race > started) {
            list.insert(list.end(), 8, SpeedColumn{});
            continue;
        }
        // Each block opens with the time of the race before it. Race 1 has none and shows the
        // record list there, and the time of the last started race needs the extra LastTime column
        // behind its block.
        const bool first = race == 1;
        list.push_back(first ? SpeedColumn{SpeedColumn::RecordList} : SpeedColumn{SpeedColumn::PreviousTime, race - 1});
        list.push_back({SpeedColumn::Position, race});
        list.push_back({first ? SpeedColumn::Nick : SpeedColumn::NickCopy});
        list.push_back({first ? SpeedColumn::Id : SpeedColumn::IdCopy});
        list.push_back({first ? SpeedColumn::Rank : SpeedColumn::RankCopy});
        list.push_back({SpeedColumn::Speed, race});
        list.push_back({SpeedColumn::Errors, race});
        list.push_back({SpeedColumn::ErrorPct, race});
        if (race == started)
            list.push_back({SpeedColumn::LastTime, race});
    }
    // Without a started race there is no LastTime column; a blank one stands in for it.
    if (started == 0)
        list.emplace_back();
    return list;
}

std::vector<SpeedColumn> SpeedRaceSeries::workingColumns(bool withTotals) const
{
    std::vector<SpeedColumn> list = readingColumns();
    // The totals go behind the full reading layout, uncut. Without them the list is cut, and the
    // max keeps a negative count from becoming a huge size: a count of -2 would ask for -7
    // columns.
    if (withTotals)
        list.insert(list.end(), mode_.totals.begin(), mode_.totals.end());
    else if (static_cast<int>(list.size()) > columnsShownWhileReading(count_))
        list.resize(static_cast<std::size_t>(std::max(0, columnsShownWhileReading(count_))));
    return list;
}

TableColumns<SpeedRaceRow> SpeedRaceSeries::table(const std::vector<SpeedColumn>& list) const
{
    TableColumns<SpeedRaceRow> t;
    for (const SpeedColumn& column : list)
        t.add(headerOf(column.kind), writerOf(column, table_));
    t.setBlankEmpty(sorted_);
    return t;
}

// The rows point at players held by table_, so they are made once reading has ended, whether it
// finished or failed. The spare row comes last, with a null player.
void SpeedRaceSeries::makeRows()
{
    rows_.clear();
    rows_.reserve(table_.size() + 1);
    for (const SeriesPlayer& player : table_.players()) {
        rows_.emplace_back();
        rows_.back().player = &player;
    }
    if (table_.spareRow())
        rows_.emplace_back();
}

void SpeedRaceSeries::readAndSum()
{
    host_.setCaption(mode_.caption);
    host_.log(mode_.firstLog);
    host_.hideTabs();
    host_.log(kLogPickedFile + files_.pickedPathText());
    // A count that is no whole number throws here, ahead of the try below, so state.results is
    // left untouched.
    count_ = countValue(input_.count("races"), mode_.countField);
    host_.showGauge(count_);

    try {
        table_.read(files_, count_, kMissingEndingPlain, host_, ParserVariant::Full, state_.authors);
    } catch (...) {
        // The players read before the failure still get rows, so the grid shows them without
        // totals.
        makeRows();
        state_.results = table(workingColumns(false)).grid(rows_);
        throw;
    }
    host_.log(kLogFilled);
    host_.log("Подсчитываем средние");

    makeRows();
    for (SpeedRaceRow& row : rows_) {
        try {
            sumRow(row);
        } catch (...) {
            // The totals get their headers once the first row is added up.
            state_.results = table(workingColumns(&row != &rows_.front())).grid(rows_);
            throw;
        }
        // Set only after sumRow() has returned, so a row that failed shows no totals in the grid
        // made by the catch.
        row.totalsDone = true;
    }
    // Taken before the drop, so finalColumns() keeps the totals even if no row is left afterwards.
    summed_ = !rows_.empty();
    dropRowsWithoutSpeed();
}

// Adds up one row and divides by the races that count. The divisor starts at the race count and
// loses 1 for a race without an entry or speed: 300, nothing, 330 and 360 over four races give 990
// / 3 = 330. A speed of "0", or "нет" in a column that is read as a number, takes off 2 and ends
// the loop, so later races change neither the sums nor the divisor.
void SpeedRaceSeries::sumRow(SpeedRaceRow& row) const
{
    int divisor = count_;
    long long speed = 0;
    long long errors = 0;
    double pct = 0;
    int racesWithPct = 0;
    const std::string& nick = row.nick();
    for (int race = 1; race <= count_; ++race) {
        const RaceEntry* entry = entryOf(row, race);
        // Wraps the origin in a callable, so the file name and nick are put together only when it
        // is called.
        const auto origin = [&](const char* field) {
            return [&, field] { return CellOrigin{files_.fileName(race), nick, field}; };
        };
        if (!entry) {
            divisor -= 1;
            continue;
        }
        if (!entry->speed.empty()) {
            if (entry->speed == kZero) {
                divisor -= 2;
                break;
            }
            speed += entry->speedOrFail(origin(columns::kSpeed));
        } else {
            divisor -= 1;
        }
        if (!entry->errors.empty()) {
            // The speed of this race has already been added and stays in the sum.
            if (entry->errors == kNo) {
                divisor -= 2;
                break;
            }
            errors += entry->errorsOrFail(origin(columns::kErrors));
        }
        if (!entry->errorPct.empty()) {
            // In this mode the percentage is not read as a number; a cell that holds anything
            // counts as a race driven.
            if (!mode_.readsErrorPct) {
                ++racesWithPct;
                continue;
            }
            if (entry->errorPct == kNo) {
                divisor -= 2;
                break;
            }
            pct += entry->errorPctOrFail(origin(columns::kErrorPct));
        }
    }
    row.errorTotal = errors;
    row.racesWithPct = racesWithPct;
    // A sum of 0 gets the average 0 without a division, whatever the divisor has come down to.
    if (speed == 0) {
        row.average = 0.0;
        row.averageForm = shortestForm(0.0);
    } else if (auto average = roundedAverage(static_cast<double>(speed), divisor, 2)) {
        row.average = average->value;
        row.averageForm = std::move(average->shortest);
    }
    // Without an average the row shows no totals, so the percentage is not worked out either.
    if (!mode_.readsErrorPct || !row.average)
        return;
    if (auto errorPct = roundedAverage(pct, divisor, 3)) {
        row.averageErrorPct = errorPct->value;
        row.errorPctForm = percentText(std::move(errorPct->shortest));
    }
}

// Marks the rows whose speeds add up to 0 and deletes them together. The spare row has no entries,
// so its sum stays 0 and it goes too; the rows left all have a player.
void SpeedRaceSeries::dropRowsWithoutSpeed()
{
    // From the last row up, as the rows were deleted one by one; a speed
    // that is no number ends the run with the rows found so far gone.
    std::vector<char> drop(rows_.size());
    // Rows not yet looked at are unmarked. If row 2 of 0 to 4 fails, rows 4 and 3 go if they were
    // marked, and rows 0 to 2 stay.
    const auto dropFound = [&] { dropMarked(rows_, drop); };
    try {
        for (std::size_t i = rows_.size(); i-- > 0;) {
            const SpeedRaceRow& row = rows_[i];
            long long sum = 0;
            for (int race = 1; race <= count_; ++race) {
                const RaceEntry* entry = entryOf(row, race);
                if (!entry || entry->speed.empty())
                    continue;
                // Speeds after a "0" do not count: "0" followed by 300 still drops the row.
                if (entry->speed == kZero)
                    break;
                // sumRow() stops at "нет" among the errors and this loop does not, so a bad speed
                // in a later race can fail here for the first time.
                sum += entry->speedOrFail([&] {
                    return CellOrigin{files_.fileName(race), row.nick(), columns::kSpeed};
                });
            }
            drop[i] = sum == 0;
        }
    } catch (...) {
        dropFound();
        state_.results = table(workingColumns(true)).grid(rows_);
        throw;
    }
    dropFound();
}

// For Survival with two races this leaves the place, record list, nick, id, rank, then speed,
// errors and percentage twice, then races driven, error total, average and `last`: 15 columns.
std::vector<SpeedColumn> SpeedRaceSeries::finalColumns(std::optional<SpeedColumn> last) const
{
    const std::vector<SpeedColumn> working = workingColumns(summed_);
    std::vector<SpeedColumn> list{{SpeedColumn::Place}};
    for (std::size_t c = kLeadingColumns; c < working.size(); ++c)
        if (!isKind(working[c], {SpeedColumn::Position, SpeedColumn::PreviousTime, SpeedColumn::LastTime}))
            list.push_back(working[c]);
    // Has to come before the copies go, since without totals the cut list can end in a copy. With
    // 3 started races it ends at column 27, counted from 0, an IdCopy; replacing later would
    // overwrite the percentage of race 2 instead.
    if (last)
        list.back() = *last;
    std::erase_if(list, [](const SpeedColumn& column) {
        return isKind(column, {SpeedColumn::NickCopy, SpeedColumn::IdCopy, SpeedColumn::RankCopy});
    });
    return list;
}

void SpeedRaceSeries::sortByText(const std::vector<SpeedColumn>& list, SpeedColumn::Kind kind, bool descending)
{
    const int key = columnOf(list, kind);
    // Rejects both a missing column (-1) and column 0, which finalColumns() gives to the place, or
    // to `last` when nothing else is in the list.
    if (key < 1 || rows_.empty())
        return;
    const TableColumns<SpeedRaceRow> t = table(list);
    std::vector<std::string> keys;
    keys.reserve(rows_.size());
    // The keys are taken from the rows as they stand, and `order` refers to those positions, so no
    // row may move before placeInOrder().
    for (const SpeedRaceRow& row : rows_)
        keys.push_back(t.cell(key, row));
    const auto order = orderRowsByText(
        keys, [&](std::size_t i) { return t.rowText(rows_[i]); }, descending);
    placeInOrder(rows_, order);
    // Set after the sort, so it affects the tables made from here on and not `t`, which gave the
    // keys.
    sorted_ = true;
}

void SpeedRaceSeries::finish()
{
    host_.fitGrid(state_.results);
    host_.hideGauge();
    host_.showResults();
    state_.resultsShown = true;
}

}  // namespace tabulon
