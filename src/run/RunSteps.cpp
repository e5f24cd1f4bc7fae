/*
 * Turns cell texts into numbers, throwing RunError where that fails, and trims, sorts and numbers
 * a Grid in place. The column steps pick their columns by the text in row 0, so the headers must
 * be there first. Places follow the row order as it stands, so writePlaces belongs after sorting
 * and deleting.
 */
#include "run/RunSteps.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "grid/GridOps.h"
#include "run/ColumnNames.h"
#include "run/RaceFiles.h"
#include "run/RunInput.h"

namespace tabulon {

namespace {

// With an empty raceFile the message starts at the player instead of the file.
[[noreturn]] void fail(const std::string& text, const CellOrigin& origin, const char* kind)
{
    std::string where;
    if (!origin.raceFile.empty())
        where = "Файл " + origin.raceFile + ", ";
    where += "игрок \"" + utf8::echoed(origin.nick) + "\", поле \"" + origin.field + "\": ";
    throw RunError(where + "\"" + utf8::echoed(text) + "\" " + kind);
}

}  // namespace

int wholeNumberOrFail(const std::string& text, const CellOrigin& origin)
{
    const auto value = parseWholeNumber(text);
    if (!value)
        fail(text, origin, "не является целым числом.");
    return *value;
}

double decimalOrFail(const std::string& text, const CellOrigin& origin)
{
    const auto value = parseDecimalComma(text);
    if (!value)
        fail(text, origin, "не является числом.");
    return *value;
}

void deleteColumnsHeaded(Grid& grid, int from, int to, std::initializer_list<const char*> headers)
{
    // Right to left, so a deletion shifts only columns to the right of those still to be visited.
    // After a match the remaining headers are tested against whatever now stands at c.
    for (int c = from; c >= to; --c)
        for (const char* header : headers)
            if (grid.cell(c, 0) == header)
                deleteColumn(grid, c);
}

void sortByColumnsHeaded(Grid& grid, int from, int to, const char* header, bool descending)
{
    for (int c = from; c >= to; --c)
        if (grid.cell(c, 0) == header)
            sortRows(grid, c, descending);
}

void deleteRowsWithoutSpeed(Grid& grid, int count, const std::function<int(int race)>& speedCol, int nickCol,
                            const RaceFiles& files)
{
    deletePickedRows(grid, [&](std::vector<int>& rows) {
        for (int row = grid.rowCount() - 1; row >= 1; --row) {
            long long sum = 0;
            for (int r = 1; r <= count; ++r) {
                const std::string& speed = grid.cell(speedCol(r), row);
                // The sum so far is kept: speeds 300, 0, 250 give 300 and the row stays, while 0,
                // 300 give 0 and the row goes.
                if (speed == "0")
                    break;
                if (!speed.empty())
                    sum += wholeNumberOrFail(speed, [&] {
                        return CellOrigin{files.fileName(r), grid.cell(nickCol, row), columns::kSpeed};
                    });
            }
            if (sum == 0)
                rows.push_back(row);
        }
    });
}

void writePlaces(Grid& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCell(0, r, std::to_string(r));
}

}  // namespace tabulon
