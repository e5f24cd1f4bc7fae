// The English Xpress workbook: the stage 1 standings with the records and
// the authors, stage 2 twice (as ranked by speed, then re-sorted by error
// share), and a plain copy of the stage 1 grid.

#include "export/Layouts.h"

#include "competitions/English.h"

#include "grid/GridOps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

constexpr int kTitleRow = 2;
constexpr int kHeaderRow = 3;
constexpr int kRowOffset = 3;  // grid row r sits on sheet row r + 3

// The steps taken in this layout add up to 150: eight for stage 1, one after the authors and three
// for each stage 2 sheet. ExportFrame::finish fills the rest. A new step has to fit under this
// maximum, because advanceGauge does not cap the value.
constexpr int kGaugeMaximum = 160;
constexpr int kGaugeStep = 10;

// The records lines sit right of the stage 1 link columns.
constexpr int kRecordsFirstCol = 12;
constexpr int kRecordsLastCol = 15;

// Count fields, named as the tab labels them.
constexpr const char* kShortField = "Short Texts ";
constexpr const char* kNormalField = "обычных";
constexpr const char* kMiniField = "мини-марафонов";

// Decides how a data cell is aligned: places right and nicks left, both with an indent, numbers
// centred. Nick also makes the text bold.
enum class Kind { Place, Nick, Number };

struct ColumnPlan {
    // An owning string rather than a pointer, because the stage 2 race captions such as "#1" are
    // built while the sheet is written.
    std::string header;
    double width;
    bool wrapped;      // smaller header text, wrapped
    bool mediumRight;  // closes a group of columns
    Kind kind;
};

// One formatted table of a stage sheet, written column by column.
class StageSheet {
public:
    // Keeps references only, so the sheet, the grid and the input must outlive this object. The
    // last row is taken once, here; the grid must not gain or lose rows while the object is in
    // use.
    StageSheet(book::Sheet& sheet, const Grid& grid, const RunInput& input)
        : sheet_(sheet), grid_(grid), input_(input), lastRow_(grid.rowCount() - 1)
    {
    }

    void begin(const char* name, const char* title, int titleLastCol)
    {
        sheet_.setName(name);
        sheet_.setRowHeight(kTitleRow, 33);
        sheet_.setRowHeight(kHeaderRow, 33);

        // The title spans column 2 to titleLastCol. Its text goes into the leftmost cell of the
        // merged area, while the borders are set on the area as a whole.
        book::Range area = sheet_.range(kTitleRow, 2, kTitleRow, titleLastCol);
        area.merge();
        book::Range cell = sheet_.cell(kTitleRow, 2);
        cell.setValue(title);
        cell.font().setName(kFontName).setSize(22);
        for (Edge edge : {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom})
            area.borders(edge).setWeight(book::Weight::Medium);
        cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
        cell.interior().setColorIndex(kLightGrey);
    }

    // The header and the data cells of one column; gridCol < 0 (a header
    // the grid lacks) leaves the data cells formatted but empty.
    void column(int col, const ColumnPlan& plan, int gridCol)
    {
        header(col, plan);
        // Row 0 is skipped because the caption comes from the plan, not from the grid. Grid row 1
        // lands on sheet row 4.
        for (int r = 1; r <= lastRow_; ++r)
            dataCell(sheet_.cell(r + kRowOffset, col), plan, r, gridCol < 0 ? std::string() : grid_.cell(gridCol, r));
    }

    // The spacers round the table, the link headers and, from the "ID"
    // column, each player's comment link and forum code.
    void links(int spacerCol)
    {
        // The spacer is followed by the link column and the forum code column. With spacerCol 9,
        // as in stage 1, these are columns 10 and 11, which leaves column 12 free for the records.
        sheet_.setColumnWidth(1, 2);
        sheet_.setColumnWidth(spacerCol, 2);
        sheet_.setColumnWidth(spacerCol + 1, 21);
        sheet_.setColumnWidth(spacerCol + 2, 120);
        sheet_.cell(kHeaderRow, spacerCol + 1).setValue(kLinksHeader).setVerticalAlignment(book::VAlign::Middle);
        sheet_.cell(kHeaderRow, spacerCol + 2).setValue(kForumCodeHeader).setVerticalAlignment(book::VAlign::Middle);

        // Without an ID column the two headers above stay, with nothing under them.
        const int idCol = columnHeaded(grid_, columns::kId);
        if (idCol < 0)
            return;
        for (int r = 1; r <= lastRow_; ++r) {
            const std::string& id = grid_.cell(idCol, r);
            writeCommentLink(sheet_.cell(r + kRowOffset, spacerCol + 1), input_.site, id);
            // The comment link is written for each player, but the forum code needs a colour, so a
            // rank outside the table leaves this cell empty.
            if (auto code = forumCodeByRank(input_.site, id, kPlainStats, grid_.cell(kEnglishColumns.rank, r),
                                            grid_.cell(kEnglishColumns.nick, r)))
                sheet_.cell(r + kRowOffset, spacerCol + 2).setValue(*code);
        }
    }

private:
    void header(int col, const ColumnPlan& plan)
    {
        book::Range cell = sheet_.cell(kHeaderRow, col);
        cell.setValue(plan.header);
        cell.font().setName(kFontName).setBold(true).setSize(plan.wrapped ? 10 : 11);
        if (plan.wrapped)
            cell.setWrapText(true);
        // The plain frame goes on all edges first, then chosen edges are made heavier. The right
        // edge is thickened only where the plan closes a group; elsewhere the next column's left
        // edge does that job.
        cell.borders().setLineStyle(book::LineStyle::Continuous);
        cell.borders(Edge::Left).setWeight(book::Weight::Medium);
        cell.borders(Edge::Top).setWeight(book::Weight::Medium);
        if (plan.mediumRight)
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
        cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
        sheet_.setColumnWidth(col, plan.width);
        cell.interior().setColorIndex(kLightGrey);
    }

    void dataCell(book::Range cell, const ColumnPlan& plan, int r, const std::string& value)
    {
        // Turns a grid text such as "12,5" into "12.5" before it reaches the cell.
        cell.setValue(pointed(value));
        switch (plan.kind) {
        case Kind::Place: cell.setHorizontalAlignment(book::HAlign::Right).setIndentLevel(1); break;
        case Kind::Nick: cell.setHorizontalAlignment(book::HAlign::Left).setIndentLevel(1); break;
        case Kind::Number: cell.setHorizontalAlignment(book::HAlign::Center); break;
        }
        cell.borders().setLineStyle(book::LineStyle::Continuous);
        cell.font().setName(kFontName).setSize(11);
        if (plan.kind == Kind::Nick)
            cell.font().setBold(true);
        cell.borders(Edge::Left).setWeight(book::Weight::Medium);
        if (plan.mediumRight)
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
        // Only the last player's row gets the heavy bottom edge that closes the table.
        if (r == lastRow_)
            cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
        // The fill depends on the player's rank and not on the column, so a whole row shares one
        // colour. An unknown rank leaves it unfilled.
        fillByRank(cell, grid_.cell(kEnglishColumns.rank, r));
    }

    book::Sheet& sheet_;
    const Grid& grid_;
    const RunInput& input_;
    const int lastRow_;
};

void writeStageOne(ExportFrame& frame, const Grid& grid, const RunInput& input)
{
    StageSheet sheet(frame.sheet(1), grid, input);
    sheet.begin("Stage 1 - sprint", "Stage 1: sprint", 8);

    struct Planned {
        ColumnPlan plan;
        int gridCol;
    };
    // Place and nick come from fixed grid positions, while the other columns are found by header.
    // A header the grid lacks yields −1, which column() turns into a formatted but empty column.
    const Planned columns[] = {
        {{"Место", 7, false, false, Kind::Place}, kEnglishColumns.place},
        {{columns::kNick, 18, false, false, Kind::Nick}, kEnglishColumns.nick},
        {{"Сумма очков", 25, false, false, Kind::Number}, columnHeaded(grid, columns::kGrandTotal)},
        {{"очки Short texts in English", 14, true, false, Kind::Number},
         columnHeaded(grid, columns::english::kShortPoints)},
        {{"ср.ск Short texts in English", 14, true, false, Kind::Number},
         columnHeaded(grid, columns::english::kShortSpeed)},
        {{"очки Обычный in English", 12.5, true, true, Kind::Number},
         columnHeaded(grid, columns::english::kNormalPoints)},
        {{"ср.ск Обычный in English", 12.5, true, true, Kind::Number},
         columnHeaded(grid, columns::english::kNormalSpeed)},
    };
    // Column 1 is a spacer, so the seven planned columns take 2 to 8. The title width 8 and the
    // link position 9 rest on that count, and the records' first column 12 comes right after the
    // links. Adding a column means moving all of them.
    int col = 2;
    for (const Planned& c : columns) {
        sheet.column(col++, c.plan, c.gridCol);
        frame.advanceGauge(kGaugeStep);
    }
    sheet.links(9);
    frame.advanceGauge(kGaugeStep);
}

// "в 3-м заезде рекорд у nick" for each race of each player's record list.
std::vector<std::string> recordLines(const Grid& grid)
{
    std::vector<std::string> lines;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const std::string& list = grid.cell(kEnglishColumns.record, r);
        // One space stands for a player without records.
        if (list == " ")
            continue;
        std::size_t from = 0;
        // Each race number must be closed by its own bar: "2|5|" gives lines for races 2 and 5,
        // while "2|5" gives only race 2, since text after the last bar is not read.
        for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', from)) {
            lines.push_back("в " + list.substr(from, bar - from) + "-м заезде рекорд у " +
                            grid.cell(kEnglishColumns.nick, r));
            from = bar + 1;
        }
    }
    return lines;
}

void writeRecords(book::Sheet& sheet, const Grid& grid)
{
    const std::vector<std::string> lines = recordLines(grid);
    // Without records not even the heading is written, so columns 12 to 15 stay untouched.
    if (lines.empty())
        return;
    // Each line is one merged strip across the records columns, with its text in the leftmost
    // cell.
    auto line = [&](int row, const std::string& text, int fill, book::HAlign alignment) {
        sheet.range(row, kRecordsFirstCol, row, kRecordsLastCol).merge();
        book::Range cell = sheet.cell(row, kRecordsFirstCol);
        cell.setValue(text);
        cell.font().setName(kFontName).setBold(true).setColor(kWhite);
        cell.setHorizontalAlignment(alignment);
        cell.interior().setColorIndex(fill);
        cell.setWrapText(true);
    };
    constexpr int kRedFill = book::colour::Red;
    line(kTitleRow, "РЕКОРДЫ", kRedFill, book::HAlign::Center);
    // The first record goes to row 3, right under the heading in row 2, and the others follow one
    // row each.
    for (std::size_t i = 0; i < lines.size(); ++i)
        line(static_cast<int>(i) + 3, lines[i], kBlack, book::HAlign::Left);
}

// What differs between the two stage 2 sheets. averageHeader is the caption shown, while
// averageColumn and raceColumn are grid headers to look up, so they must match the grid's texts
// exactly.
struct StagePlan {
    const char* name;
    const char* title;
    const char* averageHeader;
    const char* averageColumn;  // grid header of the average
    const char* raceColumn;     // grid header of the race columns taken
};

const StagePlan kSpeedPlan{"Stage 2 - speed", "Stage 2: speed", "Средняя", columns::english::kMiniSpeed,
                           columns::kSpeed};
const StagePlan kAccuracyPlan{"Stage 2 - accuracy", "Stage 2: accuracy", "Средний", columns::english::kMiniErrorPct,
                              columns::kErrorPct};

// Writes place, nick and average to columns 2 to 4 and the races from column 5 on. The number of
// race columns comes from the grid; typedMini only sets the width of the title. With 5 typed races
// the title ends at column 9, which is also where a fifth race column sits.
void writeStageTwo(ExportFrame& frame, int position, const StagePlan& plan, const Grid& grid, const RunInput& input,
                   int firstMiniCol, int typedMini)
{
    StageSheet sheet(frame.sheet(position), grid, input);
    // The title follows the typed count even when the grid holds another
    // number of races.
    sheet.begin(plan.name, plan.title, std::max(typedMini + 4, 2));
    sheet.column(2, {"Место", 7, false, false, Kind::Place}, kEnglishColumns.place);
    sheet.column(3, {columns::kNick, 18, false, false, Kind::Nick}, kEnglishColumns.nick);
    sheet.column(4, {plan.averageHeader, 25, false, false, Kind::Number}, columnHeaded(grid, plan.averageColumn));
    frame.advanceGauge(kGaugeStep);

    int races = 0;
    // Starting at firstMiniCol skips the stage 1 races, whose columns may carry the same header.
    // The lower bound of 0 keeps a negative start from reaching the grid.
    for (int c = std::max(firstMiniCol, 0); c < grid.colCount(); ++c) {
        if (grid.cell(c, 0) != plan.raceColumn)
            continue;
        ++races;
        // Races are numbered in grid order, counting only the matching columns: the first match is
        // "#1" in column 5, the second "#2" in column 6.
        sheet.column(4 + races, {"#" + std::to_string(races), 9, true, true, Kind::Number}, c);
    }
    frame.advanceGauge(kGaugeStep);

    // The spacer comes right after the last race found: 5 races end at column 9, so the spacer is
    // 10 and the links start at 11.
    sheet.links(races + 5);
    frame.advanceGauge(kGaugeStep);
}

// Ascending by every column carrying the header, left to right, in the
// grid's own text order; the places are numbered again.
void sortAscendingByHeaded(Grid& grid, const char* header)
{
    // Each matching column triggers a sort of its own over the result of the one before, so the
    // rightmost match is sorted last. Column 0 is never used as a key.
    for (int c = 1; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == header)
            sortRows(grid, c, false);
}

}  // namespace

// The frame must be opened first, since that inserts the four sheets addressed below by position.
// Sheets 1 and 4 read the run's own grid; sheets 2 and 3 share a separate stage 2 grid, which is
// re-sorted between them.
void writeEnglishWorkbook(ExportFrame& frame, const RunState& state, const RunInput& input)
{
    frame.open(kGaugeMaximum);

    const Grid& stageOne = state.results;
    writeStageOne(frame, stageOne, input);
    writeRecords(frame.sheet(1), stageOne);
    // With 10 players the grid has 11 rows and the last player sits on sheet row 13. The author
    // header goes to 11 + 4 = 15, which leaves one empty row between the tables. Titles cover
    // columns 4 and 5.
    writeAuthorBlock(frame.sheet(1), state.authors, stageOne.rowCount(), 4, 5);
    frame.advanceGauge(kGaugeStep);

    const int shortRaces = countValue(input.count("short"), kShortField);
    const int normalRaces = countValue(input.count("normal"), kNormalField);
    const int miniRaces = countValue(input.count("mini"), kMiniField);
    // The mini-marathon blocks follow the stage 1 races, six columns each.
    const int firstMiniCol = 5 + 6 * (shortRaces + normalRaces);

    Grid stageTwo = stageTwoStandings(state);
    writeStageTwo(frame, 2, kSpeedPlan, stageTwo, input, firstMiniCol, miniRaces);
    // Sorts the stage 2 grid in place, so the speed sheet has to be written before this call and
    // the accuracy sheet after it.
    sortAscendingByHeaded(stageTwo, columns::english::kMiniErrorPct);
    writeStageTwo(frame, 3, kAccuracyPlan, stageTwo, input, firstMiniCol, miniRaces);

    writeDetailSheet(frame.sheet(4), stageOne);
}

// Gives the forum codes in stage 1 order without building a workbook, with the same suffix and
// rank colours as the link columns. If there is no ID column, columnHeaded returns −1 and the list
// is empty.
std::vector<std::string> englishForumCode(const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    return forumCodeLinesByRank(grid, columnHeaded(grid, columns::kId), input.site, kPlainStats, kEnglishColumns.rank,
                                kEnglishColumns.nick);
}

}  // namespace tabulon
