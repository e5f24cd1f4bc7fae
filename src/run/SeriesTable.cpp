#include "run/SeriesTable.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace tabulon {

namespace {

// The most entries a player gets room for before its first race is placed:
// a longer series grows the rest as it goes.
constexpr int kEntriesReserved = 32;

}  // namespace

RaceEntry::RaceEntry(PlayerRecord&& rec)
    : position(std::move(rec.position)), time(std::move(rec.time)), speed(std::move(rec.speed)),
      errors(std::move(rec.errors)), errorPct(std::move(rec.errorPct)),
      record(rec.record == std::string_view(kRecordYes)  ? Record::Yes
             : rec.record == std::string_view(kRecordNo) ? Record::No
                                                         : Record::Other)
{
}

std::size_t SeriesTable::place(int race, PlayerRecord&& record)
{
    const auto [found, added] = indexOfNick_.try_emplace(record.nick, players_.size());
    const std::size_t index = found->second;
    if (added) {
        SeriesPlayer& player = players_.emplace_back();
        player.nick = std::move(record.nick);
        player.entries_.reserve(static_cast<std::size_t>(std::min(expectedRaces_, kEntriesReserved)));
    }
    spareRow_ = !added && policy_.spareRow == PlacementPolicy::SpareRow::AfterKnownPlayer;
    SeriesPlayer& player = players_[index];
    if (record.record == std::string_view(kRecordYes))
        player.recordRaces.push_back(race);
    player.id = std::move(record.id);
    player.rank = std::move(record.rank);
    auto& entries = player.entries_;
    if (!entries.empty() && entries.back().first == race) {
        entries.back().second = RaceEntry(std::move(record));
    } else {
        entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(race),
                             std::forward_as_tuple(std::move(record)));
        auto& slots = player.slotOfRace_;
        const auto r = static_cast<std::size_t>(race);
        if (slots.size() <= r)
            slots.resize(std::max(r + 1, static_cast<std::size_t>(expectedRaces_) + 1));
        slots[r] = static_cast<std::uint32_t>(entries.size());
    }
    return index;
}

int SeriesTable::read(const RaceFiles& files, int count, const char* missingEnding, RunHost& host,
                      ParserVariant variant, AuthorTable& authors)
{
    expectRaces(count);
    RaceFiles::Handlers handlers;
    handlers.writeHeaders = [&](int race) { racesStarted_ = race; };
    handlers.placeRecords = [&](int race, const std::string& pageText) {
        std::vector<PlayerRecord> records = parseRacePage(pageText, variant, authors);
        for (PlayerRecord& record : records)
            place(race, std::move(record));
        return records.size();
    };
    return files.read(count, missingEnding, host, handlers);
}

std::string SeriesTable::recordList(const SeriesPlayer& player) const
{
    std::string text;
    for (const int race : player.recordRaces) {
        if (policy_.recordList == PlacementPolicy::RecordList::Bars) {
            text += std::to_string(race);
            text += '|';
        } else {
            if (!text.empty())
                text += ", ";
            text += std::to_string(race);
        }
    }
    return text;
}

}  // namespace tabulon
