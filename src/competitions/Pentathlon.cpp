#include "competitions/Pentathlon.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "reading/RaceParser.h"
#include "run/RaceFiles.h"
#include "run/SeriesTable.h"
#include "run/TableColumns.h"

#include <algorithm>

namespace tabulon {

namespace {

constexpr const char* kCaption = "Tabulon [Режим Пентатлон]";
constexpr const char* kLogMode = "Выбран режим Пентатлон";
constexpr const char* kLogDeleting = "Удаляем лишние столбцы вначале";
constexpr const char* kLogDeleted = "Закончили удалять столбцы вначале";
constexpr const char* kRecordMark = "Рекорд!";

// While the races are read, nine empty columns stand in front of the
// results; they go once the reading is done.
constexpr int kReadingBlankColumns = 9;

// One result: a player in a race.
struct Result {
    Result(int race, PlayerRecord&& record)
        : race(race), id(std::move(record.id)), nick(std::move(record.nick)), rank(std::move(record.rank)),
          entry(std::move(record))
    {
    }

    int race;
    std::string id;
    std::string nick;
    std::string rank;
    RaceEntry entry;
};

// The table's columns; the headers show once a race has been started.
TableColumns<Result> resultColumns(bool headed)
{
    namespace p = columns::pentathlon;
    const auto header = [headed](const char* text) { return headed ? std::string_view(text) : std::string_view(); };
    TableColumns<Result> table;
    table.add(header(p::kRace), [](const Result& r, std::string& cell) { appendNumber(cell, r.race); });
    table.add(header(p::kProfile), [](const Result& r, std::string& cell) { cell = r.id; });
    table.add(header(columns::kNick), [](const Result& r, std::string& cell) { cell = r.nick; });
    table.add(header(p::kPlace), [](const Result& r, std::string& cell) { cell = r.entry.position; });
    table.add(header(columns::kRecord), [](const Result& r, std::string& cell) {
        if (r.entry.record != RaceEntry::Record::No)
            cell = kRecordMark;
    });
    table.add(header(p::kTime), [](const Result& r, std::string& cell) { cell = r.entry.time; });
    table.add(header(p::kSpeed), [](const Result& r, std::string& cell) { cell = r.entry.speed; });
    table.add(header(p::kErrors), [](const Result& r, std::string& cell) { cell = r.entry.errors; });
    table.add(header(p::kErrorPct), [](const Result& r, std::string& cell) { cell = r.entry.errorPct; });
    table.add(header(columns::kRank), [](const Result& r, std::string& cell) { cell = r.rank; });
    return table;
}

}  // namespace

void runPentathlon(const RunInput& input, RunHost& host, RunState& state)
{
    host.setCaption(kCaption);
    host.log(kLogMode);
    host.hideTabs();
    host.showResultsGrid();

    const RaceFiles files(input.firstRaceFile);
    host.log(kLogPickedFile + files.pickedPathText());
    const int count = countValue(input.count("races"), "заездов");
    host.showGauge(count);

    std::vector<Result> results;
    bool headed = false;
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int) { headed = true; };
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        auto records = parseRacePage(pageText, ParserVariant::Full, state.authors);
        // The series' pages are alike: room for as many entries on each.
        if (results.empty())
            results.reserve(std::min<std::size_t>(records.size() * static_cast<std::size_t>(count), 1 << 20));
        std::size_t placed = 0;
        for (PlayerRecord& rec : records) {
            if (rec.nick.empty())
                continue;
            results.emplace_back(race, std::move(rec));
            ++placed;
        }
        return placed;
    };
    try {
        files.read(count, kMissingEndingPlain, host, handlers);
    } catch (...) {
        // The grid as the reading left it: the empty columns still in front.
        TableColumns<Result> table = resultColumns(headed);
        auto& list = table.columns();
        list.insert(list.begin(), kReadingBlankColumns, {});
        state.results = table.grid(results);
        throw;
    }

    host.log(kLogFilled);
    host.log(kLogDeleting);
    host.log(kLogDeleted);
    state.results = resultColumns(headed).grid(results);

    host.fitGrid(state.results);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
