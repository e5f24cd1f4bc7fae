/*
 * Gathers the records of a series' race pages into one player per nick. Reading hands each page to
 * the parser and each record to placement, which finds or adds the player through a hash index and
 * then stores the race's entry. The index holds positions in the player list, so players are only
 * appended, never reordered. Races must arrive in increasing order, because only a player's last
 * entry is checked for a repeat.
 */
#include "run/SeriesTable.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

namespace tabulon {

namespace {

// The most entries a player gets room for before its first race is placed:
// a longer series grows the rest as it goes.
constexpr int kEntriesReserved = 32;

// The nick slots of a table's first players (a power of two).
constexpr std::size_t kFirstNickSlots = 256;

}  // namespace

RaceEntry::Record RaceEntry::recordOf(std::string_view text)
{
    return text == std::string_view(kRecordYes)  ? Record::Yes
           : text == std::string_view(kRecordNo) ? Record::No
                                                 : Record::Other;
}

template <typename Record>
std::size_t SeriesTable::placeRecord(int race, Record&& record)
{
    // A new nick's slot already names the index players_.size(), so the player has to be appended
    // before the next lookup; otherwise the slot would point past the end.
    const auto [index, added] = indexOfNick(record.nick);
    if (added) {
        SeriesPlayer& player = players_.emplace_back();
        player.nick = std::forward<Record>(record).nick;
        player.entries_.reserve(static_cast<std::size_t>(std::min(expectedRaces_, kEntriesReserved)));
    }
    spareRow_ = !added && policy_.spareRow == PlacementPolicy::SpareRow::AfterKnownPlayer;
    SeriesPlayer& player = players_[index];
    if (record.record == std::string_view(kRecordYes))
        player.recordRaces.push_back(race);
    player.id = std::forward<Record>(record).id;
    player.rank = std::forward<Record>(record).rank;
    auto& entries = player.entries_;
    // The nick stands twice on this race's page. The whole entry is replaced, which also discards
    // numbers already read from the old texts, and the race's slot stays valid.
    if (!entries.empty() && entries.back().first == race) {
        entries.back().second = RaceEntry(std::forward<Record>(record));
    } else {
        entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(race),
                             std::forward_as_tuple(std::forward<Record>(record)));
        auto& slots = player.slotOfRace_;
        const auto r = static_cast<std::size_t>(race);
        // Sized for the expected series at once: with 10 races expected, placing race 3 makes 11
        // slots, 0 to 10. A race beyond that grows the list to just fit.
        if (slots.size() <= r)
            slots.resize(std::max(r + 1, static_cast<std::size_t>(expectedRaces_) + 1));
        // The size after the append is the new entry's index plus 1. If race 3 is the player's
        // first, slot 3 holds 1 and entry(3) returns entries_[0].
        slots[r] = static_cast<std::uint32_t>(entries.size());
    }
    return index;
}

std::pair<std::size_t, bool> SeriesTable::indexOfNick(std::string_view nick)
{
    // At most half the slots taken, the one about to be included.
    if ((players_.size() + 1) * 2 > nickSlots_.size())
        growNickSlots();
    const std::uint64_t hash = std::hash<std::string_view>{}(nick);
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = nickSlots_.size() - 1;
    // Linear probing from the hash's low bits; it ends because at least half the slots are free.
    // The mask wraps correctly only while the slot count is a power of two.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = nickSlots_[i];
        if (slot == 0) {
            nickSlots_[i] = std::uint64_t{high} << 32 | (players_.size() + 1);
            return {players_.size(), true};
        }
        // Equal high halves are only a hint, so the nick itself decides; a mismatch moves on to
        // the next slot.
        if (static_cast<std::uint32_t>(slot >> 32) == high) {
            const std::size_t index = static_cast<std::uint32_t>(slot) - 1;
            if (players_[index].nick == nick)
                return {index, false};
        }
    }
}

void SeriesTable::growNickSlots()
{
    // Starts at 256 slots and doubles from there, first when a lookup finds 128 players, since 129
    // * 2 exceeds 256. Every nick is placed anew because its position depends on the mask.
    nickSlots_.assign(std::max<std::size_t>(kFirstNickSlots, nickSlots_.size() * 2), 0);
    const std::size_t mask = nickSlots_.size() - 1;
    for (std::size_t index = 0; index < players_.size(); ++index) {
        const std::uint64_t hash = std::hash<std::string_view>{}(players_[index].nick);
        std::size_t i = hash & mask;
        while (nickSlots_[i] != 0)
            i = (i + 1) & mask;
        nickSlots_[i] = (hash >> 32) << 32 | (index + 1);
    }
}

std::size_t SeriesTable::place(int race, PlayerRecord&& record)
{
    return placeRecord(race, std::move(record));
}

std::size_t SeriesTable::place(int race, const PlayerRecord& record)
{
    return placeRecord(race, record);
}

std::size_t SeriesTable::place(int race, const RecordView& record)
{
    return placeRecord(race, record);
}

int SeriesTable::read(const RaceFiles& files, int count, const char* missingEnding, RunHost& host,
                      ParserVariant variant, AuthorTable& authors)
{
    expectRaces(count);
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int race) { racesStarted_ = race; };
    // Each page's records as views of its text, placed before the next page
    // is read.
    RecordViews records;
    // Placement copies the texts into the players' strings, so nothing kept refers to pageText
    // once this returns. The count returned includes repeated nicks.
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        parseRacePage(pageText, variant, authors, records);
        for (const RecordView& record : records)
            place(race, record);
        return records.size();
    };
    return files.read(count, missingEnding, host, handlers);
}

std::string SeriesTable::recordList(const SeriesPlayer& player) const
{
    std::string text;
    appendRecordList(text, player);
    return text;
}

void SeriesTable::appendRecordList(std::string& out, const SeriesPlayer& player) const
{
    bool first = true;
    for (const int race : player.recordRaces) {
        // Bars follow every race, the last too; commas only stand between races. Without record
        // races nothing is appended.
        if (policy_.recordList == PlacementPolicy::RecordList::Bars) {
            appendNumber(out, race);
            out += '|';
        } else {
            if (!first)
                out += ", ";
            appendNumber(out, race);
        }
        first = false;
    }
}

}  // namespace tabulon
