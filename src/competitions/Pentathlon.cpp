#include "competitions/Pentathlon.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "reading/RaceParser.h"
#include "run/RaceFiles.h"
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

// One result: a player in a race, the page's texts as they stand.
struct Result {
    Result(int race, const RecordView& record)
        : race(race), id(record.id), nick(record.nick), position(record.position),
          record(record.record != std::string_view(kRecordNo)), time(record.time), speed(record.speed),
          errors(record.errors), errorPct(record.errorPct), rank(record.rank)
    {
    }

    int race;
    std::string id;
    std::string nick;
    std::string position;
    bool record;  // the page does not say "Нет"
    std::string time;
    std::string speed;
    std::string errors;
    std::string errorPct;
    std::string rank;
};

// The table's columns; the headers show once a race has been started.
TableColumns<Result> resultColumns(bool headed)
{
    namespace p = columns::pentathlon;
    const auto header = [headed](const char* text) { return headed ? std::string_view(text) : std::string_view(); };
    TableColumns<Result> table;
    table.add(header(p::kRace), [](const Result& r, std::string& cell) { appendNumber(cell, r.race); });
    table.addText(header(p::kProfile), &Result::id);
    table.addText(header(columns::kNick), &Result::nick);
    table.addText(header(p::kPlace), &Result::position);
    table.add(header(columns::kRecord), [](const Result& r, std::string& cell) {
        if (r.record)
            cell = kRecordMark;
    });
    table.addText(header(p::kTime), &Result::time);
    table.addText(header(p::kSpeed), &Result::speed);
    table.addText(header(p::kErrors), &Result::errors);
    table.addText(header(p::kErrorPct), &Result::errorPct);
    table.addText(header(columns::kRank), &Result::rank);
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
    // Each page's records as views of its text, copied into the results
    // before the next page is read.
    RecordViews records;
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        parseRacePage(pageText, ParserVariant::Full, state.authors, records);
        // The series' pages are alike: room for as many entries on each.
        if (results.empty())
            results.reserve(std::min<std::size_t>(records.size() * static_cast<std::size_t>(count), 1 << 20));
        std::size_t placed = 0;
        for (const RecordView& rec : records) {
            if (rec.nick.empty())
                continue;
            results.emplace_back(race, rec);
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
        state.results = table.takeGrid(results);
        throw;
    }

    host.log(kLogFilled);
    host.log(kLogDeleting);
    host.log(kLogDeleted);
    state.results = resultColumns(headed).takeGrid(results);

    host.fitGrid(state.results);
    host.hideGauge();
    host.showResults();
    state.resultsShown = true;
}

}  // namespace tabulon
