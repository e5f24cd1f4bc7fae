#pragma once
// Steps several competitions share: the opening of a run, header-driven
// column deletions, and the conversions whose failure ends a run with a
// message that says where the text came from.

#include "common/Convert.h"
#include "grid/Grid.h"
#include "run/RunHost.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace tabulon {

class RaceFiles;

// Where a text came from, for the message when it is not a number.
struct CellOrigin {
    std::string raceFile;  // may be empty
    std::string nick;
    std::string field;
};

int wholeNumberOrFail(const std::string& text, const CellOrigin& origin);
double decimalOrFail(const std::string& text, const CellOrigin& origin);

// The same, with the origin made by `origin()` only for the message: the
// totals convert every cell of a series, and the origin's texts would cost
// more than the number.
template <typename MakeOrigin>
requires std::is_invocable_r_v<CellOrigin, MakeOrigin&>
int wholeNumberOrFail(const std::string& text, MakeOrigin&& origin)
{
    if (const auto value = parseWholeNumber(text))
        return *value;
    return wholeNumberOrFail(text, origin());
}

template <typename MakeOrigin>
requires std::is_invocable_r_v<CellOrigin, MakeOrigin&>
double decimalOrFail(const std::string& text, MakeOrigin&& origin)
{
    if (const auto value = parseDecimalComma(text))
        return *value;
    return decimalOrFail(text, origin());
}

// For c from `from` down to `to`: test row 0 of column c against each text
// in turn and delete column c each time it matches.
void deleteColumnsHeaded(Grid& grid, int from, int to, std::initializer_list<const char*> headers);

// For c from `from` down to `to`: sort by column c when row 0 holds `header`.
void sortByColumnsHeaded(Grid& grid, int from, int to, const char* header, bool descending);

// Deletes, from the last row up, every row whose speed cells over races
// 1 … count add up to 0; the walk stops at a speed of "0". A speed that is
// no whole number ends the run, naming its race file.
void deleteRowsWithoutSpeed(Grid& grid, int count, const std::function<int(int race)>& speedCol, int nickCol,
                            const RaceFiles& files);

// Writes the places "1" … into column 0 of the data rows.
void writePlaces(Grid& grid);

}  // namespace tabulon
