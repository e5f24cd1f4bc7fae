#include "competitions/League.h"
#include "run/ColumnNames.h"

#include "common/Convert.h"
#include "grid/GridOps.h"
#include "reading/RaceParser.h"
#include "run/PlayerSelection.h"
#include "run/PointsScale.h"
#include "run/ProfileLookups.h"
#include "run/RaceBlock.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "webstats/ProfileSource.h"

#include <optional>
#include <unordered_map>

namespace tabulon {

namespace {

using namespace raceblock;

constexpr const char* kCaption = "Tabulon [Лига Маньяков]";
constexpr const char* kLogMode = "Выбран режим Лига Маньяков";
// The lookups restore a caption of their own, not the one the run began with.
constexpr const char* kLookupCaption = "Tabulon [Режим Лига-Маньяков]";
constexpr const char* kCaptionNormal = "Tabulon [Режим Лига-Маньяков] (определение пробега в обычном)[";
constexpr const char* kCaptionNoErrorAndTotal =
    "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега и пробега в безошибочном)[";
constexpr const char* kCaptionNoError = "Tabulon [Режим Лига-Маньяков] (определение пробега в безошибочном)[";
constexpr const char* kCaptionTotal = "Tabulon [Режим Лига-Маньяков] (определение суммарного пробега)[";

constexpr const char* kLogTotalsColumn = "Выводим итоговую колонку";
constexpr const char* kLogTotalsColumnDone = "Закончили выводить итоговую колонку";
// The texts name the parts the other way round: the first part of a League
// series is the no-error one, and the lines follow the parts in order.
constexpr const char* kLogFirstPoints = "Считаем количество очков обычный";
constexpr const char* kLogFirstPointsDone = "Закончили считать количество очков обычный";
constexpr const char* kLogFirstAverage = "Подсчитываем средние обычный";
constexpr const char* kLogFirstAverageDone = "Закончили подсчитывать средние обычный";
constexpr const char* kLogSecondPoints = "Считаем количество очков безошибочный";
constexpr const char* kLogSecondPointsDone = "Закончили считать количество очков безошибочный";
constexpr const char* kLogSecondAverage = "Подсчитываем средние безошибочный";
constexpr const char* kLogSecondAverageDone = "Закончили подсчитывать средние безошибочный";
constexpr const char* kLogBestSpeed = "Считаем лучшую скорость";
constexpr const char* kLogBestSpeedDone = "Закончили считать лучшую скорость";
constexpr const char* kLogGrandTotal = "Считаем количество очков итого";
constexpr const char* kLogGrandTotalDone = "Закончили считать количество очков итого";
constexpr const char* kLogLeading = "удаляем лишние столбцы вначале";
constexpr const char* kLogLeadingDone = "Закончили удалять лишние столбцы вначале";
constexpr const char* kLogTime = "Удаляем дубликаты столбца Время";
constexpr const char* kLogTimeDone = "Закончили удалять дубликаты столбца Время";
constexpr const char* kLogCopies = "Удаляем дубликаты столбцов Ник ИД Ранг Рекорд";
constexpr const char* kLogCopiesDone = "Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд";

constexpr const char* kTotalsHeaders[8] = {"заезды безошибочного", "безошибочный очки", "безошибочный ср.ск",
                                           "заезды обычный",       "обычный очки",      "обычный ср.ск",
                                           "Лучшая скорость",      columns::kGrandTotal};
constexpr const char* kHeadTime = "время";
constexpr const char* kHeadSpeed = "ск";
constexpr const char* kHeadPoints = "очки";
constexpr const char* kZeroTotal = "0000";

constexpr const char* kHeadNoErrorMileage = "Пробег безошибочного";
constexpr const char* kHeadTotalMileage = "Суммарный пробег";

// Column options in the order they are applied: key, header, log lines.
struct ColumnOption {
    int key;
    const char* header;
    const char* log;
    const char* logDone;
};
constexpr ColumnOption kColumnOptions[] = {
    {1, columns::kNick, "При необходимости удаляем столбец Ник", "Закончили удалять основной столбец Ник"},
    {2, columns::kRank, "При необходимости удаляем столбец Ранг", "Закончили удалять столбец Ранг"},
    {3, columns::kId, "При необходимости удаляем столбец ИД", "Закончили удалять столбец ИД"},
    {5, columns::kRecord, "При необходимости удаляем столбец РЕКОРД", "Закончили удалять столбец РЕКОРД"},
    {9, "очки", "При необходимости удаляем столбец очки", "Закончили удалять столбец очки"},
    {7, "%ош", "При необходимости удаляем столбец %ош", "Закончили удалять столбец %ош"},
    {8, "ош", "При необходимости удаляем столбец ош", "Закончили удалять столбец ош"},
    {6, "ск", "При необходимости удаляем столбец ск", "Закончили удалять столбец ск"},
    {10, columns::kPosition, "При необходимости удаляем столбец ПОЗИЦИЯ", "Закончили удалять столбец ПОЗИЦИЯ"},
};

// The two parts of a series: no-error races 1 … B, then normal races.
struct Parts {
    int noError;  // B
    int normal;   // O
    int total() const { return noError + normal; }
};

class LeagueRun {
public:
    LeagueRun(const RunInput& input, RunHost& host, RunState& state)
        : input_(input), host_(host), state_(state), grid_(state.results), files_(input.firstRaceFile)
    {
    }

    void run()
    {
        // Both counts are read before anything shows that the run began.
        parts_.noError = countValue(input_.count("no-error"), "безошибочных");
        parts_.normal = countValue(input_.count("normal"), "обычных");

        open();
        readPass(false);
        host_.log(kLogFilled);

        selectPlayers();

        // The second pass starts from an empty grid and writes every cell again.
        grid_ = Grid();
        open();
        readPass(true);
        host_.log(kLogFilled);

        writeTotals();
        deleteRowsWithoutSpeed(grid_, parts_.total(), speedCol, kNick, files_);
        if (settings().deleteZero)
            deleteZeroTotals();
        reshape();
        sortByColumnsHeaded(grid_, grid_.colCount() - 1, 1, columns::kGrandTotal, true);
        fetchMileage();

        host_.fitGrid(grid_);
        host_.hideGauge();
        host_.showResults();
        state_.resultsShown = true;
    }

private:
    // Read again at each use, as the speed limit is.
    OutputSettings settings() const { return input_.outputSettings(OutputSection::League); }

    std::string raceFile(int race) const { return files_.fileName(race); }
    const std::string& nickOf(int row) const { return grid_.cell(kNick, row); }

    void open()
    {
        const int races = parts_.total();
        host_.setCaption(kCaption);
        host_.log(kLogMode);
        host_.hideTabs();
        host_.log(kLogPickedFile + files_.pickedPathText());
        host_.showGauge(races);
        grid_.setColCount(7 * races + 7);
    }

    // One pass over the race files; the scoring pass also ranks every race.
    void readPass(bool scoring)
    {
        std::unordered_map<std::string, int> rowOfNick;
        int next = 1;         // the next free row
        AuthorTable scratch;  // each page's author line is listed once, from the first pass

        RaceFiles::Handlers handlers;
        handlers.writeHeaders = [&](int n) {
            for (int i = 0; i < 10; ++i)
                grid_.setCell(10 * n + i, 0, kRaceHeaders[i]);
        };
        handlers.placeRecords = [&](int n, const std::string& pageText) {
            AuthorTable& authors = scoring ? scratch : state_.authors;
            std::vector<PlayerRecord> records = parseRacePage(pageText, ParserVariant::LowerAfterTime, authors);
            for (PlayerRecord& rec : records) {
                if (scoring)
                    appendWorkRow(pageBeingScored(state_), rec);
                int row;
                if (const auto found = rowOfNick.find(rec.nick); found != rowOfNick.end()) {
                    row = found->second;
                } else {
                    row = next++;
                    grid_.setRowCount(next);
                    rowOfNick.emplace(rec.nick, row);
                }
                if (rec.record == kRecordYes)
                    grid_.setCell(kRecordList, row, grid_.cell(kRecordList, row) + std::to_string(n) + "|");
                grid_.setCell(kRank, row, std::move(rec.rank));
                grid_.setCell(kId, row, std::move(rec.id));
                grid_.setCell(kNick, row, std::move(rec.nick));
                grid_.setCell(positionCol(n), row, std::move(rec.position));
                grid_.setCell(speedCol(n), row, std::move(rec.speed));
                grid_.setCell(errorsCol(n), row, std::move(rec.errors));
                grid_.setCell(pctCol(n), row, std::move(rec.errorPct));
                grid_.setCell(timeCol(n), row, std::move(rec.time));
            }
            if (scoring)
                scoreBySpeedRank(grid_, pageBeingScored(state_), selection_, kNick, pointsCol(n), settings().speedLimit,
                                 raceFile(n));
            return records.size();
        };
        files_.read(parts_.total(), kMissingEndingWarn, host_, handlers,
                    scoring ? RaceFiles::EncodingNotice::Withhold : RaceFiles::EncodingNotice::Give);
    }

    void selectPlayers()
    {
        for (int row = 1; row < grid_.rowCount(); ++row)
            if (!nickOf(row).empty())
                selection_.add(nickOf(row));
        selection_.tickAllExcept(kLeagueHost);
        host_.selectPlayers(selection_);
    }

    // The speed cells of races first … first + count - 1 as whole numbers, in
    // the order the average walks them, so that a text that is no number is
    // reported with the race it came from.
    void checkSpeedsUpToZero(int row, int first, int count) const
    {
        for (int r = first; r < first + count; ++r) {
            const std::string& speed = grid_.cell(speedCol(r), row);
            if (speed == "0")
                return;
            if (!speed.empty())
                wholeNumberOrFail(speed, {raceFile(r), nickOf(row), kHeadSpeed});
        }
    }

    void writeCount(int col, int row, int first, int count)
    {
        grid_.setCell(col, row, std::to_string(scoredRaceCount(grid_, row, first, count, pointsCol)));
    }

    // A points sum, zero-padded; a sum of 0 leaves the cell empty unless
    // `zeroToo`.
    void writePoints(int col, int row, int first, int count, bool zeroToo)
    {
        const long long sum = pointsSum(grid_, row, first, count, pointsCol, {"", nickOf(row), kHeadPoints});
        if (sum == 0 && !zeroToo)
            return;
        if (auto text = zeroPaddedTotal(sum))
            grid_.setCell(col, row, std::move(*text));
    }

    void writeAverage(int col, int row, int first, int count)
    {
        checkSpeedsUpToZero(row, first, count);
        if (const auto average = averageSpeed(grid_, row, first, count, speedCol, {"", nickOf(row), kHeadSpeed}))
            grid_.setCell(col, row, std::to_string(*average));
    }

    // The fastest race, "0" when there is none; unlike the averages, a race
    // at "0" does not end the walk.
    void writeBestSpeed(int col, int row)
    {
        std::optional<int> best;
        for (int r = 1; r <= parts_.total(); ++r) {
            const std::string& speed = grid_.cell(speedCol(r), row);
            if (speed.empty())
                continue;
            const int value = wholeNumberOrFail(speed, {raceFile(r), nickOf(row), kHeadSpeed});
            if (!best || value > *best)
                best = value;
        }
        grid_.setCell(col, row, std::to_string(best.value_or(0)));
    }

    template <typename Phase>
    void forEachRow(const char* log, const char* logDone, Phase phase)
    {
        host_.log(log);
        for (int row = 1; row < grid_.rowCount(); ++row)
            phase(row);
        host_.log(logDone);
    }

    void writeTotals()
    {
        const int races = parts_.total();
        const int b = parts_.noError;
        const int o = parts_.normal;
        const int base = 10 * races + 10;

        host_.log(kLogTotalsColumn);
        grid_.setColCount(10 * races + 18);
        for (int i = 0; i < 8; ++i)
            grid_.setCell(base + i, 0, kTotalsHeaders[i]);
        host_.log(kLogTotalsColumnDone);

        forEachRow(kLogFirstPoints, kLogFirstPointsDone, [&](int row) {
            writeCount(base, row, 1, b);
            writePoints(base + 1, row, 1, b, false);
        });
        forEachRow(kLogFirstAverage, kLogFirstAverageDone, [&](int row) { writeAverage(base + 2, row, 1, b); });
        forEachRow(kLogSecondPoints, kLogSecondPointsDone, [&](int row) {
            writeCount(base + 3, row, b + 1, o);
            writePoints(base + 4, row, b + 1, o, false);
        });
        forEachRow(kLogSecondAverage, kLogSecondAverageDone, [&](int row) { writeAverage(base + 5, row, b + 1, o); });
        forEachRow(kLogBestSpeed, kLogBestSpeedDone, [&](int row) { writeBestSpeed(base + 6, row); });
        forEachRow(kLogGrandTotal, kLogGrandTotalDone, [&](int row) { writePoints(base + 7, row, 1, races, true); });
    }

    // Unticked players earned nothing and leave the table here.
    void deleteZeroTotals()
    {
        const int col = 10 * parts_.total() + 17;
        for (int row = grid_.rowCount() - 1; row >= 1; --row)
            if (grid_.cell(col, row) == kZeroTotal)
                deleteRow(grid_, row);
    }

    void reshape()
    {
        host_.log(kLogLeading);
        for (int i = 0; i < 9; ++i)
            deleteColumn(grid_, 0);
        host_.log(kLogLeadingDone);

        host_.log(kLogTime);
        deleteColumnsHeaded(grid_, grid_.colCount() - 1, 0, {kHeadTime});
        host_.log(kLogTimeDone);

        // Race 1's record list, ID and nick stay in columns 1 to 3; no rank
        // column is kept in this mode.
        host_.log(kLogCopies);
        deleteColumnsHeaded(grid_, grid_.colCount() - 1, 7, {columns::kNick});
        deleteColumnsHeaded(grid_, grid_.colCount() - 1, 4, {columns::kId, columns::kRecord});
        deleteColumnsHeaded(grid_, grid_.colCount() - 1, 1, {columns::kRank});
        host_.log(kLogCopiesDone);

        const OutputSettings out = settings();
        for (const ColumnOption& option : kColumnOptions) {
            host_.log(option.log);
            if (!out.columns[static_cast<std::size_t>(option.key - 1)])
                deleteColumnsHeaded(grid_, grid_.colCount() - 1, 0, {option.header});
            host_.log(option.logDone);
        }
    }

    int appendColumn(const char* header)
    {
        const int col = grid_.colCount();
        insertColumn(grid_, col);
        grid_.setCell(col, 0, header);
        return col;
    }

    struct MileagePhase {
        const char* caption;
        const char* gameType;
        int gaugeMaximum;
        int mileageCol;  // -1: no mileage from this page
        int totalCol;    // -1: no text total from this page
    };

    void fetch(const MileagePhase& phase)
    {
        // The participant columns are found by their headers, so a settings
        // file that drops them cannot turn other cells into requests.
        const int idCol = grid_.findColumn(columns::kId);
        const int nickCol = grid_.findColumn(columns::kNick);
        const int players = grid_.rowCount() - 1;
        host_.showGauge(phase.gaugeMaximum);
        host_.setGauge(0);

        if (idCol >= 0) {
            std::vector<ProfileRequest> requests;
            for (int row = 1; row <= players; ++row)
                requests.push_back({grid_.cell(idCol, row), phase.gameType});
            const auto responses = lookups_.fetch(requests, [&](std::size_t index) {
                return phase.caption + grid_.cell(nickCol, static_cast<int>(index) + 1) + "]";
            });
            if (responses) {
                for (int row = 1; row <= players; ++row) {
                    const ProfileResponse& response = (*responses)[static_cast<std::size_t>(row - 1)];
                    if (!response.ok)
                        continue;
                    if (phase.mileageCol >= 0)
                        grid_.setCell(phase.mileageCol, row, extractMileage(response.pageText, true));
                    if (phase.totalCol >= 0)
                        if (auto total = extractTextTotal(response.pageText))
                            grid_.setCell(phase.totalCol, row, std::move(*total));
                }
            }
        }
        host_.setCaption(kLookupCaption);
    }

    void fetchMileage()
    {
        const OutputSettings out = settings();
        const int players = grid_.rowCount() - 1;
        if (out.normalMileage) {
            const int col = appendColumn(columns::kNormalMileage);
            fetch({kCaptionNormal, kGameNormal, players, col, -1});
        }
        if (out.noErrorMileage) {
            const int col = appendColumn(kHeadNoErrorMileage);
            const int total = out.totalMileage ? appendColumn(kHeadTotalMileage) : -1;
            fetch(
                {out.totalMileage ? kCaptionNoErrorAndTotal : kCaptionNoError, kGameNoError, players - 1, col, total});
        } else if (out.totalMileage) {
            const int total = appendColumn(kHeadTotalMileage);
            fetch({kCaptionTotal, kGameNoError, players, -1, total});
        }
        lookups_.reportFailures();
    }

    const RunInput& input_;
    RunHost& host_;
    RunState& state_;
    Grid& grid_;
    const RaceFiles files_;
    Parts parts_{};
    PlayerSelection selection_;
    ProfileLookups lookups_{host_};
};

}  // namespace

void runLeague(const RunInput& input, RunHost& host, RunState& state)
{
    LeagueRun(input, host, state).run();
}

}  // namespace tabulon
