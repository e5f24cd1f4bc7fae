/*
 * Reads a series of race pages into one table of players, scores the entries by their printed
 * place, and serves the outcome as rows, columns and cell texts for a grid. The file reader calls
 * back into read() with each page, whose records are placed and scored one after another. The
 * points are kept beside the table under the same player index. The grid methods show whatever has
 * been read so far.
 */
#include "competitions/PagePlaceSeries.h"

#include "common/Convert.h"
#include "run/ColumnNames.h"
#include "run/PointsScale.h"
#include "run/RunSteps.h"

#include <algorithm>
#include <array>

namespace tabulon {

namespace {

// The reading layout: ten columns per race, race 0's empty.
constexpr int kBlockWidth = 10;

// The points of the places 1 … 41 of the scale (every place beyond 41 has
// those of 41).
int pointsOfPlace(int place)
{
    // The scale's texts are parsed once, on the first call. Slot 0 stays unused, so a place is its
    // own index.
    static const std::array<std::int8_t, 42> kPoints = [] {
        std::array<std::int8_t, 42> points{};
        for (int p = 1; p < 42; ++p)
            points[static_cast<std::size_t>(p)] = static_cast<std::int8_t>(*parseWholeNumber(*pointsForPlace(p)));
        return points;
    }();
    // Place 57 reads slot 41. Only the upper end is capped, so callers must pass 1 or more.
    return kPoints[static_cast<std::size_t>(std::min(place, 41))];
}

const std::string& fieldOf(const RaceEntry* entry, std::string RaceEntry::*field)
{
    // Callers get a reference even for a missing entry, so the empty text has to outlive the call.
    static const std::string kNone;
    return entry ? entry->*field : kNone;
}

}  // namespace

const char* RaceBlockColumn::header() const
{
    switch (kind) {
    case Blank: return "";
    case RecordList:
    case RecordCopy: return columns::kRecord;
    case Rank:
    case RankCopy: return columns::kRank;
    case Id:
    case IdCopy: return columns::kId;
    case Nick:
    case NickCopy: return columns::kNick;
    case Position: return columns::kPosition;
    case Speed: return columns::kSpeed;
    case Errors: return columns::kErrors;
    case ErrorPct: return columns::kErrorPct;
    case Time: return columns::kTime;
    case Points: return columns::kPoints;
    }
    return "";
}

// The files are held by reference and must outlive the series.
PagePlaceSeries::PagePlaceSeries(const RaceFiles& files, int count, PlacementPolicy policy)
    : files_(files), count_(count), table_(policy)
{
    table_.expectRaces(count);
}

void PagePlaceSeries::read(const char* missingEnding, const std::string& speedLimit, RunHost& host,
                           AuthorTable& authors)
{
    // A limit that doesn't parse is no failure yet; it becomes one when the first entry with a
    // position is scored.
    const std::optional<int> limit = parseWholeNumber(speedLimit);
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int race) { racesStarted_ = race; };
    // Each page's records as views of its text, placed before the next page
    // is read.
    RecordViews records;
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        parseRacePage(pageText, ParserVariant::LowerAfterTime, authors, records);
        for (const RecordView& record : records) {
            const std::size_t index = table_.place(race, record);
            // A player new to the table gets the index just past the last row of points, so the
            // rows grow in step with the table. Each has count + 1 slots, letting race r use slot
            // r, and starts at -1 for "no points".
            if (index == points_.size())
                points_.emplace_back(static_cast<std::size_t>(count_) + 1, std::int8_t{-1});
            score(index, race, speedLimit, limit);
        }
        return records.size();
    };
    files_.read(count_, missingEnding, host, handlers);
}

void PagePlaceSeries::score(std::size_t index, int race, const std::string& speedLimit, const std::optional<int>& limit)
{
    const SeriesPlayer& player = table_.player(index);
    const RaceEntry& entry = *player.entry(race);
    // Without a position the entry keeps -1, and neither its speed nor the limit is looked at.
    if (entry.position.empty())
        return;
    const auto origin = [&](const char* field) {
        // The field is captured by value because the outer lambda's parameter is gone by the time
        // the inner one runs.
        return [&, field] { return CellOrigin{files_.fileName(race), player.nick, field}; };
    };
    const int place = wholeNumberOrFail(std::string(trimText(entry.position)), origin(columns::kPosition));
    std::int8_t& points = points_[index][static_cast<std::size_t>(race)];
    // A place below 1 leaves -1 here, though a speed under the limit still turns it into 0 below.
    if (place >= 1)
        points = static_cast<std::int8_t>(pointsOfPlace(place));
    const auto limitValue = [&] {
        return limit ? *limit : wholeNumberOrFail(speedLimit, [] {
            return CellOrigin{"", "", "Ограничение по скорости"};
        });
    };
    // The comparison is strict: with a limit of 300, a speed of 299 scores 0 and a speed of 300
    // keeps the points of its place.
    if (entry.speedOrFail(origin(columns::kSpeed)) < limitValue())
        points = 0;
}

std::optional<int> PagePlaceSeries::points(std::size_t index, int race) const
{
    // This test has to come before the indexing, as the spare row has no points row.
    if (index == kNoPlayer)
        return std::nullopt;
    const std::int8_t points = points_[index][static_cast<std::size_t>(race)];
    // 0 is a real score and is returned; only the -1 mark becomes nothing.
    return points < 0 ? std::nullopt : std::optional<int>(points);
}

std::vector<std::size_t> PagePlaceSeries::playerRows() const
{
    std::vector<std::size_t> rows(table_.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    if (table_.spareRow())
        rows.push_back(kNoPlayer);
    return rows;
}

std::vector<RaceBlockColumn> PagePlaceSeries::readingColumns(int width) const
{
    using C = RaceBlockColumn;
    static constexpr C::Kind kFirst[kBlockWidth] = {C::RecordList, C::Rank,   C::Id,       C::Nick, C::Position,
                                                    C::Speed,      C::Errors, C::ErrorPct, C::Time, C::Points};
    static constexpr C::Kind kLater[kBlockWidth] = {C::RecordCopy, C::RankCopy, C::IdCopy,   C::NickCopy, C::Position,
                                                    C::Speed,      C::Errors,   C::ErrorPct, C::Time,     C::Points};
    std::vector<RaceBlockColumn> list;
    list.reserve(static_cast<std::size_t>(std::max(width, 0)));
    for (int c = 0; c < width; ++c) {
        const int race = c / kBlockWidth;
        // Race 0's block and races not yet started stay blank, but still take their columns, so
        // later positions don't shift.
        if (race < 1 || race > racesStarted_) {
            list.emplace_back();
            continue;
        }
        // Column 23 is race 2, offset 3: the repeated nick header. Column 13 is the nick itself,
        // in race 1.
        const int i = c % kBlockWidth;
        list.push_back({race == 1 ? kFirst[i] : kLater[i], race});
    }
    return list;
}

std::string PagePlaceSeries::cell(const RaceBlockColumn& column, std::size_t index) const
{
    const SeriesPlayer* p = player(index);
    // The spare row ends here, so the cases below can rely on a player.
    if (!p)
        return std::string();
    switch (column.kind) {
    case RaceBlockColumn::Blank:
    case RaceBlockColumn::RecordCopy:
    case RaceBlockColumn::RankCopy:
    case RaceBlockColumn::IdCopy:
    case RaceBlockColumn::NickCopy: return std::string();
    case RaceBlockColumn::RecordList: return table_.recordList(*p);
    case RaceBlockColumn::Rank: return p->rank;
    case RaceBlockColumn::Id: return p->id;
    case RaceBlockColumn::Nick: return p->nick;
    // A player with no entry in this race gets an empty cell through fieldOf, as in the four cases
    // below.
    case RaceBlockColumn::Position: return fieldOf(p->entry(column.race), &RaceEntry::position);
    case RaceBlockColumn::Speed: return fieldOf(p->entry(column.race), &RaceEntry::speed);
    case RaceBlockColumn::Errors: return fieldOf(p->entry(column.race), &RaceEntry::errors);
    case RaceBlockColumn::ErrorPct: return fieldOf(p->entry(column.race), &RaceEntry::errorPct);
    case RaceBlockColumn::Time: return fieldOf(p->entry(column.race), &RaceEntry::time);
    case RaceBlockColumn::Points: {
        const auto pts = points(index, column.race);
        return pts ? std::to_string(*pts) : std::string();
    }
    }
    return std::string();
}

}  // namespace tabulon
