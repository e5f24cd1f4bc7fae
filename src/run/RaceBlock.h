#pragma once
// The reading layout of the points competitions: race r occupies columns
// 10r … 10r + 9 of the results grid; the player's own cells (record list,
// rank, ID, nick) sit in race 1's first four columns, and players are
// matched by the nick column.

#include "run/ColumnNames.h"

namespace tabulon::raceblock {

inline constexpr const char* kRaceHeaders[10] = {
    columns::kRecord, columns::kRank, columns::kId, columns::kNick, columns::kPosition, "ск", "ош", "%ош",
    "время",          "очки"};

inline constexpr int kRecordList = 10;
inline constexpr int kRank = 11;
inline constexpr int kId = 12;
inline constexpr int kNick = 13;

inline int positionCol(int r)
{
    return 10 * r + 4;
}
inline int speedCol(int r)
{
    return 10 * r + 5;
}
inline int errorsCol(int r)
{
    return 10 * r + 6;
}
inline int pctCol(int r)
{
    return 10 * r + 7;
}
inline int timeCol(int r)
{
    return 10 * r + 8;
}
inline int pointsCol(int r)
{
    return 10 * r + 9;
}

}  // namespace tabulon::raceblock
