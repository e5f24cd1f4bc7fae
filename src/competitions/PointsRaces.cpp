#include "competitions/PointsRaces.h"

#include "common/Convert.h"
#include "reading/RaceParser.h"
#include "run/ColumnNames.h"
#include "run/PlayerSelection.h"
#include "run/PointsScale.h"
#include "run/ProfileLookups.h"
#include "run/RaceFiles.h"
#include "run/RunSteps.h"
#include "run/TableColumns.h"
#include "webstats/ProfileSource.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace tabulon {

namespace {

using Kind = PointsColumn::Kind;

// The reading layout: ten columns in front of the races, ten per race, then
// the eight totals; while reading, the grid shows seven per race and seven
// more.
constexpr int kLeadingColumns = 10;
int columnsShownWhileReading(int races)
{
    return 7 * races + 7;
}

// The phase of the totals each total's cells come from.
constexpr int kPhaseOfTotal[8] = {0, 0, 1, 2, 2, 3, 4, 5};
constexpr int kTotalPhases = 6;

// Output option keys "1" … "10" as indices of OutputSettings::columns.
enum Option : std::size_t {
    kOptNick = 0,
    kOptRank,
    kOptProfile,
    kOptPlace,
    kOptRecord,
    kOptSpeed,
    kOptErrorPct,
    kOptErrors,
    kOptPoints,
    kOptPosition,
};

// The column options in the order they are applied, each with the kinds of
// column it drops and its log lines.
struct ColumnOption {
    Option option;
    std::initializer_list<Kind> kinds;
    const char* log;
    const char* logDone;
};
const ColumnOption kColumnOptions[] = {
    {kOptNick,
     {Kind::Nick, Kind::NickCopy},
     "При необходимости удаляем столбец Ник",
     "Закончили удалять основной столбец Ник"},
    {kOptRank,
     {Kind::Rank, Kind::RankCopy},
     "При необходимости удаляем столбец Ранг",
     "Закончили удалять столбец Ранг"},
    {kOptProfile, {Kind::Id, Kind::IdCopy}, "При необходимости удаляем столбец ИД", "Закончили удалять столбец ИД"},
    {kOptRecord,
     {Kind::RecordList, Kind::RecordCopy},
     "При необходимости удаляем столбец РЕКОРД",
     "Закончили удалять столбец РЕКОРД"},
    {kOptPoints, {Kind::Points}, "При необходимости удаляем столбец очки", "Закончили удалять столбец очки"},
    {kOptErrorPct, {Kind::ErrorPct}, "При необходимости удаляем столбец %ош", "Закончили удалять столбец %ош"},
    {kOptErrors, {Kind::Errors}, "При необходимости удаляем столбец ош", "Закончили удалять столбец ош"},
    {kOptSpeed, {Kind::Speed}, "При необходимости удаляем столбец ск", "Закончили удалять столбец ск"},
    {kOptPosition, {Kind::Position}, "При необходимости удаляем столбец ПОЗИЦИЯ", "Закончили удалять столбец ПОЗИЦИЯ"},
};

// A number as the text it is written as reads back.
std::optional<std::int32_t> wholeOf(std::optional<long long> value)
{
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

const std::string& noText()
{
    static const std::string kNone;
    return kNone;
}

// The column list of the standings as the old grid's column steps leave
// it. With no row in the grid, its header row stays where it was written
// while the steps change the column count: the kinds by position then
// stand for that row, and the list for nothing.
class ColumnSteps {
public:
    ColumnSteps(std::vector<PointsColumn> list, bool headersStay)
        : list_(std::move(list)), count_(static_cast<int>(list_.size())), headersStay_(headersStay)
    {
    }

    int count() const { return count_; }
    bool headersStay() const { return headersStay_; }
    const std::vector<PointsColumn>& list() const { return list_; }

    bool is(int c, std::initializer_list<Kind> kinds) const
    {
        if (c < 0 || static_cast<std::size_t>(c) >= list_.size() || (!headersStay_ && c >= count_))
            return false;
        return std::find(kinds.begin(), kinds.end(), list_[static_cast<std::size_t>(c)].kind) != kinds.end();
    }

    void erase(int c)
    {
        if (c >= count_)
            return;
        if (!headersStay_)
            list_.erase(list_.begin() + c);
        count_ = std::max(1, count_ - 1);
    }

    // For c from `from` down to `to`: each group in turn, the column at c
    // dropped when it is of the group's kinds.
    void eraseEach(int from, int to, std::initializer_list<std::initializer_list<Kind>> groups)
    {
        for (int c = from; c >= to; --c)
            for (const auto& kinds : groups)
                if (is(c, kinds))
                    erase(c);
    }

    void insertFront(PointsColumn column)
    {
        if (!headersStay_)
            list_.insert(list_.begin(), column);
        ++count_;
    }

    void set(int c, PointsColumn column)
    {
        if (static_cast<std::size_t>(c) >= list_.size())
            list_.resize(static_cast<std::size_t>(c) + 1);
        list_[static_cast<std::size_t>(c)] = column;
    }

    void append(PointsColumn column)
    {
        if (headersStay_)
            set(count_, column);
        else
            list_.push_back(column);
        ++count_;
    }

    // The first column of one of the kinds; -1 when there is none.
    int find(std::initializer_list<Kind> kinds) const
    {
        for (int c = 0; c < count_; ++c)
            if (is(c, kinds))
                return c;
        return -1;
    }

private:
    std::vector<PointsColumn> list_;
    int count_;
    bool headersStay_;
};

// What pass 1 keeps of each race for pass 2, so that pass 2 reads no file
// again: its records, whether pass 2's reading of the page gives those same
// records, and the page text where it does not.
struct KeptRace {
    std::string pageText;
    std::vector<PlayerRecord> records;
    bool alike = false;
};

class PointsRaceRun {
public:
    PointsRaceRun(const RunInput& input, RunHost& host, RunState& state, const PointsRaceMode& mode)
        : input_(input), host_(host), state_(state), mode_(mode), files_(input.firstRaceFile),
          table_({mode.recordList, PlacementPolicy::SpareRow::Never})
    {
    }

    void run()
    {
        // Both counts are read before anything shows that the run began.
        if (mode_.normalFirst) {
            parts_[0] = countValue(input_.count("normal"), "обычных");
            parts_[1] = countValue(input_.count("no-error"), "безошибочных");
        } else {
            parts_[0] = countValue(input_.count("no-error"), "безошибочных");
            parts_[1] = countValue(input_.count("normal"), "обычных");
        }
        races_ = parts_[0] + parts_[1];
        table_.expectRaces(races_);
        out_ = input_.outputSettings(mode_.section);

        selectPlayers(collectPlayers());
        readAndScore();
        kept_ = std::vector<KeptRace>();
        makeRows();
        writeTotals();
        dropRowsWithoutSpeed();
        if (out_.deleteZero)
            std::erase_if(rows_, [](const PointsRaceRow& row) { return row.grandTotal == 0; });
        ColumnSteps steps = reshape();
        order(steps);
        fetchMileage(steps);

        state_.results = grid(steps);
        host_.fitGrid(state_.results);
        host_.hideGauge();
        host_.showResults();
        state_.resultsShown = true;
    }

private:
    void open()
    {
        host_.setCaption(mode_.caption);
        host_.log(mode_.logMode);
        host_.hideTabs();
        host_.log(kLogPickedFile + files_.pickedPathText());
        host_.showGauge(races_);
    }

    KeptRace& keptRace(int race)
    {
        kept_.resize(std::max(kept_.size(), static_cast<std::size_t>(race) + 1));
        return kept_[static_cast<std::size_t>(race)];
    }

    // Pass 1: who drove, for the selection; the author lines are taken here.
    // Pass 2 starts its grid afresh, so pass 1's grid is made only where the
    // run ends inside it. Returns the nicks in the order they first appear.
    std::vector<std::string> collectPlayers()
    {
        open();
        int started = 0;
        RaceFiles::Handlers handlers;
        handlers.writeHeaders = [&](int race) { started = race; };
        handlers.placeRecords = [&](int race, const std::string& pageText) {
            KeptRace& kept = keptRace(race);
            kept.records = parseRacePage(pageText, ParserVariant::LowerAfterTime, state_.authors,
                                         mode_.readsByStretches ? &kept.alike : nullptr);
            if (!mode_.readsByStretches)
                kept.alike = true;
            return kept.records.size();
        };
        // A page whose records serve both readings is not needed again, and
        // its buffer stays with the file loop for the next page.
        handlers.keepPage = [&](int race, std::string&& pageText) {
            if (KeptRace& kept = keptRace(race); !kept.alike)
                kept.pageText = std::move(pageText);
        };
        try {
            files_.read(races_, kMissingEndingWarn, host_, handlers);
        } catch (...) {
            SeriesTable table({mode_.recordList, PlacementPolicy::SpareRow::Never});
            for (std::size_t race = 0; race < kept_.size(); ++race)
                for (const PlayerRecord& record : kept_[race].records)
                    table.place(static_cast<int>(race), record);
            std::vector<PointsRaceRow> rows;
            for (const SeriesPlayer& player : table.players())
                rows.emplace_back().player = &player;
            state_.results = readingGrid(started, table, rows);
            throw;
        }
        host_.log(kLogFilled);

        std::vector<std::string> nicks;
        std::unordered_set<std::string_view> seen;
        for (const KeptRace& race : kept_)
            for (const PlayerRecord& record : race.records)
                if (seen.insert(record.nick).second)
                    nicks.push_back(record.nick);
        return nicks;
    }

    void selectPlayers(const std::vector<std::string>& nicks)
    {
        for (const std::string& nick : nicks)
            if (!nick.empty())
                selection_.add(nick);
        selection_.tickAllExcept(mode_.host);
        host_.selectPlayers(selection_);
    }

    // Pass 2: every record placed again, and each race ranked by speed among
    // the admitted players as soon as its page is in. Of a record the
    // ranking keeps only what can still earn points; only when a text is no
    // number is the race's working grid made, for the message.
    void readAndScore()
    {
        open();
        RaceFiles::Handlers handlers;
        handlers.writeHeaders = [&](int race) { started_ = race; };
        SpeedRanking ranking(selection_, out_.speedLimit);
        handlers.placeRecords = [&](int race, const std::string& pageText) {
            Grid& work = pageBeingScored(state_);
            std::vector<std::size_t> playerOf;  // by the record's place on the page
            const auto placeRecord = [&](PlayerRecord&& record) {
                playerOf.push_back(table_.place(race, std::move(record)));
                if (points_.size() < table_.size())
                    points_.resize(table_.size(), std::vector<std::int8_t>(static_cast<std::size_t>(races_) + 1, -1));
            };
            KeptRace* kept =
                static_cast<std::size_t>(race) < kept_.size() ? &kept_[static_cast<std::size_t>(race)] : nullptr;
            if (kept && kept->alike) {
                // Pass 1's records: ranked before placing them moves their texts.
                std::vector<PlayerRecord> records = std::move(kept->records);
                for (std::size_t i = 0; i < records.size(); ++i)
                    ranking.add(records[i], static_cast<int>(i));
                if (!ranking.converted())
                    for (const PlayerRecord& record : records)
                        appendWorkRow(work, record);
                for (PlayerRecord& record : records)
                    placeRecord(std::move(record));
            } else {
                const auto rankAndPlace = [&](PlayerRecord& record) {
                    ranking.add(record, static_cast<int>(playerOf.size()));
                    placeRecord(std::move(record));
                };
                if (mode_.readsByStretches) {
                    forEachStretchRecord(pageText, ParserVariant::LowerAfterTime, rankAndPlace);
                    if (!ranking.converted())
                        forEachStretchRecord(pageText, ParserVariant::LowerAfterTime,
                                             [&](const PlayerRecord& record) { appendWorkRow(work, record); });
                } else {
                    AuthorTable scratch;  // each page's author line is listed once, from the first pass
                    for (PlayerRecord& record : parseRacePage(pageText, ParserVariant::LowerAfterTime, scratch))
                        rankAndPlace(record);
                    if (!ranking.converted())
                        for (const PlayerRecord& record :
                             parseRacePage(pageText, ParserVariant::LowerAfterTime, scratch))
                            appendWorkRow(work, record);
                }
            }
            const auto give = [&](int record, int placeOnPage) {
                points_[playerOf[static_cast<std::size_t>(record)]][static_cast<std::size_t>(race)] =
                    static_cast<std::int8_t>(pointsValueForPlace(placeOnPage));
            };
            if (!ranking.score(give, work, !playerOf.empty()))
                failScoring(work, race);
            return playerOf.size();
        };
        handlers.keptPage = [&](int race) -> const std::string* {
            return static_cast<std::size_t>(race) < kept_.size() ? &kept_[static_cast<std::size_t>(race)].pageText
                                                                 : nullptr;
        };
        try {
            files_.read(races_, kMissingEndingWarn, host_, handlers, RaceFiles::EncodingNotice::Withhold);
        } catch (...) {
            makeRows();
            state_.results = readingGrid(started_, table_, rows_);
            throw;
        }
        host_.log(kLogFilled);
    }

    // A race whose speeds or limit are no whole numbers: the working grid
    // ranked as the message needs it, which ends the run.
    void failScoring(Grid& work, int race)
    {
        Grid none;
        scoreBySpeedRank(none, work, selection_, 0, 0, out_.speedLimit, files_.fileName(race));
    }

    void makeRows()
    {
        rows_.clear();
        rows_.reserve(table_.size());
        for (std::size_t i = 0; i < table_.size(); ++i) {
            PointsRaceRow row;
            row.player = &table_.player(i);
            if (i < points_.size())
                row.points = std::move(points_[i]);
            rows_.push_back(std::move(row));
        }
        points_.clear();
    }

    // The first pass's grid starts from the one the run was given; the
    // second pass's from one without a row, which gets its header row with
    // its first player.
    bool headerRowMissing() const { return mode_.secondPassRowless && table_.size() == 0; }

    std::vector<PointsColumn> readingColumns(int started) const
    {
        std::vector<PointsColumn> list(kLeadingColumns);
        for (int race = 1; race <= races_; ++race) {
            if (race > started) {
                list.insert(list.end(), 10, PointsColumn{});
                continue;
            }
            const bool first = race == 1;
            list.push_back({first ? Kind::RecordList : Kind::RecordCopy});
            list.push_back({first ? Kind::Rank : Kind::RankCopy});
            list.push_back({first ? Kind::Id : Kind::IdCopy});
            list.push_back({first ? Kind::Nick : Kind::NickCopy});
            list.push_back({Kind::Position, race});
            list.push_back({Kind::Speed, race});
            list.push_back({Kind::Errors, race});
            list.push_back({Kind::ErrorPct, race});
            list.push_back({Kind::Time, race});
            list.push_back({Kind::Points, race});
        }
        return list;
    }

    std::vector<PointsColumn> totalsColumns() const
    {
        std::vector<PointsColumn> list = readingColumns(started_);
        for (int i = 0; i < 8; ++i)
            list.push_back({Kind::Total, i});
        return list;
    }

    Grid readingGrid(int started, const SeriesTable& table, const std::vector<PointsRaceRow>& rows) const
    {
        // The columns past the count keep what was written into them.
        const std::vector<PointsColumn> list = readingColumns(started);
        Grid grid = &table == &table_ && headerRowMissing() ? headerOnly(ColumnSteps(list, true))
                                                            : columnsOf(list, table, false).grid(rows);
        grid.setColCount(columnsShownWhileReading(races_));
        return grid;
    }

    // A grid without rows whose header cells stay outside its row count.
    Grid headerOnly(const ColumnSteps& steps) const
    {
        Grid grid(steps.count(), 0);
        const auto& list = steps.list();
        for (std::size_t c = 0; c < list.size(); ++c)
            if (const std::string_view header = headerOf(list[c]); !header.empty())
                grid.setCell(static_cast<int>(c), 0, std::string(header));
        return grid;
    }

    const char* headerOf(const PointsColumn& column) const
    {
        switch (column.kind) {
        case Kind::Blank:
        case Kind::Place: return "";
        case Kind::PlaceHeading: return columns::kPointsPlace;
        case Kind::RecordList:
        case Kind::RecordCopy: return columns::kRecord;
        case Kind::Rank:
        case Kind::RankCopy: return columns::kRank;
        case Kind::Id:
        case Kind::IdCopy: return columns::kId;
        case Kind::Nick:
        case Kind::NickCopy: return columns::kNick;
        case Kind::Position: return columns::kPosition;
        case Kind::Speed: return columns::kSpeed;
        case Kind::Errors: return columns::kErrors;
        case Kind::ErrorPct: return columns::kErrorPct;
        case Kind::Time: return columns::kPointsRaceTime;
        case Kind::Points: return columns::kPoints;
        case Kind::Total: return mode_.totalHeaders[column.index];
        case Kind::NormalMileage: return columns::kNormalMileage;
        case Kind::NoErrorMileage: return columns::kNoErrorMileage;
        case Kind::TotalMileage: return columns::kTotalMileage;
        }
        return "";
    }

    TableColumns<PointsRaceRow>::Writer writerOf(const PointsColumn& column, const SeriesTable& table) const
    {
        using Row = PointsRaceRow;
        const int race = column.index;
        const auto field = [race](std::string RaceEntry::*member) {
            return [race, member](const Row& row, std::string& cell) {
                if (const RaceEntry* entry = row.player ? row.player->entry(race) : nullptr)
                    cell = entry->*member;
            };
        };
        switch (column.kind) {
        case Kind::Blank:
        case Kind::PlaceHeading:
        case Kind::RecordCopy:
        case Kind::RankCopy:
        case Kind::IdCopy:
        case Kind::NickCopy: return nullptr;
        case Kind::Place:
            return [](const Row& row, std::string& cell) {
                if (row.place > 0)
                    appendNumber(cell, row.place);
            };
        case Kind::RecordList:
            return [&table](const Row& row, std::string& cell) { table.appendRecordList(cell, *row.player); };
        case Kind::Rank: return [](const Row& row, std::string& cell) { cell = row.player->rank; };
        case Kind::Id: return [](const Row& row, std::string& cell) { cell = row.player->id; };
        case Kind::Nick: return [](const Row& row, std::string& cell) { cell = row.player->nick; };
        case Kind::Position: return field(&RaceEntry::position);
        case Kind::Speed: return field(&RaceEntry::speed);
        case Kind::Errors: return field(&RaceEntry::errors);
        case Kind::ErrorPct: return field(&RaceEntry::errorPct);
        case Kind::Time: return field(&RaceEntry::time);
        case Kind::Points:
            return [race](const Row& row, std::string& cell) {
                const std::size_t r = static_cast<std::size_t>(race);
                if (r < row.points.size() && row.points[r] >= 0)
                    appendNumber(cell, row.points[r]);
            };
        case Kind::Total: return totalWriter(column.index);
        case Kind::NormalMileage: return [](const Row& row, std::string& cell) { cell = row.mileage[0]; };
        case Kind::NoErrorMileage: return [](const Row& row, std::string& cell) { cell = row.mileage[1]; };
        case Kind::TotalMileage: return [](const Row& row, std::string& cell) { cell = row.mileage[2]; };
        }
        return nullptr;
    }

    TableColumns<PointsRaceRow>::Writer totalWriter(int index) const
    {
        using Row = PointsRaceRow;
        const bool league = mode_.totals == PointsRaceMode::Totals::League;
        const int phase = kPhaseOfTotal[index];
        const auto shown = [phase](const Row& row) { return row.phasesDone > phase; };
        const auto padded = [](long long sum, std::string& cell) {
            if (auto text = zeroPaddedTotal(sum))
                cell = std::move(*text);
        };
        switch (index) {
        case 0:
        case 3:
            return [shown, part = index / 3](const Row& row, std::string& cell) {
                if (shown(row))
                    appendNumber(cell, row.racesScored[part]);
            };
        case 1:
        case 4:
            return [shown, padded, league, part = index / 3](const Row& row, std::string& cell) {
                const long long sum = row.pointSum[part];
                if (!shown(row) || sum == 0)
                    return;
                if (league)
                    padded(sum, cell);
                else
                    appendNumber(cell, sum);
            };
        case 2:
        case 5:
            return [shown, part = index / 3](const Row& row, std::string& cell) {
                if (shown(row) && row.average[part])
                    appendNumber(cell, *row.average[part]);
            };
        case 6:
            return [shown](const Row& row, std::string& cell) {
                if (shown(row) && row.overall)
                    appendNumber(cell, *row.overall);
            };
        default:
            return [shown, padded](const Row& row, std::string& cell) {
                if (shown(row))
                    padded(row.grandTotal, cell);
            };
        }
    }

    TableColumns<PointsRaceRow> columnsOf(const std::vector<PointsColumn>& list, const SeriesTable& table,
                                          bool sorted) const
    {
        TableColumns<PointsRaceRow> t;
        for (const PointsColumn& column : list) {
            const bool mileage = column.kind == Kind::NormalMileage || column.kind == Kind::NoErrorMileage ||
                                 column.kind == Kind::TotalMileage;
            t.add(headerOf(column), writerOf(column, table), mileage);
        }
        t.setBlankEmpty(sorted);
        return t;
    }

    Grid grid(const ColumnSteps& steps) const
    {
        if (steps.headersStay())
            return headerOnly(steps);
        return columnsOf(steps.list(), table_, sorted_).grid(rows_);
    }

    // The races of part `part`: first and count.
    int firstOf(int part) const { return part == 0 ? 1 : parts_[0] + 1; }

    const std::string& speedText(const PointsRaceRow& row, int race) const
    {
        const RaceEntry* entry = row.player->entry(race);
        return entry ? entry->speed : noText();
    }

    int speedOf(const PointsRaceRow& row, int race) const
    {
        return row.player->entry(race)->speedOrFail([&] {
            return CellOrigin{files_.fileName(race), row.player->nick, columns::kSpeed};
        });
    }

    // A speed sum over a divisor that starts at count, loses one per race
    // without a speed and two at a speed of "0", which ends the walk;
    // whole-number division. Nothing when the sum or the divisor is 0.
    std::optional<long long> averageOf(const PointsRaceRow& row, int first, int count) const
    {
        long long divisor = count;
        long long sum = 0;
        for (int race = first; race < first + count; ++race) {
            const std::string& speed = speedText(row, race);
            if (speed.empty()) {
                --divisor;
            } else if (speed == "0") {
                divisor -= 2;
                break;
            } else {
                sum += speedOf(row, race);
            }
        }
        if (sum == 0 || divisor == 0)
            return std::nullopt;
        return sum / divisor;
    }

    // The fastest race, 0 when there is none; a race at "0" does not end
    // the walk.
    long long bestSpeedOf(const PointsRaceRow& row) const
    {
        std::optional<int> best;
        for (int race = 1; race <= races_; ++race) {
            if (speedText(row, race).empty())
                continue;
            const int value = speedOf(row, race);
            if (!best || value > *best)
                best = value;
        }
        return best.value_or(0);
    }

    void sumPoints(PointsRaceRow& row, int part) const
    {
        int scored = parts_[part];
        long long sum = 0;
        for (int race = firstOf(part); race < firstOf(part) + parts_[part]; ++race) {
            const int points = row.points[static_cast<std::size_t>(race)];
            if (points <= 0)
                --scored;
            if (points > 0)
                sum += points;
        }
        row.racesScored[part] = scored;
        row.pointSum[part] = sum;
    }

    void writeTotals()
    {
        host_.log("Выводим итоговую колонку");
        host_.log("Закончили выводить итоговую колонку");

        const auto phase = [&](const char* log, const char* logDone, auto&& step) {
            host_.log(log);
            for (PointsRaceRow& row : rows_) {
                try {
                    step(row);
                } catch (...) {
                    state_.results = columnsOf(totalsColumns(), table_, false).grid(rows_);
                    throw;
                }
                ++row.phasesDone;
            }
            host_.log(logDone);
        };
        phase("Считаем количество очков обычный", "Закончили считать количество очков обычный",
              [&](PointsRaceRow& row) { sumPoints(row, 0); });
        phase("Подсчитываем средние обычный", "Закончили подсчитывать средние обычный",
              [&](PointsRaceRow& row) { row.average[0] = averageOf(row, 1, parts_[0]); });
        phase("Считаем количество очков безошибочный", "Закончили считать количество очков безошибочный",
              [&](PointsRaceRow& row) { sumPoints(row, 1); });
        phase("Подсчитываем средние безошибочный", "Закончили подсчитывать средние безошибочный",
              [&](PointsRaceRow& row) { row.average[1] = averageOf(row, parts_[0] + 1, parts_[1]); });
        phase("Считаем лучшую скорость", "Закончили считать лучшую скорость", [&](PointsRaceRow& row) {
            if (mode_.totals == PointsRaceMode::Totals::League)
                row.overall = bestSpeedOf(row);
            else
                row.overall = averageOf(row, 1, races_);
        });
        phase("Считаем количество очков итого", "Закончили считать количество очков итого",
              [&](PointsRaceRow& row) { row.grandTotal = row.pointSum[0] + row.pointSum[1]; });
    }

    // From the last row up, as the rows were deleted one by one; a speed
    // that is no number ends the run with the rows found so far gone.
    void dropRowsWithoutSpeed()
    {
        std::vector<char> drop(rows_.size());
        const auto dropFound = [&] { dropMarked(rows_, drop); };
        try {
            for (std::size_t i = rows_.size(); i-- > 0;) {
                long long sum = 0;
                for (int race = 1; race <= races_; ++race) {
                    const std::string& speed = speedText(rows_[i], race);
                    if (speed == "0")
                        break;
                    if (!speed.empty())
                        sum += speedOf(rows_[i], race);
                }
                drop[i] = sum == 0;
            }
        } catch (...) {
            dropFound();
            state_.results = columnsOf(totalsColumns(), table_, false).grid(rows_);
            throw;
        }
        dropFound();
    }

    // The standings' columns: the nine leading ones and the times go, the
    // player's own columns stay in race 1 only, and the options drop what
    // the organiser does not want.
    ColumnSteps reshape()
    {
        ColumnSteps steps(totalsColumns(), headerRowMissing());
        host_.log("удаляем лишние столбцы вначале");
        for (int i = 0; i < 9; ++i)
            steps.erase(0);
        if (!steps.headersStay())
            steps.set(0, {Kind::Place});
        host_.log("Закончили удалять лишние столбцы вначале");

        host_.log("Удаляем дубликаты столбца Время");
        steps.eraseEach(steps.count() - 1, 0, {{Kind::Time}});
        host_.log("Закончили удалять дубликаты столбца Время");

        host_.log("Удаляем дубликаты столбцов Ник ИД Ранг Рекорд");
        steps.eraseEach(steps.count() - 1, 7, {{Kind::Nick, Kind::NickCopy}});
        steps.eraseEach(steps.count() - 1, 4, {{Kind::Id, Kind::IdCopy}, {Kind::RecordList, Kind::RecordCopy}});
        steps.eraseEach(steps.count() - 1, mode_.rankKeptBelow, {{Kind::Rank, Kind::RankCopy}});
        host_.log("Закончили удалять дубликаты столбцов Ник ИД Ранг Рекорд");

        if (mode_.placeOption) {
            host_.log("При необходимости добавляем столбец МЕСТО");
            if (out_.columns[kOptPlace]) {
                steps.insertFront({Kind::Place});
                steps.set(1, {Kind::PlaceHeading});
            }
            host_.log("Закончили добавлять столбец МЕСТО");
        }

        for (const ColumnOption& option : kColumnOptions) {
            host_.log(option.log);
            if (!out_.columns[option.option])
                steps.eraseEach(steps.count() - 1, 0, {option.kinds});
            host_.log(option.logDone);
        }
        return steps;
    }

    // Highest total first: Formula-2 then by the highest average, both as
    // numbers; the League by the total's text, as the row sort compares
    // it. Equal keys by the reverse of the row sort's tie-break; the rows
    // numbered.
    void order(const ColumnSteps& steps)
    {
        if (steps.headersStay() || rows_.empty())
            return;
        const TableColumns<PointsRaceRow> t = columnsOf(steps.list(), table_, false);
        const auto rowText = [&](std::size_t i) { return t.rowText(rows_[i]); };
        std::vector<std::size_t> order;
        if (mode_.orderByNumbers) {
            const auto total = [](const PointsRaceRow& row) {
                return row.grandTotal < 10000 ? wholeOf(row.grandTotal) : std::nullopt;
            };
            order = orderRows(
                rows_.size(),
                [&](std::size_t a, std::size_t b) {
                    if (const int byTotal = compareNumbers(total(rows_[a]), total(rows_[b])); byTotal != 0)
                        return byTotal;
                    return compareNumbers(wholeOf(rows_[a].overall), wholeOf(rows_[b].overall));
                },
                rowText, true);
        } else {
            // The row sort by the total's column, which never stands first.
            const int key = keyColumn(steps);
            if (key < 1)
                return;
            std::vector<std::string> keys;
            keys.reserve(rows_.size());
            for (const PointsRaceRow& row : rows_)
                keys.push_back(t.cell(key, row));
            order = orderRowsByText(keys, rowText, true);
        }
        placeInOrder(rows_, order);
        sorted_ = true;
    }

    // The grand total's column.
    static int keyColumn(const ColumnSteps& steps)
    {
        const auto& list = steps.list();
        for (std::size_t c = 0; c < list.size(); ++c)
            if (list[c].kind == Kind::Total && list[c].index == 7)
                return static_cast<int>(c);
        return -1;
    }

    // One lookup phase over the rows: the mileage into the row's `mileage`
    // slot and the text total into `total`, each when not -1. A failed
    // fetch leaves the player's cells empty.
    void lookupPhase(const ColumnSteps& steps, const char* caption, const char* gameType, int gaugeMax, int mileage,
                     int total)
    {
        host_.showGauge(mode_.clampGauge ? std::max(gaugeMax, 0) : gaugeMax);
        host_.setGauge(0);
        // Without the profile column there is nothing to ask the site for.
        const int idCol = steps.headersStay() ? -1 : steps.find({Kind::Id, Kind::IdCopy});
        const int nickCol = steps.find({Kind::Nick, Kind::NickCopy});
        if (idCol >= 0 && !rows_.empty()) {
            const TableColumns<PointsRaceRow> t = columnsOf(steps.list(), table_, sorted_);
            std::vector<ProfileRequest> requests;
            requests.reserve(rows_.size());
            for (const PointsRaceRow& row : rows_)
                requests.push_back({t.cell(idCol, row), gameType});
            const auto responses = lookups_.fetch(requests, [&](std::size_t index) {
                return caption + (nickCol >= 0 ? t.cell(nickCol, rows_[index]) : std::string()) + "]";
            });
            if (responses) {
                for (std::size_t i = 0; i < rows_.size(); ++i) {
                    const ProfileResponse& response = (*responses)[i];
                    if (!response.ok)
                        continue;
                    if (mileage >= 0)
                        rows_[i].mileage[mileage] = extractMileage(response.pageText, true);
                    if (total >= 0)
                        if (auto text = extractTextTotal(response.pageText))
                            rows_[i].mileage[total] = std::move(*text);
                }
            }
        }
        host_.setCaption(mode_.lookupCaption);
    }

    void fetchMileage(ColumnSteps& steps)
    {
        const int players = steps.headersStay() ? -1 : static_cast<int>(rows_.size());
        const char* const* captions = mode_.lookupCaptions;
        if (out_.normalMileage) {
            steps.append({Kind::NormalMileage});
            lookupPhase(steps, captions[0], kGameNormal, players, 0, -1);
        }
        if (out_.noErrorMileage) {
            steps.append({Kind::NoErrorMileage});
            if (out_.totalMileage)
                steps.append({Kind::TotalMileage});
            lookupPhase(steps, out_.totalMileage ? captions[1] : captions[2], kGameNoError, players - 1, 1,
                        out_.totalMileage ? 2 : -1);
        } else if (out_.totalMileage) {
            steps.append({Kind::TotalMileage});
            lookupPhase(steps, captions[3], kGameNoError, players, -1, 2);
        }
        lookups_.reportFailures();
    }

    const RunInput& input_;
    RunHost& host_;
    RunState& state_;
    const PointsRaceMode& mode_;
    const RaceFiles files_;
    OutputSettings out_;
    int parts_[2] = {0, 0};
    int races_ = 0;
    std::vector<KeptRace> kept_;
    PlayerSelection selection_;
    SeriesTable table_;
    int started_ = 0;                               // races the second pass started
    std::vector<std::vector<std::int8_t>> points_;  // by player, while the second pass reads
    std::vector<PointsRaceRow> rows_;
    bool sorted_ = false;
    ProfileLookups lookups_{host_};
};

}  // namespace

const std::string& PointsRaceRow::nick() const
{
    return player ? player->nick : noText();
}

void runPointsRaces(const RunInput& input, RunHost& host, RunState& state, const PointsRaceMode& mode)
{
    PointsRaceRun(input, host, state, mode).run();
}

}  // namespace tabulon
