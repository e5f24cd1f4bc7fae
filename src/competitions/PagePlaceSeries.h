#pragma once
// What English Xpress and Blitz share: the series read into a SeriesTable,
// each race's entry scored by the place printed on its page, and the grid
// layout the two runs read in: race r in columns 10r … 10r + 9 (nothing in
// 0 … 9), the player's own cells in race 1's first four, the totals after
// the last race.
//
// Each run keeps its own row type (the player's index in the table, its
// figures as numbers) and lists its columns as RaceBlockColumn where they
// show what the pages said.

#include "run/RaceFiles.h"
#include "run/RunHost.h"
#include "run/SeriesTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

// A column that shows what the pages said of a player.
struct RaceBlockColumn {
    enum Kind : std::uint8_t {
        Blank,  // neither header nor cells
        RecordList,
        Rank,
        Id,
        Nick,
        // Races 2 and on: the player's own headers again, with no cells.
        RecordCopy,
        RankCopy,
        IdCopy,
        NickCopy,
        Position,
        Speed,
        Errors,
        ErrorPct,
        Time,
        Points,
    };
    Kind kind = Blank;
    int race = 0;  // the race of a race's own cells

    const char* header() const;
};

class PagePlaceSeries {
public:
    // A row that stands for no player: the spare row of the placement.
    static constexpr std::size_t kNoPlayer = static_cast<std::size_t>(-1);

    PagePlaceSeries(const RaceFiles& files, int count, PlacementPolicy policy);

    // Reads races 1 … count and places their records; each entry with a
    // position on its page gets the points of that place, "0" when its
    // speed is below `speedLimit`. A position, speed or limit that is no
    // whole number ends the run, with the record that had it placed.
    void read(const char* missingEnding, const std::string& speedLimit, RunHost& host, AuthorTable& authors);

    const RaceFiles& files() const { return files_; }
    int count() const { return count_; }
    const SeriesTable& table() const { return table_; }
    // The races whose files were there: their columns have headers.
    int racesStarted() const { return racesStarted_; }

    // The rows of the grid as the placement left it: one per player, and
    // the spare row when the table keeps one.
    std::vector<std::size_t> playerRows() const;

    const SeriesPlayer* player(std::size_t index) const { return index == kNoPlayer ? nullptr : &table_.player(index); }
    const RaceEntry* entry(std::size_t index, int race) const
    {
        return index == kNoPlayer ? nullptr : table_.player(index).entry(race);
    }
    // The points of a player's entry; nothing when it got none.
    std::optional<int> points(std::size_t index, int race) const;

    // The grid's first `width` columns while reading: race r's block once
    // its file was there, blank columns before and after.
    std::vector<RaceBlockColumn> readingColumns(int width) const;

    // A player's cell in a column (an empty one for the spare row).
    std::string cell(const RaceBlockColumn& column, std::size_t index) const;

private:
    void score(std::size_t index, int race, const std::string& speedLimit, const std::optional<int>& limit);

    const RaceFiles& files_;
    int count_;
    SeriesTable table_;
    int racesStarted_ = 0;
    // points_[player][race]; -1 where the entry got none.
    std::vector<std::vector<std::int8_t>> points_;
};

}  // namespace tabulon
