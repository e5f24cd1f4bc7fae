#pragma once
// A race page read where its bytes lie: the author line, the players block,
// the entries and their fields are found by searching for the literal
// markers of RaceParser's patterns and cuts, and come out exactly as those
// give them over the page with its line breaks normalised. One pass over the
// players block notes where its line breaks and the markers of the entries'
// frame can stand (PageIndex.h); the entries, their guest and record marks,
// the rank, the ID's end and every check for a line break are found there.
//
// The page is read with its line breaks as saved. A break is the two
// characters CR LF in the normalised text, whatever it is in the page, so
// where one falls inside a field or inside a cut that counts characters the
// scan stops and says so, and the caller scans the normalised text instead.
// Pages as the race website saves them never have one there.

#include "reading/RaceParser.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tabulon {

// How the line breaks of a scanned text stand.
enum class LineBreaks {
    AsSaved,     // in any form: one that reaches a field or a counted cut stops the scan
    Normalised,  // every one CR LF: the text is read as it is
};

// The author line findAuthorLine() gives for the normalised page.
std::optional<AuthorLine> scanAuthorLine(std::string_view page);

// The players block playersBlock() cuts, where the page holds it: the same
// text but for its line breaks, and it may lack the block's last one.
// Nullopt when a line break falls inside the cut of a page without an end
// marker (only with LineBreaks::AsSaved).
std::optional<std::string_view> scanPlayersBlock(std::string_view page, LineBreaks lines);

// The markups playerMarkups() finds, in a block as scanPlayersBlock() gives it.
std::vector<std::string_view> scanPlayerMarkups(std::string_view block);

// The fields extractRecord() cuts from one markup (or stretch).
enum class EntryScan { Record, Guest, LineBreakReached };
EntryScan scanRecord(std::string_view markup, ParserVariant variant, LineBreaks lines, PlayerRecord& record);

// The records of a whole page, guests left out, appended to `records`: of
// its entries, as parseRacePage() reads them, or of its stretches, as
// parseStretches() does. False when a line break was reached; `records` is
// then incomplete. With `stretchesAlike`, scanRacePage also says whether the
// page's stretches give exactly the records its entries give (in the same
// variant), which a reading that needs both can take instead of a second
// scan; false where it cannot tell.
bool scanRacePage(std::string_view page, LineBreaks lines, ParserVariant variant, std::vector<PlayerRecord>& records,
                  bool* stretchesAlike = nullptr);
// The same as views of the page's texts.
bool scanRacePage(std::string_view page, LineBreaks lines, ParserVariant variant, RecordViews& records,
                  bool* stretchesAlike = nullptr);
bool scanStretches(std::string_view page, LineBreaks lines, ParserVariant variant, std::vector<PlayerRecord>& records);
// The same with each record handed to `take` as it is read, for a reading
// that keeps no list of them. The records before the one that reached a line
// break have been handed on when it returns false.
bool scanStretches(std::string_view page, LineBreaks lines, ParserVariant variant,
                   const std::function<void(PlayerRecord&)>& take);

}  // namespace tabulon
