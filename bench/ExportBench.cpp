// The workbook exports against libxlsxwriter alone: the same cells with the
// same formats written straight from a prepared list, the least any export
// through the library can cost. Big races: 300 players, 20 marathons;
// Maniacs League: 300 players, 30 races.

#include "ReadingBench.h"

#include "competitions/BigRaces.h"
#include "export/Exports.h"
#include "export/Layouts.h"
#include "export/XlsxWriter.h"
#include "run/RunInput.h"
#include "run/RunState.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <map>
#include <random>

namespace tabulon::bench {

namespace fs = std::filesystem;

namespace {

// Data rows only: both grid builders add one row for the header, so a grid here is 301 rows high.
constexpr int kPlayers = 300;
// Sets the number of race blocks in the Big races grids, the rows of the authors' grid and the
// "races" count handed to the layout, which therefore stay in step.
constexpr int kMarathons = 20;
constexpr int kLeagueRaces = 30;

// Nine entries, picked by i % 9, so the index stays in range: player 9 wraps round to the first.
const char* const kRanks[] = {"Новичок", "Любитель", "Таксист",     "Профи",      "Гонщик",
                              "Маньяк",  "Супермен", "Кибергонщик", "Экстракибер"};

// Prints with a fixed number of digits, then turns the point into a comma: decimal(0.75, 2) gives
// "0,75". The result is text, so the grids hold it as they hold words.
std::string decimal(double v, int digits)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    std::string s = buffer;
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

// The grid takes the column before the row, hence c first and r second. Cells go in from column 0
// without gaps, so a list that is one short shifts whatever follows it against the header.
void setRow(Grid& g, int r, const std::vector<std::string>& cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        g.setCell(static_cast<int>(c), r, cells[c]);
}

// The two grids a Big races run leaves: speed order and accuracy order.
RunState bigRacesState()
{
    // A fixed seed makes the figures the same in each process, so timings of different runs
    // compare the same workbook.
    std::mt19937 rng(11);
    std::vector<std::string> h1{"Место", "Рекорд", "Ник", "ID", "Ранг"};
    // Copied before the race columns are added: the two grids share their first five columns and
    // differ after them, as the accuracy grid has no speeds.
    std::vector<std::string> h2 = h1;
    for (int r = 0; r < kMarathons; ++r) {
        h1.insert(h1.end(), {"ск", "ош", "%ош"});
        h2.insert(h2.end(), {"ош", "%ош"});
    }
    h1.insert(h1.end(), {"cр.ск", "ошибок", "ср % ош"});
    h2.insert(h2.end(), {"ошибок", "ср % ош"});
    RunState state;
    // The headers must be complete by now, as they set the widths: 5 + 20 * 3 + 3 = 68 columns
    // here and 5 + 20 * 2 + 2 = 47 in the accuracy grid.
    state.results = Grid(static_cast<int>(h1.size()), kPlayers + 1);
    accuracyStandings(state) = Grid(static_cast<int>(h2.size()), kPlayers + 1);
    setRow(state.results, 0, h1);
    setRow(accuracyStandings(state), 0, h2);
    for (int i = 1; i <= kPlayers; ++i) {
        // Each seventh player has a record mark; the others get a single space rather than an
        // empty text.
        std::vector<std::string> a{std::to_string(i), i % 7 == 0 ? "3|9|" : " ", "Игрок_" + std::to_string(i),
                                   std::to_string(100000 + i), kRanks[i % 9]};
        std::vector<std::string> b = a;
        int errors = 0;
        for (int r = 0; r < kMarathons; ++r) {
            // A missed marathon: blanks fill the whole block, three cells in one grid and two in
            // the other, so that later races stay under their headers. Player 11 misses races 0
            // and 11; a player misses one or two of the twenty.
            if ((i + r) % 11 == 0) {
                a.insert(a.end(), {" ", " ", " "});
                b.insert(b.end(), {" ", " "});
                continue;
            }
            const int speed = 300 + static_cast<int>(rng() % 600);
            const int e = static_cast<int>(rng() % 60);
            errors += e;
            // With 30 errors this is 30 / 40, written "0,75".
            const std::string share = decimal(e / 40.0, 2);
            a.insert(a.end(), {std::to_string(speed), std::to_string(e), share});
            b.insert(b.end(), {std::to_string(e), share});
        }
        // The average speed is made up, not taken from the races: it falls from 599,30 for player
        // 1 to 390,00 for player 300, which puts the rows in speed order. Dividing by 800, which
        // is 20 * 40, gives the mean of the races' shares with a missed race counted as zero.
        a.insert(a.end(), {decimal(600 - i * 0.7, 2), std::to_string(errors), decimal(errors / 800.0, 3)});
        b.insert(b.end(), {std::to_string(errors), decimal(errors / 800.0, 3)});
        setRow(state.results, i, a);
        setRow(accuracyStandings(state), i, b);
    }
    // One row per marathon, counted from 0 and without a header: the author in column 0, the title
    // in column 1.
    for (int j = 0; j < kMarathons; ++j) {
        state.authors.grid.setCell(0, j, "Автор " + std::to_string(j + 1));
        state.authors.grid.setCell(1, j, "Название " + std::to_string(j + 1));
    }
    return state;
}

// The grid a Maniacs League run leaves: race blocks, then the totals.
RunState leagueState()
{
    std::mt19937 rng(12);
    std::vector<std::string> h{"", "Рекорд", "ID", "Ник"};
    for (int r = 0; r < kLeagueRaces; ++r)
        h.insert(h.end(), {"Позиция", "ск", "ош", "%ош", "очки"});
    // Eleven totals, so the grid is 4 + 30 * 5 + 11 = 165 columns wide.
    h.insert(h.end(), {"заезды безошибочного", "безошибочный очки", "безошибочный ср.ск", "заезды обычный",
                       "обычный очки", "обычный ср.ск", "Лучшая скорость", "Итог очки", "Пробег обычного",
                       "Пробег безошибочного", "Суммарный пробег"});
    RunState state;
    state.results = Grid(static_cast<int>(h.size()), kPlayers + 1);
    setRow(state.results, 0, h);
    for (int i = 1; i <= kPlayers; ++i) {
        std::vector<std::string> row{std::to_string(i), i % 5 == 0 ? "3|12|" : " ", std::to_string(200000 + i),
                                     "Маньяк_" + std::to_string(i)};
        // Nobody misses a race here, so all blocks are filled. A braced list is evaluated from
        // left to right, which keeps the order of the random draws, and so the cells, the same
        // from run to run.
        for (int r = 0; r < kLeagueRaces; ++r)
            row.insert(row.end(),
                       {std::to_string(1 + rng() % 40) + " ", std::to_string(300 + rng() % 700),
                        std::to_string(rng() % 30), decimal((rng() % 500) / 100.0, 2), std::to_string(rng() % 60)});
        // Eleven values to match the eleven headers. They are drawn independently and do not add
        // up from the race blocks; only the amount and kind of cells matter here.
        row.insert(row.end(),
                   {std::to_string(i % 13), std::to_string(rng() % 900), std::to_string(400 + rng() % 500),
                    std::to_string(17), std::to_string(rng() % 900), std::to_string(400 + rng() % 500),
                    std::to_string(500 + rng() % 600), std::to_string(rng() % 1800), std::to_string(rng() % 3000),
                    std::to_string(rng() % 3000), std::to_string(rng() % 6000)});
        setRow(state.results, i, row);
    }
    return state;
}

// What libxlsxwriter is given for one workbook: the distinct styles and
// every cell with the index of its style.
struct CellPlan {
    // Counted from 0 as libxlsxwriter wants them, while the workbook model counts from 1.
    int row, col;
    // Points into the workbook the plan was made from, which must outlive the plan.
    const book::Value* value;
    int style;  // −1: none
};
struct SheetPlan {
    std::string name;
    // Keyed by column and row numbers that still count from 1, like the merges below; writePlan
    // subtracts the 1.
    std::vector<std::pair<int, double>> widths, heights;
    std::vector<book::Rect> merges;
    std::vector<CellPlan> cells;
    bool gridlines;
    int zoom;
};
struct BookPlan {
    // A cell's style is a position in this list, which serves all sheets of the book.
    std::vector<book::Style> styles;
    std::vector<SheetPlan> sheets;
};

// Walks the finished workbook once and flattens it, so that the timed writing needs no lookups of
// cells or styles.
BookPlan planOf(const book::Workbook& wb)
{
    BookPlan plan;
    // Kept outside the sheet loop, so a look used on two sheets gets one index and one format.
    std::map<book::Style, int> index;
    for (int i = 1; i <= wb.sheetCount(); ++i) {
        const book::Sheet& s = wb.sheet(i);
        SheetPlan sp{s.name(),
                     {s.columnWidths().begin(), s.columnWidths().end()},
                     {s.rowHeights().begin(), s.rowHeights().end()},
                     s.merges(),
                     {},
                     s.displayGridlines(),
                     s.zoom()};
        for (int r = 1; r <= s.lastRow(); ++r)
            for (int c = 1; c <= s.lastCol(r); ++c) {
                const book::Cell* cell = s.find(r, c);
                const book::Style& look = s.style(r, c);
                int style = -1;
                if (!look.isDefault()) {
                    // The index offered is the current length of the list. A new look takes it and
                    // must be appended at once to keep index and position equal; a known look
                    // leaves the map alone and yields its earlier index.
                    auto [it, fresh] = index.try_emplace(look, static_cast<int>(plan.styles.size()));
                    if (fresh)
                        plan.styles.push_back(look);
                    style = it->second;
                }
                // A blank cell still counts if it has a look, such as a border or a fill; blank
                // and plain together mean there is nothing to write.
                if (cell->value.kind != book::Value::Kind::Blank || style >= 0)
                    sp.cells.push_back({r - 1, c - 1, &cell->value, style});
            }
        plan.sheets.push_back(std::move(sp));
    }
    return plan;
}

// The library's order holds: the workbook first, then formats and sheets from it, then the cells.
// Closing the workbook writes the file and frees the workbook with its sheets and formats, so none
// of these pointers may be used after it.
void writePlan(const BookPlan& plan, const fs::path& file)
{
    lxw_workbook* wb = workbook_new(file.c_str());
    std::vector<lxw_format*> formats;
    for (const auto& style : plan.styles) {
        // Added in the order of the styles, so that formats[i] belongs to styles[i].
        formats.push_back(workbook_add_format(wb));
        configureFormat(formats.back(), style);
    }
    for (const auto& sp : plan.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sp.name.c_str());
        for (const auto& [col, width] : sp.widths)
            worksheet_set_column(ws, col - 1, col - 1, width, nullptr);
        for (const auto& [row, height] : sp.heights)
            worksheet_set_row(ws, row - 1, height, nullptr);
        // The merge itself carries an empty text and no format; what the merged area shows comes
        // from the cell loop after it.
        for (const auto& m : sp.merges)
            worksheet_merge_range(ws, m.row1 - 1, m.col1 - 1, m.row2 - 1, m.col2 - 1, "", nullptr);
        for (const auto& c : sp.cells) {
            lxw_format* f = c.style >= 0 ? formats[c.style] : nullptr;
            const book::Value& v = *c.value;
            // Formulas are tested before the plain kinds. The first character of the formula is
            // skipped, and the value's text goes along as the stored result, which a reader can
            // show without calculating.
            if (v.isFormula())
                worksheet_write_formula_str(ws, c.row, c.col, v.formula().c_str() + 1, f, v.text.c_str());
            else if (v.kind == book::Value::Kind::Number)
                worksheet_write_number(ws, c.row, c.col, v.number, f);
            else if (v.kind == book::Value::Kind::Text)
                worksheet_write_string(ws, c.row, c.col, v.text.c_str(), f);
            else
                worksheet_write_blank(ws, c.row, c.col, f);
        }
        if (!sp.gridlines)
            worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        // 100 is the library's own default and needs no call.
        if (sp.zoom != 100)
            worksheet_set_zoom(ws, static_cast<std::uint16_t>(sp.zoom));
    }
    workbook_close(wb);
}

// The process id keeps simultaneous runs apart, the name keeps the benchmarks of one run apart.
fs::path scratch(const char* name)
{
    return fs::temp_directory_path() /
           (std::string("tabulon-bench-") + name + "-" + std::to_string(::getpid()) + ".xlsx");
}

// On Linux ru_maxrss is in kilobytes, so 204800 is reported as 200. It is the peak of the whole
// process and never falls, so it includes what earlier benchmarks used.
void reportPeak(benchmark::State& state)
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Case {
    RunState run;
    RunInput input;
    WorkbookLayout layout;
};

const Case& bigRaces()
{
    // Built at the first call and kept. The callers fetch the case before their timed loops, so
    // building the grids is not measured.
    static const Case c = [] {
        Case k{bigRacesState(), {}, &writeBigRacesWorkbook};
        k.input.site = "https://race.example";
        k.input.counts["races"] = std::to_string(kMarathons);
        return k;
    }();
    return c;
}

const Case& league()
{
    static const Case c = [] {
        Case k{leagueState(), {}, &writeLeagueWorkbook};
        k.input.site = "https://race.example";
        // Together with the 18 normal races this makes the 30 blocks of the grid; change them
        // along with kLeagueRaces.
        k.input.counts["no-error"] = "12";
        k.input.counts["normal"] = "18";
        return k;
    }();
    return c;
}

// The timed call gets the layout and the run's state, so the work from grid to saved file is
// measured. Each pass saves to the same path, and a failed save ends the benchmark with its
// message.
void runExport(benchmark::State& state, const Case& c, const char* name)
{
    const fs::path file = scratch(name);
    SilentHost host;
    for (auto _ : state) {
        const ExportResult result = saveFramedWorkbook(c.layout, c.run, c.input, host, file);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            return;
        }
    }
    reportPeak(state);
    std::error_code ec;
    fs::remove(file, ec);
}

// Runs the layout once, outside the timing, and then times only the writing of the plan. The frame
// must live until the loop ends, because the plan's cells point into its workbook.
void runFloor(benchmark::State& state, const Case& c, const char* name)
{
    SilentHost host;
    exporting::ExportFrame frame(host);
    c.layout(frame, c.run, c.input);
    // Must come before planOf, which copies the flag into the plan.
    frame.workbook().sheet(1).setDisplayGridlines(false);
    const BookPlan plan = planOf(frame.workbook());
    const fs::path file = scratch(name);
    for (auto _ : state)
        writePlan(plan, file);
    state.counters["styles"] = static_cast<double>(plan.styles.size());
    std::error_code ec;
    fs::remove(file, ec);
}

void BM_BigRacesWorkbook(benchmark::State& state)
{
    runExport(state, bigRaces(), "big-races");
}
void BM_BigRacesXlsxFloor(benchmark::State& state)
{
    runFloor(state, bigRaces(), "big-races-floor");
}
void BM_LeagueWorkbook(benchmark::State& state)
{
    runExport(state, league(), "league");
}
void BM_LeagueXlsxFloor(benchmark::State& state)
{
    runFloor(state, league(), "league-floor");
}

// Benchmarks run in the order of registration, so each floor is printed just above the export it
// is compared with.
BENCHMARK(BM_BigRacesXlsxFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BigRacesWorkbook)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LeagueXlsxFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LeagueWorkbook)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

}  // namespace tabulon::bench
