/*
 * Turns a series of saved race pages into one flat results table, with a row for each named player
 * of each race read. RaceFiles drives the run through two callbacks, one for the header row and
 * one that parses a page and appends its rows, and both write to state.results. The table is
 * filled nine columns to the right of its final place; the empty columns on the left are deleted
 * after reading, before the grid is fitted and shown.
 */
#include "reference/competitions/Pentathlon.h"
#include "run/ColumnNames.h"

#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/RaceFiles.h"

#include <algorithm>

namespace tabulon::reference {

namespace {

constexpr const char* kCaption = "Tabulon [Режим Пентатлон]";
constexpr const char* kLogMode = "Выбран режим Пентатлон";
constexpr const char* kLogDeleting = "Удаляем лишние столбцы вначале";
constexpr const char* kLogDeleted = "Закончили удалять столбцы вначале";
constexpr const char* kRecordMark = "Рекорд!";

constexpr int kReadingColumns = 19;
constexpr int kFirstColumn = 9;  // columns 0 .. 8 stay empty while reading
constexpr const char* kHeaders[] = {"Заезд", "Профиль",  columns::kNick, "Место",    columns::kRecord,
                                    "Время", "Скорость", "Число ошибок", "% ошибок", columns::kRank};

// Grid columns while rows are being written. kHeaders must keep the same order, since header i
// goes to column kFirstColumn + i; after the deletions kRace ends at 0 and kRank at 9.
enum Column : int {
    kRace = kFirstColumn,
    kId,
    kNick,
    kPosition,
    kRecord,
    kTime,
    kSpeed,
    kErrors,
    kErrorPct,
    kRank,
};

}  // namespace

void runPentathlon(const RunInput& input, RunHost& host, RunState& state)
{
    Grid& grid = state.results;
    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    host.showResultsGrid();

    const RaceFiles files(input.firstRaceFile);
    host.log(kLogPickedFile + files.pickedPathText());
    const int count = countValue(input.count("races"), "заездов");
    host.showGauge(count);
    grid.setColCount(kReadingColumns);
    int row = 1;

    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int) {
        for (int i = 0; i < 10; ++i)
            grid.setCell(kFirstColumn + i, 0, kHeaders[i]);
    };
    // row is captured by reference, so numbering runs on from page to page: 3 named players take
    // rows 1 to 3 and the next page starts at 4. Returns the number of rows added.
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        auto records = parseRacePage(pageText, ParserVariant::Full, state.authors);
        // The series' pages are alike: room for as many entries on each.
        if (row == 1)
            grid.expectRows(1 + static_cast<int>(std::min<std::size_t>(records.size() * count, 1 << 20)));
        std::size_t placed = 0;
        for (PlayerRecord& rec : records) {
            if (rec.nick.empty())
                continue;
            grid.setRowCount(row + 1);
            if (rec.record != kRecordNo)
                grid.setCell(kRecord, row, kRecordMark);
            grid.setCell(kRace, row, std::to_string(race));
            grid.setCell(kId, row, std::move(rec.id));
            grid.setCell(kNick, row, std::move(rec.nick));
            grid.setCell(kPosition, row, std::move(rec.position));
            grid.setCell(kTime, row, std::move(rec.time));
            grid.setCell(kSpeed, row, std::move(rec.speed));
            grid.setCell(kErrors, row, std::move(rec.errors));
            grid.setCell(kErrorPct, row, std::move(rec.errorPct));
            grid.setCell(kRank, row, std::move(rec.rank));
            ++row;
            ++placed;
        }
        return placed;
    };
    files.read(count, kMissingEndingPlain, host, handlers);

    host.log(kLogFilled);
    host.log(kLogDeleting);
    // Each deletion shifts the rest left, so the next empty column is again at index 0.
    for (int i = 0; i < kFirstColumn; ++i)
        deleteColumn(grid, 0);
    host.log(kLogDeleted);

    host.fitGrid(grid);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon::reference
