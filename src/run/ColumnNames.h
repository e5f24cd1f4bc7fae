#pragma once
// The contract between a run and its layout: the header texts the runs write
// into row 0 and the layouts look columns up by, and the few final positions
// a layout reads without looking (one FinalColumns per competition, defined
// next to its run). A header changed here changes on both sides at once.

namespace tabulon {

namespace columns {

inline constexpr const char* kNick = "Ник";
inline constexpr const char* kId = "ID";
inline constexpr const char* kRank = "Ранг";
inline constexpr const char* kRecord = "Рекорд";
inline constexpr const char* kPosition = "Позиция";
inline constexpr const char* kGrandTotal = "Итог очки";
inline constexpr const char* kAverageSpeed = "ср.ск";
inline constexpr const char* kNormalMileage = "Пробег обычного";

}  // namespace columns

// Final grid positions a layout relies on; -1 where the competition has no
// such column at a fixed place (it is then found by its header).
struct FinalColumns {
    int place = -1;
    int record = -1;
    int rank = -1;
    int nick = -1;
    int speed = -1;
};

}  // namespace tabulon
