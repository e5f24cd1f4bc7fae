#pragma once
// The contract between a run and its layout: the header texts the runs write
// into row 0 and the layouts look columns up by, and the few final positions
// a layout reads without looking (one FinalColumns per competition, defined
// next to its run). A header changed here changes on both sides at once:
// a run names its columns' headers from here, and a layout that finds a
// column by its header names it from here too.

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

// A race's own figures, as every series but Pentathlon heads them.
inline constexpr const char* kSpeed = "ск";
inline constexpr const char* kErrors = "ош";
inline constexpr const char* kErrorPct = "%ош";
// The rest of a race's block in English Xpress, Blitz, Formula-2 and the League.
inline constexpr const char* kTime = "время";
inline constexpr const char* kPoints = "очки";

// Big races and Survival.
inline constexpr const char* kRaceTime = "Время";
inline constexpr const char* kMarathonAverage = "cр.ск";  // a Latin "c" first
inline constexpr const char* kErrorTotal = "ошибок";
inline constexpr const char* kAverageErrorPct = "ср % ош";
inline constexpr const char* kRacesDriven = "заездов";
inline constexpr const char* kCreditedSpeed = "зачетная ск";
inline constexpr const char* kMarathonPlace = "Место";

// Formula-2 and the League: each race's time and points, the place column
// Formula-2 may head, the series totals and the mileage from the profiles.
inline constexpr const char* kPointsRaceTime = kTime;
inline constexpr const char* kPointsPlace = "МЕСТО";
inline constexpr const char* kNormalRaces = "заезды обычного";       // Formula-2
inline constexpr const char* kNormalRacesLeague = "заезды обычный";  // the League
inline constexpr const char* kNormalPoints = "обычный очки";
inline constexpr const char* kNormalAverage = "обычный ср.ск";
inline constexpr const char* kNoErrorRaces = "заезды безошибочного";
inline constexpr const char* kNoErrorPoints = "безошибочный очки";
inline constexpr const char* kNoErrorAverage = "безошибочный ср.ск";
inline constexpr const char* kBestSpeed = "Лучшая скорость";
inline constexpr const char* kNoErrorMileage = "Пробег безошибочного";
inline constexpr const char* kTotalMileage = "Суммарный пробег";

// English Xpress: the totals of the two stages and the profile figures.
namespace english {
inline constexpr const char* kShortPoints = "Short Text очки";
inline constexpr const char* kNormalPoints = "Обычка очки";
inline constexpr const char* kMiniSpeed = "ср.ск.м";
inline constexpr const char* kMiniErrorPct = "ср %ош м";
inline constexpr const char* kShortSpeed = "ср.ск.s";
inline constexpr const char* kNormalSpeed = "ср.ск.о";
inline constexpr const char* kNormalMileage = "Пробег обычки";
inline constexpr const char* kShortMileage = "Пробег Short";
inline constexpr const char* kTextTotal = kTotalMileage;
}  // namespace english

// Blitz: the summary columns; only the best speed stays in the standings.
namespace blitz {
inline constexpr const char* kNoErrorRaces = columns::kNoErrorRaces;
inline constexpr const char* kNoErrorPoints = columns::kNoErrorPoints;
inline constexpr const char* kNoErrorAverage = columns::kNoErrorAverage;
inline constexpr const char* kNormalRaces = columns::kNormalRaces;
inline constexpr const char* kNormalPoints = columns::kNormalPoints;
inline constexpr const char* kNormalAverage = columns::kNormalAverage;
inline constexpr const char* kBestSpeed = "Скорость";
}  // namespace blitz

// Pentathlon: one row per result.
namespace pentathlon {
inline constexpr const char* kRace = "Заезд";
inline constexpr const char* kProfile = "Профиль";
inline constexpr const char* kPlace = "Место";
inline constexpr const char* kTime = kRaceTime;
inline constexpr const char* kSpeed = blitz::kBestSpeed;
inline constexpr const char* kErrors = "Число ошибок";
inline constexpr const char* kErrorPct = "% ошибок";
}  // namespace pentathlon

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
