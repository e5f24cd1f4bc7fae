/*
 * Turns places and speeds into points and sums up a player's series. Points come either from the
 * place printed on the page, or from a ranking by speed among the ticked players who reach the
 * limit. That ranking exists in two forms: appendWorkRow fills a working grid that
 * scoreBySpeedRank filters, sorts and empties, while SpeedRanking collects entrants through add()
 * and gives the places in score(). The functions at the end read the finished cells of one results
 * row across a range of races.
 */
#include "run/PointsScale.h"

#include "common/Convert.h"
#include "grid/GridOps.h"
#include "run/ColumnNames.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabulon {

namespace {

constexpr const char* kTopPoints[9] = {"60", "54", "48", "43", "40", "38", "36", "34", "32"};

int limitValue(const std::string& speedLimit)
{
    return wholeNumberOrFail(speedLimit, [] { return CellOrigin{"", "", "Ограничение по скорости"}; });
}

}  // namespace

// Place 9 gives 32, place 10 gives 31, place 40 gives 1 and anything later "0". A place below 1
// gives nullopt rather than "0", so callers can leave the cell untouched.
std::optional<std::string> pointsForPlace(int place)
{
    if (place < 1)
        return std::nullopt;
    if (place <= 9)
        return std::string(kTopPoints[place - 1]);
    if (place <= 40)
        return std::to_string(41 - place);
    return std::string("0");
}

// The same scale as numbers; its table has to stay equal to kTopPoints. The place must be at least
// 1, as it is not checked before indexing.
int pointsValueForPlace(int place)
{
    static constexpr int kTop[9] = {60, 54, 48, 43, 40, 38, 36, 34, 32};
    if (place <= 9)
        return kTop[place - 1];
    return place <= 40 ? 41 - place : 0;
}

// A printed place "7 " is trimmed to 7 and earns 36. Without a position the points cell stays as
// it is.
void scoreByPagePlace(Grid& grid, int row, int pointsCol, const std::string& position, const std::string& speed,
                      const std::string& speedLimit, const CellOrigin& origin)
{
    if (position.empty())
        return;
    const int place = wholeNumberOrFail(std::string(trimText(position)), [&] {
        return CellOrigin{origin.raceFile, origin.nick, "Позиция"};
    });
    if (auto points = pointsForPlace(place))
        grid.setCell(pointsCol, row, std::move(*points));
    // Comes after the points are written so that "0" replaces them. A speed equal to the limit
    // keeps its points.
    if (wholeNumberOrFail(speed, [&] {
            return CellOrigin{origin.raceFile, origin.nick, columns::kSpeed};
        }) < limitValue(speedLimit))
        grid.setCell(pointsCol, row, "0");
}

void appendWorkRow(Grid& work, const PlayerRecord& record)
{
    // Row 0 is reserved for a header, so the first record of an empty grid goes to row 1.
    const int row = std::max(work.rowCount(), 1);
    work.setColCount(kWorkTime + 1);
    work.setRowCount(row + 1);
    work.setCell(kWorkRank, row, record.rank);
    work.setCell(kWorkId, row, record.id);
    work.setCell(kWorkNick, row, record.nick);
    work.setCell(kWorkPosition, row, record.position);
    work.setCell(kWorkSpeed, row, record.speed);
    work.setCell(kWorkErrors, row, record.errors);
    work.setCell(kWorkErrorPct, row, record.errorPct);
    work.setCell(kWorkTime, row, record.time);
}

// The results rows must already carry their nicks, since the points find their way back by nick.
// The working rows are used up by the call.
void scoreBySpeedRank(Grid& results, Grid& work, const PlayerSelection& selection, int nickCol, int pointsCol,
                      const std::string& speedLimit, const std::string& raceFile)
{
    // Looked up once per working row: a scan of the whole selection for
    // each would grow with the square of the players.
    std::unordered_set<std::string_view> excluded;
    for (const auto& entry : selection.entries())
        if (!entry.ticked)
            excluded.insert(entry.nick);
    deletePickedRows(work, [&](std::vector<int>& rows) {
        for (int r = work.rowCount() - 1; r >= 1; --r)
            if (excluded.count(work.cell(kWorkNick, r)) != 0)
                rows.push_back(r);
    });

    // Runs after the unticked players are gone, so their speeds are never converted. It also
    // guarantees that each remaining row has a numeric speed, which the unchecked dereference
    // below relies on.
    deletePickedRows(work, [&](std::vector<int>& rows) {
        for (int r = work.rowCount() - 1; r >= 1; --r) {
            const std::string& speed = work.cell(kWorkSpeed, r);
            if (speed.empty() || wholeNumberOrFail(speed, [&] {
                                     return CellOrigin{raceFile, work.cell(kWorkNick, r), columns::kSpeed};
                                 }) < limitValue(speedLimit))
                rows.push_back(r);
        }
    });

    // Fastest first; equal speeds keep their order on the page.
    const int n = work.rowCount() - 1;
    if (n >= 1) {
        std::vector<int> speeds(static_cast<std::size_t>(work.rowCount()));
        for (int r = 1; r <= n; ++r)
            speeds[static_cast<std::size_t>(r)] = *parseWholeNumber(work.cell(kWorkSpeed, r));
        std::vector<int> order(static_cast<std::size_t>(work.rowCount()));
        std::iota(order.begin(), order.end(), 0);
        // Sorting starts at index 1 to keep the header row in place. Speeds 300, 450, 300 make the
        // order 0, 2, 1, 3; equal speeds still get separate places, hence 60, 54 and 48 points.
        std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) {
            return speeds[static_cast<std::size_t>(a)] > speeds[static_cast<std::size_t>(b)];
        });
        work.permuteRows(order, false);
        for (int r = 1; r <= n; ++r)
            work.setCell(kWorkPlace, r, std::to_string(r));
    }

    // The results rows of each nick, found once: writing the points column
    // leaves the nicks as they are.
    std::unordered_map<std::string_view, std::vector<int>> rowsOfNick;
    for (int r = 1; r < results.rowCount(); ++r)
        rowsOfNick[results.cell(nickCol, r)].push_back(r);
    for (int w = 1; w <= n; ++w) {
        const auto rows = rowsOfNick.find(work.cell(kWorkNick, w));
        const auto points = pointsForPlace(w);
        if (rows == rowsOfNick.end() || !points)
            continue;
        for (const int r : rows->second)
            results.setCell(pointsCol, r, *points);
    }

    // Drops the rows but keeps the width, so the next race starts again at row 1.
    work = Grid(work.colCount(), 0);
}

// A limit that is no number raises no error here; it shows only once a record with a speed is
// added.
SpeedRanking::SpeedRanking(const PlayerSelection& selection, const std::string& speedLimit)
    : limit_(parseWholeNumber(speedLimit))
{
    for (const auto& entry : selection.entries())
        if (!entry.ticked)
            excluded_.insert(entry.nick);
}

void SpeedRanking::add(const PlayerRecord& record, int resultsRow)
{
    // Tested before the conversion, so an unreadable speed of an excluded player does not spoil
    // the ranking.
    if (record.speed.empty() || excluded_.count(record.nick) != 0)
        return;
    const auto speed = parseWholeNumber(record.speed);
    if (!speed || !limit_) {
        converted_ = false;
        return;
    }
    if (*speed >= *limit_)
        entrants_.push_back({resultsRow, *speed});
}

// The dereference holds because places are counted from 1, for which pointsForPlace has a value.
bool SpeedRanking::score(Grid& results, int pointsCol, Grid& work, bool hadRecords)
{
    return score([&](int row, int place) { results.setCell(pointsCol, row, *pointsForPlace(place)); }, work,
                 hadRecords);
}

// Returns false when a speed or the limit could not be converted; then no place is given and the
// working grid stays untouched. Either way the entrants and the flag are reset for the next race.
bool SpeedRanking::score(const std::function<void(int row, int place)>& give, Grid& work, bool hadRecords)
{
    const bool converted = converted_;
    converted_ = true;
    if (converted) {
        // Fastest first; equal speeds keep their order on the page.
        std::stable_sort(entrants_.begin(), entrants_.end(),
                         [](const Entrant& a, const Entrant& b) { return a.speed > b.speed; });
        for (std::size_t place = 1; place <= entrants_.size(); ++place)
            give(entrants_[place - 1].row, static_cast<int>(place));
        // Leaves the grid as the other way would: without rows, and as wide as appendWorkRow makes
        // it if the page had records.
        work = Grid(hadRecords ? kWorkTime + 1 : work.colCount(), 0);
    }
    entrants_.clear();
    return converted;
}

// Starts from all races and takes off each empty or "0" cell: "60", "0" and an empty cell count as
// 1.
int scoredRaceCount(const Grid& grid, int row, int first, int count, const RaceColumn& pointsCol)
{
    int scored = count;
    for (int r = first; r < first + count; ++r) {
        const std::string& cell = grid.cell(pointsCol(r), row);
        if (cell.empty() || cell == "0")
            --scored;
    }
    return scored;
}

long long pointsSum(const Grid& grid, int row, int first, int count, const RaceColumn& pointsCol,
                    const CellOrigin& origin)
{
    long long sum = 0;
    for (int r = first; r < first + count; ++r) {
        const std::string& cell = grid.cell(pointsCol(r), row);
        if (!cell.empty())
            sum += wholeNumberOrFail(cell, origin);
    }
    return sum;
}

// Empty cells leave the divisor: "400", empty, "501" gives 901 / 2 = 450, the fraction dropped.
std::optional<long long> averageSpeed(const Grid& grid, int row, int first, int count, const RaceColumn& speedCol,
                                      const CellOrigin& origin)
{
    long long divisor = count;
    long long sum = 0;
    for (int r = first; r < first + count; ++r) {
        const std::string& cell = grid.cell(speedCol(r), row);
        if (cell.empty()) {
            --divisor;
        } else if (cell == "0") {
            divisor -= 2;
            break;
        } else {
            sum += wholeNumberOrFail(cell, origin);
        }
    }
    if (sum == 0 || divisor == 0)
        return std::nullopt;
    return sum / divisor;
}

std::optional<std::string> zeroPaddedTotal(long long total)
{
    std::string text = std::to_string(total);
    // Also keeps the unsigned subtraction below from wrapping. A total of 60 becomes "0060", and
    // four characters pass unchanged.
    if (text.size() >= 5)
        return std::nullopt;
    return std::string(4 - text.size(), '0') + text;
}

}  // namespace tabulon
