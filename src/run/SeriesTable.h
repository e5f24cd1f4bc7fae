#pragma once
// The players of a series, matched by nick across its races: one placement
// step for every competition that keeps a row per player.
//
// A run makes a SeriesTable with its placement policy and has it read the
// race files (or places the records it parsed itself with place()). Each
// player keeps the texts of the last page that named it (ID, rank), its
// record races and one RaceEntry per race it drove; a RaceEntry keeps the
// page's texts and reads its numbers from them the first time they are
// asked for. The competition then keeps its own row type (one per player,
// its figures as numbers) that points at the SeriesPlayer, computes on
// those rows and writes its grid once, at the end, through TableColumns.

#include "common/Convert.h"
#include "reading/RaceParser.h"
#include "run/RaceFiles.h"
#include "run/RunHost.h"
#include "run/RunSteps.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tabulon {

// What a page says of one player in one race.
class RaceEntry {
public:
    RaceEntry() = default;
    // The texts of a record, moved from it or copied (from its views).
    template <typename Record>
    requires std::same_as<std::remove_cvref_t<Record>, PlayerRecord> ||
        std::same_as<std::remove_cvref_t<Record>, RecordView>
    explicit RaceEntry(Record&& rec)
        : position(std::forward<Record>(rec).position), time(std::forward<Record>(rec).time),
          speed(std::forward<Record>(rec).speed), errors(std::forward<Record>(rec).errors),
          errorPct(std::forward<Record>(rec).errorPct), record(recordOf(rec.record))
    {
    }

    std::string position;  // as printed, e.g. "7 "
    std::string time;
    std::string speed;
    std::string errors;
    std::string errorPct;
    // The record field: "ДА", "Нет", or anything else the page says.
    enum class Record : std::uint8_t { Yes, No, Other };
    Record record = Record::Other;

    // The numbers, read from the texts the first time they are asked for;
    // nothing when the text is no number.
    std::optional<std::int32_t> speedNumber() const { return speed_.get(speed, parseWholeNumber); }
    std::optional<std::int32_t> errorsNumber() const { return errors_.get(errors, parseWholeNumber); }
    std::optional<double> errorPctNumber() const { return errorPct_.get(errorPct, parseDecimalComma); }
    std::optional<std::int32_t> positionNumber() const { return position_.get(position, parseWholeNumber); }

    // The same, ending the run when the text is no number, the message
    // naming the origin `origin()` gives.
    template <typename MakeOrigin>
    std::int32_t speedOrFail(MakeOrigin&& origin) const
    {
        if (const auto value = speedNumber())
            return *value;
        return wholeNumberOrFail(speed, origin());
    }
    template <typename MakeOrigin>
    std::int32_t errorsOrFail(MakeOrigin&& origin) const
    {
        if (const auto value = errorsNumber())
            return *value;
        return wholeNumberOrFail(errors, origin());
    }
    template <typename MakeOrigin>
    double errorPctOrFail(MakeOrigin&& origin) const
    {
        if (const auto value = errorPctNumber())
            return *value;
        return decimalOrFail(errorPct, origin());
    }

private:
    static Record recordOf(std::string_view text);

    // A number read from a text once; the text must not change after.
    template <typename T>
    class ReadOnce {
    public:
        template <typename Parse>
        std::optional<T> get(const std::string& text, Parse&& parse) const
        {
            if (state_ == State::Unread) {
                const std::optional<T> value = parse(text);
                state_ = value ? State::Number : State::NotNumber;
                if (value)
                    value_ = *value;
            }
            return state_ == State::Number ? std::optional<T>(value_) : std::nullopt;
        }
        void reset() { state_ = State::Unread; }

    private:
        enum class State : std::uint8_t { Unread, Number, NotNumber };
        mutable State state_ = State::Unread;
        mutable T value_{};
    };

    ReadOnce<std::int32_t> speed_;
    ReadOnce<std::int32_t> errors_;
    ReadOnce<double> errorPct_;
    ReadOnce<std::int32_t> position_;
};

// One player of the series.
class SeriesPlayer {
public:
    std::string nick;
    std::string id;    // from the last page that named the player
    std::string rank;  // likewise
    // The races with a personal record, in reading order; a race twice when
    // its page names the nick twice.
    std::vector<int> recordRaces;

    // The player's entry in race `race`, or null when the player is not on
    // its page.
    const RaceEntry* entry(int race) const
    {
        const auto r = static_cast<std::size_t>(race);
        if (race < 0 || r >= slotOfRace_.size() || slotOfRace_[r] == 0)
            return nullptr;
        return &entries_[slotOfRace_[r] - 1].second;
    }
    // The entries in race order, each with its race.
    const std::vector<std::pair<int, RaceEntry>>& entries() const { return entries_; }

private:
    friend class SeriesTable;
    // Races are placed in order; a nick twice on one page keeps the last.
    std::vector<std::pair<int, RaceEntry>> entries_;
    // By race: 1 + the index of its entry, 0 where the player has none.
    std::vector<std::uint32_t> slotOfRace_;
};

// How the competitions' placements differ.
struct PlacementPolicy {
    // How the record races are listed in the record column.
    enum class RecordList {
        Bars,    // "1|3|"
        Commas,  // "1, 3"
    };
    // Whether the table counts a spare empty row after its players while
    // the last record placed was a player's already there (the older runs
    // counted the next free row before looking the nick up; it shows in the
    // grid of a run that ends before its totals delete it).
    enum class SpareRow { Never, AfterKnownPlayer };

    RecordList recordList = RecordList::Bars;
    SpareRow spareRow = SpareRow::Never;
};

class SeriesTable {
public:
    explicit SeriesTable(PlacementPolicy policy) : policy_(policy) {}

    // How many races the series has, when known before placing: a player's
    // entries then get their room at once (up to a few dozen) instead of
    // moving as they grow. Changes nothing that is read.
    void expectRaces(int count) { expectedRaces_ = std::max(0, count); }

    // Places one record of race `race` (races come in increasing order):
    // the nick's player, a new one at the end the first time. Returns the
    // player's index.
    std::size_t place(int race, PlayerRecord&& record);
    // The same with the record's texts copied.
    std::size_t place(int race, const PlayerRecord& record);
    std::size_t place(int race, const RecordView& record);

    // Reads races 1 … count as RaceFiles::read does and places every
    // record of their pages (`variant`), the author lines going into
    // `authors`. Returns the number of races read.
    int read(const RaceFiles& files, int count, const char* missingEnding, RunHost& host, ParserVariant variant,
             AuthorTable& authors);

    std::size_t size() const { return players_.size(); }
    const SeriesPlayer& player(std::size_t i) const { return players_[i]; }
    const std::vector<SeriesPlayer>& players() const { return players_; }

    // Rows the grid counts below its header while the table stands as it
    // is: one per player, and the spare row when the policy keeps one.
    int gridRows() const { return static_cast<int>(players_.size()) + (spareRow_ ? 1 : 0); }
    bool spareRow() const { return spareRow_; }

    // The races whose headers a grid of the table shows: every race the
    // reading started (its file was there), read or not.
    int racesStarted() const { return racesStarted_; }

    // The record column's text of a player, as the policy lists it.
    std::string recordList(const SeriesPlayer& player) const;
    // The same appended to `out`.
    void appendRecordList(std::string& out, const SeriesPlayer& player) const;

private:
    template <typename Record>
    std::size_t placeRecord(int race, Record&& record);
    // The index of the player named `nick`, and false; or, where there is
    // none, the index the next player added gets, noted for the nick, and
    // true (the caller then adds that player).
    std::pair<std::size_t, bool> indexOfNick(std::string_view nick);
    void growNickSlots();

    PlacementPolicy policy_;
    std::vector<SeriesPlayer> players_;
    // The players by nick, in open addressing over a power of two of slots:
    // a slot holds the high half of the nick's hash over 1 + the player's
    // index, 0 when free. The nicks stay in the players only.
    std::vector<std::uint64_t> nickSlots_;
    bool spareRow_ = false;
    int racesStarted_ = 0;
    int expectedRaces_ = 0;
};

}  // namespace tabulon
