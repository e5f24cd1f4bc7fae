#pragma once
// Turns the page text of one race into its author line and one record per
// registered player, in page order.
//
// What a page yields is defined by the author and entry patterns and the
// cuts of the functions below, over the page text with its line breaks
// normalised. The run reads pages with the scanner (PageScanner.h), which
// gives the same without normalising or matching patterns;
// parseRacePageByPatterns is the definition it is held to.

#include "grid/Grid.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct PlayerRecord {
    std::string record;    // "ДА" for a personal record in this race, else "Нет"
    std::string position;  // as printed on the page, e.g. "7 "
    std::string time;
    std::string speed;  // whole part only
    std::string errors;
    std::string errorPct;  // as printed, decimal comma
    std::string rank;      // rank name or empty
    std::string id;        // profile ID
    std::string nick;      // identifies the player across races, exactly

    bool operator==(const PlayerRecord&) const = default;
};

// A record as views of its texts: of the page text, of static texts, or of
// texts a RecordViews list keeps.
struct RecordView {
    std::string_view record, position, time, speed, errors, errorPct, rank, id, nick;

    PlayerRecord toRecord() const
    {
        return {std::string(record), std::string(position), std::string(time),
                std::string(speed),  std::string(errors),   std::string(errorPct),
                std::string(rank),   std::string(id),       std::string(nick)};
    }
};

// The records of one page as views, for a reading that takes each record's
// texts from the page where they lie rather than a copy of them. The views
// hold while the page text does and until the list is cleared; where a page
// has to be read from a copy of its text, or a record's texts are made
// rather than cut, the list keeps those texts itself.
class RecordViews {
public:
    // A record with every view empty, at the end.
    RecordView& emplace_back() { return views_.emplace_back(); }
    // A record whose texts the list keeps, at the end.
    void keep(PlayerRecord&& rec)
    {
        const PlayerRecord& kept = kept_.emplace_back(std::move(rec));
        views_.push_back({kept.record, kept.position, kept.time, kept.speed, kept.errors, kept.errorPct, kept.rank,
                          kept.id, kept.nick});
    }
    // A text the views may point into, kept until the list is cleared.
    std::string_view keep(std::string&& text) { return texts_.emplace_back(std::move(text)); }

    void pop_back() { views_.pop_back(); }
    // The first `count` records only (never more than there are).
    void resize(std::size_t count) { views_.resize(std::min(views_.size(), count)); }
    void clear()
    {
        views_.clear();
        kept_.clear();
        texts_.clear();
    }
    void reserve(std::size_t count) { views_.reserve(count); }

    std::size_t size() const { return views_.size(); }
    bool empty() const { return views_.empty(); }
    const RecordView& operator[](std::size_t i) const { return views_[i]; }
    std::vector<RecordView>::const_iterator begin() const { return views_.begin(); }
    std::vector<RecordView>::const_iterator end() const { return views_.end(); }

private:
    std::vector<RecordView> views_;
    // Their addresses stay as more are added.
    std::deque<PlayerRecord> kept_;
    std::deque<std::string> texts_;
};

// Which markers may also be written in upper case after the time.
enum class ParserVariant {
    Full,            // every marker in lower or upper case
    LowerAfterTime,  // after the time only the lower-case markers count
};

inline constexpr const char* kRecordYes = "ДА";
inline constexpr const char* kRecordNo = "Нет";

// The rank name of a rank digit; empty for anything but '1' .. '9'.
std::string rankName(char32_t digit);
std::string_view rankNameView(char32_t digit);

// The author table: author and title of each race page that names them, in
// race order, with the counter of rows written.
struct AuthorTable {
    Grid grid{2, 100};
    int counter = 0;

    void add(const std::string& author, const std::string& title);
};

struct AuthorLine {
    std::string author;
    std::string title;
};

std::optional<AuthorLine> findAuthorLine(std::string_view pageText);

// The players block of a page: from the players container to the end marker,
// line breaks normalised.
std::string playersBlock(std::string_view pageText);

// The markup of every player entry of a block (guests included), in order.
std::vector<std::string_view> playerMarkups(std::string_view block);

// The fields of one player entry; nullopt for a guest.
std::optional<PlayerRecord> extractRecord(std::string_view markup, ParserVariant variant);

// The stretches of a players block between one player marker and the next
// (or the block's end): Formula-2's second reading finds a player's markup
// this way, without the closing car markup the entry pattern needs. The
// upper-case marker counts only where no lower-case one follows.
std::vector<std::string_view> playerStretches(std::string_view block);

// The whole parse of a page, as the run does it: the author line goes into
// `authors`, the records of the registered players are returned in page
// order. The page text may have its line breaks as saved; it reads as if they
// were normalised.
// With `stretchesAlike`, also whether parseStretches() would give exactly
// these records for the page in the same variant (false where that is not
// known).
std::vector<PlayerRecord> parseRacePage(std::string_view pageText, ParserVariant variant, AuthorTable& authors,
                                        bool* stretchesAlike = nullptr);
// The same as views into `records`, which it clears first.
void parseRacePage(std::string_view pageText, ParserVariant variant, AuthorTable& authors, RecordViews& records,
                   bool* stretchesAlike = nullptr);
// The records of a page's stretches, guests left out (no author line).
std::vector<PlayerRecord> parseStretches(std::string_view pageText, ParserVariant variant);
// The same records handed to `take` one by one, in page order, as they are
// read: a page of millions of entries needs no list of them.
void forEachStretchRecord(std::string_view pageText, ParserVariant variant,
                          const std::function<void(PlayerRecord&)>& take);

// The same two by the patterns and cuts as written, over the normalised page
// text: slower, and what the two above must give.
std::vector<PlayerRecord> parseRacePageByPatterns(std::string_view pageText, ParserVariant variant,
                                                  AuthorTable& authors);
std::vector<PlayerRecord> parseStretchesByPatterns(std::string_view pageText, ParserVariant variant);

}  // namespace tabulon
