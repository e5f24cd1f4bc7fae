/*
 * Builds chart data from a final grid, finding the columns by their headers. The points, speed and
 * best-speed charts share playerRows, which arranges the rows in the order standingsNicks reads
 * from the workbook, and number, which turns a cell's text into an optional value. pentathlonChart
 * works differently: its grid has one row a result, so it groups rows by nick, works out the
 * averages and sorts by them itself. The functions ending in OfRun give these builders one common
 * signature; a null workbook means an empty order, which leaves the players in the grid's order.
 */
#include "export/SeriesChart.h"

#include "common/Convert.h"
#include "export/ExportCommon.h"
#include "export/Workbook.h"
#include "grid/Grid.h"
#include "run/ColumnNames.h"
#include "run/RunState.h"

#include <algorithm>
#include <map>

namespace tabulon {

namespace {

using exporting::columnHeaded;
using exporting::columnsHeaded;

// The final grids' headers the chart reads.
constexpr const char* kRacePoints = columns::kPoints;             // a race's points
constexpr const char* kRaceSpeed = columns::kSpeed;               // a race's speed
constexpr const char* kAverage = columns::kMarathonAverage;       // Big races' and Survival's average
constexpr const char* kBestSpeed = columns::blitz::kBestSpeed;    // Blitz's best speed
constexpr const char* kTableSpeed = columns::pentathlon::kSpeed;  // Pentathlon's speed
constexpr const char* kTableRace = columns::pentathlon::kRace;    // Pentathlon's race number
constexpr int kHeaderSearchRows = 8;                              // where a sheet's nick header may stand
constexpr int kPrizePlaces = 3;

// Blank text gives no value rather than 0, so callers can tell a missing result from a zero one
// and decide for themselves what it counts as.
std::optional<double> number(const std::string& text)
{
    if (trimText(text).empty())
        return std::nullopt;
    if (auto whole = parseWholeNumber(text))
        return static_cast<double>(*whole);
    return parseDecimalComma(text);
}

// Races are numbered by position from 1, not read from the grid: a count of 3 gives 1, 2, 3.
std::vector<int> firstRaces(std::size_t count)
{
    std::vector<int> races(count);
    for (std::size_t i = 0; i < count; ++i)
        races[i] = static_cast<int>(i) + 1;
    return races;
}

// The grid's player rows (a nick in the nick column) in the standings'
// order, then the rest in the grid's.
std::vector<int> playerRows(const Grid& grid, int nickColumn, const std::vector<std::string>& order)
{
    std::vector<int> rows;
    if (nickColumn < 0)
        return rows;
    // Nicks match by their exact text; trimming only decides whether a cell is blank. emplace
    // keeps the first row of a repeated nick, and the later rows still come in through the last
    // loop.
    std::map<std::string, int> rowOfNick;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (const std::string& nick = grid.cell(nickColumn, r); !trimText(nick).empty())
            rowOfNick.emplace(nick, r);
    // Indexed by grid row. It keeps a nick named twice in the order from adding its row twice, and
    // tells the last loop what is left. With A, B, C in rows 1 to 3 and the order C, A, the result
    // is 3, 1, 2.
    std::vector<bool> taken(static_cast<std::size_t>(grid.rowCount()), false);
    for (const std::string& nick : order)
        if (auto it = rowOfNick.find(nick); it != rowOfNick.end() && !taken[static_cast<std::size_t>(it->second)]) {
            taken[static_cast<std::size_t>(it->second)] = true;
            rows.push_back(it->second);
        }
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!taken[static_cast<std::size_t>(r)] && !trimText(grid.cell(nickColumn, r)).empty())
            rows.push_back(r);
    return rows;
}

// A nick made only of digits may be held as a number, so both kinds are brought to text.
std::string valueText(const book::Value& value)
{
    return value.kind == book::Value::Kind::Number ? shortestForm(value.number) : value.text;
}

bool isNickHeader(const std::string& text)
{
    const std::string_view trimmed = trimText(text);
    return trimmed == "Ник" || trimmed == "ник" || trimmed == "НИК";
}

std::vector<std::string> orderOf(const book::Workbook* book)
{
    return book ? standingsNicks(*book) : std::vector<std::string>{};
}

}  // namespace

std::vector<std::string> standingsNicks(const book::Workbook& book)
{
    std::vector<std::string> nicks;
    if (book.sheetCount() == 0)
        return nicks;
    const book::Sheet& sheet = book.sheet(1);
    // Goes row by row, left to right, and the first header found decides: the function returns
    // from there even if no nick stands below it.
    for (int r = 1; r <= std::min(kHeaderSearchRows, sheet.lastRow()); ++r)
        for (int c = 1; c <= sheet.lastCol(r); ++c) {
            if (!isNickHeader(valueText(sheet.value(r, c))))
                continue;
            const book::Rect* merge = sheet.mergeAt(r, c);
            // A merged header is left by its bottom row. The Survival sheet merges its header over
            // rows 2 and 3, so row2 is 3 and the nicks are read from row 4; starting at r + 1
            // would land inside the header.
            for (int below = (merge ? merge->row2 : r) + 1; below <= sheet.lastRow(); ++below) {
                const std::string nick = valueText(sheet.value(below, c));
                if (trimText(nick).empty())
                    break;
                // Kept untrimmed, since playerRows compares it with the grid's cell exactly.
                nicks.push_back(nick);
            }
            return nicks;
        }
    return nicks;
}

SeriesChart pointsAddedUpChart(const Grid& results, const std::vector<std::string>& order)
{
    SeriesChart chart;
    chart.kind = ChartKind::PointsAddedUp;
    const std::vector<int> points = columnsHeaded(results, kRacePoints);
    chart.races = firstRaces(points.size());
    for (int row : playerRows(results, columnHeaded(results, columns::kNick), order)) {
        ChartLine line{.nick = results.cell(columnHeaded(results, columns::kNick), row), .values = {}, .average = {}};
        double sum = 0;
        for (int c : points) {
            // A blank or unreadable cell adds 0, so the line stays level instead of breaking: 10,
            // blank, 8 gives 10, 10, 18.
            sum += number(results.cell(c, row)).value_or(0);
            line.values.emplace_back(sum);
        }
        chart.lines.push_back(std::move(line));
    }
    return chart;
}

SeriesChart speedByRaceChart(const Grid& results, const std::vector<std::string>& order)
{
    SeriesChart chart;
    chart.kind = ChartKind::SpeedByRace;
    const std::vector<int> speeds = columnsHeaded(results, kRaceSpeed);
    const int nickColumn = columnHeaded(results, columns::kNick);
    const int averageColumn = columnHeaded(results, kAverage);
    chart.races = firstRaces(speeds.size());
    for (int row : playerRows(results, nickColumn, order)) {
        ChartLine line{.nick = results.cell(nickColumn, row), .values = {}, .average = {}};
        for (int c : speeds) {
            // A speed of 0 is a race the player did not finish.
            const std::optional<double> speed = number(results.cell(c, row));
            // An empty value is still pushed, which keeps values in step with races.
            line.values.push_back(speed && *speed > 0 ? speed : std::nullopt);
        }
        if (averageColumn >= 0)
            line.average = number(results.cell(averageColumn, row));
        chart.lines.push_back(std::move(line));
    }
    return chart;
}

SeriesChart bestSpeedChart(const Grid& results, const std::vector<std::string>& order)
{
    SeriesChart chart;
    chart.kind = ChartKind::BestSpeed;
    const int nickColumn = columnHeaded(results, columns::kNick);
    const int speedColumn = columnHeaded(results, kBestSpeed);
    // Without the speed column the chart keeps its kind but has no lines, so empty() is true.
    if (speedColumn < 0)
        return chart;
    for (int row : playerRows(results, nickColumn, order))
        chart.lines.push_back(
            {.nick = results.cell(nickColumn, row), .values = {number(results.cell(speedColumn, row))}, .average = {}});
    // The leading bars are simply the first lines, so the prizes depend on the order handed in;
    // nothing is sorted by speed here. With two players this gives 2.
    chart.prizePlaces = std::min(kPrizePlaces, static_cast<int>(chart.lines.size()));
    return chart;
}

SeriesChart pentathlonChart(const Grid& table)
{
    SeriesChart chart;
    chart.kind = ChartKind::SpeedByRace;
    const int raceColumn = columnHeaded(table, kTableRace);
    const int nickColumn = columnHeaded(table, columns::kNick);
    const int speedColumn = columnHeaded(table, kTableSpeed);
    if (raceColumn < 0 || nickColumn < 0 || speedColumn < 0)
        return chart;
    // Filled in two passes, because a race's index is known only once every race number has been
    // collected. The map sorts them: races 7, 3, 5 become 3, 5, 7 with indexes 0, 1, 2.
    std::map<int, std::size_t> raceIndex;
    for (int r = 1; r < table.rowCount(); ++r)
        if (auto race = parseWholeNumber(table.cell(raceColumn, r)))
            raceIndex.emplace(*race, 0);
    for (auto& [race, index] : raceIndex) {
        index = chart.races.size();
        chart.races.push_back(race);
    }
    std::map<std::string, std::size_t> lineOfNick;
    for (int r = 1; r < table.rowCount(); ++r) {
        const auto race = parseWholeNumber(table.cell(raceColumn, r));
        const std::string& nick = table.cell(nickColumn, r);
        if (!race || trimText(nick).empty())
            continue;
        // Holds an index, not a pointer, because chart.lines may move its elements as it grows. A
        // new line gets an empty value for every race, so races the player missed stay gaps.
        auto [it, added] = lineOfNick.emplace(nick, chart.lines.size());
        if (added)
            chart.lines.push_back(
                {.nick = nick, .values = std::vector<std::optional<double>>(chart.races.size()), .average = {}});
        const std::optional<double> speed = number(table.cell(speedColumn, r));
        // The at() finds its race, as the first pass read the same column. If a nick has several
        // rows for one race, the last positive speed stays.
        if (speed && *speed > 0)
            chart.lines[it->second].values[raceIndex.at(*race)] = speed;
    }
    for (ChartLine& line : chart.lines) {
        double sum = 0;
        int driven = 0;
        for (const auto& v : line.values)
            if (v) {
                sum += *v;
                ++driven;
            }
        // Divides by the races with a speed, not by all: 400, none, 500 averages 450. With none at
        // all the average stays empty, and the sort below counts it as 0, which puts the player
        // last.
        if (driven > 0)
            line.average = sum / driven;
    }
    // Stable, so players with equal averages keep the order in which the table first names them.
    std::stable_sort(chart.lines.begin(), chart.lines.end(), [](const ChartLine& a, const ChartLine& b) {
        return a.average.value_or(0) > b.average.value_or(0);
    });
    return chart;
}

SeriesChart pointsChartOfRun(const RunState& state, const RunInput&, const book::Workbook* book)
{
    return pointsAddedUpChart(state.results, orderOf(book));
}

SeriesChart speedChartOfRun(const RunState& state, const RunInput&, const book::Workbook* book)
{
    return speedByRaceChart(state.results, orderOf(book));
}

SeriesChart bestSpeedChartOfRun(const RunState& state, const RunInput&, const book::Workbook* book)
{
    return bestSpeedChart(state.results, orderOf(book));
}

// The workbook goes unused because pentathlonChart sets the order itself.
SeriesChart pentathlonChartOfRun(const RunState& state, const RunInput&, const book::Workbook*)
{
    return pentathlonChart(state.results);
}

}  // namespace tabulon
