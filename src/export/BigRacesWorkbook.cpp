// The Big races workbook: speed standings, accuracy standings (sorted by the
// spreadsheet, places written again) and error counts (from the accuracy
// grid re-sorted by its padded totals).

#include "export/Layouts.h"

#include "competitions/BigRaces.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "grid/GridOps.h"
#include "run/RunSteps.h"

#include <limits>
#include <vector>

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

constexpr const char* kCaption = "Tabulon [Режим Большие Гонки] ";

constexpr int kHeaderRow = 2;
// Each sheet advances the gauge five times: after the places, the nicks, the totals, the races and
// the links. Three sheets make 3 * 5 * 10 = 150, the maximum set for the gauge; a step added or
// dropped needs that maximum changed too.
constexpr int kGaugeStep = 10;

// How a sheet marks a player's best and worst race.
enum class Marks {
    Speeds,    // whole numbers, best the largest (from 0), worst the smallest (from 1000)
    Percents,  // decimal commas, best the smallest (from 100), worst the largest (from 0); blanks skipped
    Errors,    // best the fewest (from 100), worst the most (from 0)
};

// What differs between the three sheets; SheetWriter holds the common layout. The captions are
// progress texts for the host window, joined as kCaption, raceCaption, player number,
// raceCaptionTail, race number, so the spaces at their ends matter.
struct SheetPlan {
    const char* name;
    const char* totalHeader;
    const char* totalColumn;  // grid header of the total
    const char* totalCaption;
    const char* totalFormat;  // number format of the total, or ""
    // Shared by several grid columns: each column with this header is one race, numbered from left
    // to right.
    const char* raceColumn;   // grid header of the race columns
    const char* raceCaption;  // before the row number
    const char* raceCaptionTail;
    const char* linksCaption;
    Marks marks;
    // Whether races named in the player's record list are turned red.
    bool records;
};

const SheetPlan kSpeedSheet{"Зачет по скорости",
                            "Средняя скорость",
                            columns::kMarathonAverage,
                            "заполнение ср.скорости у игрока номер ",
                            "0.00",
                            columns::kSpeed,
                            "поиск рекорда у игрока номер ",
                            " в заезде номер ",
                            "ссылки для игрока номер ",
                            Marks::Speeds,
                            true};
const SheetPlan kAccuracySheet{"Зачет по точности",
                               "Средний % ошибок",
                               columns::kAverageErrorPct,
                               "заполнение ср % ошибок у игрока номер ",
                               "0.000",
                               columns::kErrorPct,
                               "заполнение % ошибок у игрока номер ",
                               " в заезде номер ",
                               "создание ссылки для игрока номер ",
                               Marks::Percents,
                               false};
const SheetPlan kErrorsSheet{"Ошибки",
                             "Количество ошибок",
                             columns::kErrorTotal,
                             "заполнение ошибок у игрока номер ",
                             "",
                             columns::kErrors,
                             "заполнение % ошибок у игрока номер ",
                             " в заезде номер ",
                             "создание ссылки для игрока номер ",
                             Marks::Errors,
                             false};

// Sets the frame common to all header cells. The outer left and right edges of the table are
// thickened by the callers afterwards, on columns 2 and 5 and on the last race column.
void headerFormat(book::Range cell)
{
    cell.font().setName(kFontName).setSize(11).setBold(true);
    cell.borders().setLineStyle(book::LineStyle::Continuous);
    cell.borders(Edge::Top).setWeight(book::Weight::Medium);
    cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
    cell.interior().setColorIndex(kLightGrey);
}

// The races of a record list such as "2|5|": the number before each "|".
std::vector<int> recordRaces(const std::string& list, const book::Sheet& sheet, const std::string& nick)
{
    // With "2|5|" the first bar at 1 gives "2" and moves the start to 2, the bar at 3 gives "5"
    // and moves it to 4, and no further bar ends the loop. Text after the last bar is ignored, and
    // a list without bars gives no races.
    std::vector<int> races;
    std::size_t from = 0;
    for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', from)) {
        races.push_back(wholeNumberOrStop(list.substr(from, bar - from), sheet, nick, columns::kRecord));
        from = bar + 1;
    }
    return races;
}

// Writes one sheet from one grid. Grid row 0 holds the headers and row i a player, who goes to
// sheet row i + 2, below the header in row 2. Sheet columns 2 to 5 hold id, place, nick and total,
// and race r stands in column 5 + r. The grid, plan and input are kept by reference and must
// outlive the writer; the race columns and player count are taken once, in the constructor, so a
// grid whose columns or row count change needs a new writer.
class SheetWriter {
public:
    SheetWriter(ExportFrame& frame, book::Sheet& sheet, const Grid& grid, const SheetPlan& plan, const RunInput& input)
        : frame_(frame), sheet_(sheet), grid_(grid), plan_(plan), input_(input), players_(grid.rowCount() - 1)
    {
        for (int c = 0; c < grid.colCount(); ++c)
            if (grid.cell(c, 0) == plan.raceColumn)
                races_.push_back(c);
    }

    int raceCount() const { return static_cast<int>(races_.size()); }

    // Columns 2 to 5; the gauge maximum is set after the first header.
    void writeLeftColumns(bool setsGauge)
    {
        sheet_.setName(plan_.name);
        sheet_.setRowHeight(kHeaderRow, 33);

        header(2, "ID Профиля", 15);
        sheet_.cell(kHeaderRow, 2).borders(Edge::Left).setWeight(book::Weight::Medium);
        // Only the first sheet sets and clears the gauge; doing it again on a later sheet would
        // throw away the progress already shown.
        if (setsGauge) {
            frame_.setGaugeMaximum(150);
            frame_.setGauge(0);
        }
        const int idCol = columnHeaded(grid_, columns::kId);
        forEachRow(2, "заполнение ID у игрока номер ", [&](int i, book::Range cell) {
            dataCell(cell, i, text(idCol, i));
            cell.setHorizontalAlignment(book::HAlign::Right);
            cell.borders(Edge::Left).setWeight(book::Weight::Medium);
        });

        writePlaceColumn();
        frame_.advanceGauge(kGaugeStep);

        header(4, columns::kNick, 18);
        const int nickCol = columnHeaded(grid_, columns::kNick);
        forEachRow(4, "заполнение Ника у игрока номер ", [&](int i, book::Range cell) {
            dataCell(cell, i, text(nickCol, i));
            cell.font().setBold(true);
            cell.setHorizontalAlignment(book::HAlign::Left);
        });
        frame_.advanceGauge(kGaugeStep);

        header(5, plan_.totalHeader, 11);
        sheet_.cell(kHeaderRow, 5).borders(Edge::Right).setWeight(book::Weight::Medium);
        sheet_.cell(kHeaderRow, 5).setWrapText(true);
        // Looked up by header, because the total stands under a different header in each plan. The
        // place, rank and nick used for marks and messages are read by fixed position instead.
        const int totalCol = columnHeaded(grid_, plan_.totalColumn);
        forEachRow(5, plan_.totalCaption, [&](int i, book::Range cell) {
            // An empty format leaves the cell's number format alone, as on the errors sheet, whose
            // totals are counts.
            if (*plan_.totalFormat)
                cell.setNumberFormat(plan_.totalFormat);
            dataCell(cell, i, text(totalCol, i));
            // Compared as text, so the first three places are bold only when written exactly as
            // "1", "2" or "3".
            const std::string& place = grid_.cell(kBigRacesColumns.place, i);
            if (place == "1" || place == "2" || place == "3")
                cell.font().setBold(true);
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
        });
        frame_.advanceGauge(kGaugeStep);
    }

    void writePlaceColumn()
    {
        header(3, "Место", 8);
        forEachRow(3, "заполнение Места у игрока номер ", [&](int i, book::Range cell) {
            dataCell(cell, i, grid_.cell(kBigRacesColumns.place, i));
            cell.font().setBold(true);
            cell.setHorizontalAlignment(book::HAlign::Center);
        });
    }

    // The places again, top to bottom, after the spreadsheet's sort: the
    // cells keep the fill of the rows sorted into them.
    void rewritePlaceColumn()
    {
        // The sort has carried the old place cells along with their rows, so the column is filled
        // again in grid order. dataCell is not used here because it would also fill by the rank in
        // grid row i, while the player now in this sheet row may be another one.
        header(3, "Место", 8);
        for (int i = 1; i <= players_; ++i) {
            book::Range cell = sheet_.cell(i + 2, 3);
            cell.setValue(pointed(grid_.cell(kBigRacesColumns.place, i)));
            cell.font().setBold(true);
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders().setLineStyle(book::LineStyle::Continuous);
            cell.font().setName(kFontName).setSize(11);
            if (i == players_)
                cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
        }
    }

    void writeRaceColumns()
    {
        // Has to run before the loops: markBestAndWorst compares each cell with the extremes of
        // its whole row, while the cells are written column by column.
        findExtremes();
        for (int r = 1; r <= raceCount(); ++r) {
            const int col = 5 + r;
            const bool last = r == raceCount();
            header(col, std::to_string(r).c_str(), 6);
            if (last)
                sheet_.cell(kHeaderRow, col).borders(Edge::Right).setWeight(book::Weight::Medium);
            for (int i = 1; i <= players_; ++i) {
                frame_.host().setCaption(std::string(kCaption) + plan_.raceCaption + std::to_string(i) +
                                         plan_.raceCaptionTail + std::to_string(r));
                book::Range cell = sheet_.cell(i + 2, col);
                const std::string& value = grid_.cell(races_[r - 1], i);
                cell.setValue(pointed(value));
                cell.setHorizontalAlignment(book::HAlign::Center);
                cell.font().setName(kFontName).setSize(11);
                cell.borders().setLineStyle(book::LineStyle::Continuous);
                if (i == players_)
                    cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
                if (last)
                    cell.borders(Edge::Right).setWeight(book::Weight::Medium);
                // The marks go in this order because a cell can get both: a worst race is made
                // grey here, and if it is also a record, markRecord sets red after it.
                markBestAndWorst(cell, i, value, r);
                if (plan_.records)
                    markRecord(cell, i, r);
                fillByRank(cell, grid_.cell(kBigRacesColumns.rank, i));
            }
        }
        frame_.advanceGauge(kGaugeStep);
    }

    void writeLinks()
    {
        // The first column after the races. With 4 races they fill columns 6 to 9, the narrow
        // spacer is 10, the links go to 11 and the forum code to 12.
        const int spacer = 6 + raceCount();
        sheet_.setColumnWidth(1, 2);
        sheet_.setColumnWidth(spacer, 2);
        sheet_.setColumnWidth(spacer + 1, 21);
        sheet_.setColumnWidth(spacer + 2, 120);
        sheet_.cell(kHeaderRow, spacer + 1).setValue(kLinksHeader).setVerticalAlignment(book::VAlign::Middle);
        sheet_.cell(kHeaderRow, spacer + 2).setValue(kForumCodeHeader).setVerticalAlignment(book::VAlign::Middle);
        const int idCol = columnHeaded(grid_, columns::kId);
        for (int i = 1; i <= players_; ++i) {
            frame_.host().setCaption(std::string(kCaption) + plan_.linksCaption + std::to_string(i));
            const std::string& id = grid_.cell(idCol, i);
            writeCommentLink(sheet_.cell(i + 2, spacer + 1), input_.site, id);
            // The result is optional; a player for whom there is no code keeps an empty cell.
            if (auto code = forumCodeByRank(input_.site, id, kMarathonStats, grid_.cell(kBigRacesColumns.rank, i),
                                            grid_.cell(kBigRacesColumns.nick, i)))
                sheet_.cell(i + 2, spacer + 2).setValue(*code);
        }
        frame_.advanceGauge(kGaugeStep);
    }

private:
    const std::string& text(int col, int row) const
    {
        // A negative index means the header was not found. The cells are then written empty but
        // still formatted, and the static string keeps the returned reference valid.
        static const std::string none;
        return col < 0 ? none : grid_.cell(col, row);
    }

    void header(int col, const char* caption, double width)
    {
        book::Range cell = sheet_.cell(kHeaderRow, col);
        cell.setValue(caption);
        headerFormat(cell);
        sheet_.setColumnWidth(col, width);
    }

    // Calls write with the player's number, counted from 1, and that player's cell in the given
    // sheet column, after showing the number in the host's caption.
    template <class F>
    void forEachRow(int col, const char* caption, F&& write)
    {
        for (int i = 1; i <= players_; ++i) {
            frame_.host().setCaption(std::string(kCaption) + caption + std::to_string(i));
            write(i, sheet_.cell(i + 2, col));
        }
    }

    // The part common to the cells of columns 2 to 5: value, font, frame, the thicker bottom edge
    // on the last player and the rank's fill. Callers add weight, alignment and outer edges of
    // their own.
    void dataCell(book::Range cell, int i, const std::string& value)
    {
        cell.setValue(pointed(value));
        cell.font().setName(kFontName).setSize(11);
        cell.borders().setLineStyle(book::LineStyle::Continuous);
        if (i == players_)
            cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
        fillByRank(cell, grid_.cell(kBigRacesColumns.rank, i));
    }

    double number(const std::string& value, int i, int r) const
    {
        // The nick and the race number are handed to the parser along with the text, to say which
        // value it could not read. Speeds are read as whole numbers, percentages and error counts
        // as decimals.
        const std::string& nick = grid_.cell(kBigRacesColumns.nick, i);
        const std::string field = "заезд " + std::to_string(r);
        return plan_.marks == Marks::Speeds ? static_cast<double>(wholeNumberOrStop(value, sheet_, nick, field))
                                            : decimalOrStop(value, sheet_, nick, field);
    }

    // Cells that take part in the marks: not " ", and on the accuracy sheet
    // not empty either.
    bool counted(const std::string& value) const
    {
        return value != " " && !(plan_.marks == Marks::Percents && value.empty());
    }

    // The largest and smallest race value of each row, from the sheet's
    // starting values.
    void findExtremes()
    {
        // Indexed by grid row, so entry 0 stays unused and players_ + 1 entries are needed.
        extremes_.assign(players_ + 1, {0.0, 0.0});
        for (int i = 1; i <= players_; ++i) {
            double largest = 0;
            double smallest = plan_.marks == Marks::Speeds ? 1000 : 100;
            for (int k = 0; k < raceCount(); ++k) {
                const std::string& value = grid_.cell(races_[k], i);
                if (!counted(value))
                    continue;
                const double v = number(value, i, k + 1);
                // For speeds 412, 388 and 450 the pair starts as 0 and 1000 and ends as 450 and
                // 388. A row with no counted value keeps the starting pair, which does no harm
                // because markBestAndWorst skips the same cells.
                largest = std::max(largest, v);
                smallest = std::min(smallest, v);
            }
            extremes_[i] = {largest, smallest};
        }
    }

    void markBestAndWorst(book::Range cell, int i, const std::string& value, int r)
    {
        if (!counted(value))
            return;
        const double v = number(value, i, r);
        // Both sides come from the same text through number(), so comparing doubles for equality
        // is exact here. Ties are all marked: with 300, 450 and 450 both 450s are bold. A player
        // with a single counted race can have it marked as best and worst at once: bold, italic
        // and grey.
        const auto [largest, smallest] = extremes_[i];
        const bool speeds = plan_.marks == Marks::Speeds;
        if (v == (speeds ? largest : smallest))
            cell.font().setBold(true);
        if (v == (speeds ? smallest : largest)) {
            cell.font().setItalic(true);
            cell.font().setColorIndex(kGrey);
        }
    }

    void markRecord(book::Range cell, int i, int r)
    {
        const std::string& list = grid_.cell(kBigRacesColumns.record, i);
        // A single space stands for no record.
        if (list == " ")
            return;
        for (int race : recordRaces(list, sheet_, grid_.cell(kBigRacesColumns.nick, i)))
            if (race == r) {
                cell.font().setColor(kRed);
                return;
            }
    }

    ExportFrame& frame_;
    book::Sheet& sheet_;
    const Grid& grid_;
    const SheetPlan& plan_;
    const RunInput& input_;
    const int players_;
    std::vector<int> races_;
    std::vector<std::pair<double, double>> extremes_;  // per row: largest, smallest
};

// A total padded with zeros in front to three characters.
std::string padded(const std::string& text)
{
    // Counted in characters, not bytes. "7" becomes "007" and "45" becomes "045", so that compared
    // as text they stand before "120"; unpadded, "120" would come before "45" and "7". Empty text
    // and longer totals are returned unchanged.
    const std::size_t length = utf8::length(text);
    if (length == 1)
        return "00" + text;
    if (length == 2)
        return "0" + text;
    return text;
}

}  // namespace

// Fills the three sheets in turn, each with its own writer. Sheets two and three share one grid,
// which is reordered between them, so the second sheet has to be finished before the padding and
// sorting start.
void writeBigRacesWorkbook(ExportFrame& frame, const RunState& state, const RunInput& input)
{
    // The columns are removed from a copy, since the accuracy standings below are still made from
    // the state, and their race columns are the ones headed kErrorPct.
    Grid speeds = state.results;
    deleteColumnsHeaded(speeds, speeds.colCount(), 1, {columns::kErrorPct});
    deleteColumnsHeaded(speeds, speeds.colCount(), 1, {columns::kAverageErrorPct});

    frame.open(150);
    SheetWriter first(frame, frame.sheet(1), speeds, kSpeedSheet, input);
    first.writeLeftColumns(true);
    first.writeRaceColumns();
    first.writeLinks();
    writeAuthorBlock(frame.sheet(1), state.authors, speeds.rowCount(), 4, 5);

    Grid accuracy = accuracyStandings(state);
    SheetWriter second(frame, frame.sheet(2), accuracy, kAccuracySheet, input);
    second.writeLeftColumns(false);
    second.writeRaceColumns();
    second.writeLinks();
    const int typed = countValue(input.count("races"), "марафонов");
    // Covers the player rows, 3 to players + 2, and the columns from the id to the forum code,
    // which is column races + 8 when the typed count equals the race columns. Links and codes have
    // to be inside the range to stay with their players, and so have to be written before the
    // sort. Without players the range would end in row 2, above its start, hence the test.
    if (accuracy.rowCount() > 1)
        frame.sheet(2).range(3, 2, accuracy.rowCount() + 1, typed + 8).sort(5, book::SortOrder::Ascending);
    // Only after the sort, which would otherwise move these places away again.
    second.rewritePlaceColumn();

    // The rows are put in order of their error totals in the grid itself, so the third sheet needs
    // no sort by the spreadsheet. The padded totals stay in the grid and are what that sheet's
    // total column is written from.
    for (int c = accuracy.colCount() - 1; c >= 1; --c) {
        if (accuracy.cell(c, 0) != columns::kErrorTotal)
            continue;
        for (int r = 0; r < accuracy.rowCount(); ++r)
            accuracy.setCell(c, r, padded(accuracy.cell(c, r)));
        sortRows(accuracy, c, false);
    }
    // A new writer, because this plan takes its races from the kErrors columns, while the second
    // writer collected those headed kErrorPct.
    SheetWriter third(frame, frame.sheet(3), accuracy, kErrorsSheet, input);
    third.writeLeftColumns(false);
    third.writeRaceColumns();
    third.writeLinks();
}

// The speed sheet's grid is the run's first grid without its accuracy
// columns, which changes no row and no text of the code.
std::vector<std::string> bigRacesForumCode(const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    // The id column is found by its header, while rank and nick are read at their fixed positions,
    // as in writeLinks, so both places build the code from the same fields.
    return forumCodeLinesByRank(grid, columnHeaded(grid, columns::kId), input.site, kMarathonStats,
                                kBigRacesColumns.rank, kBigRacesColumns.nick);
}

}  // namespace tabulon
