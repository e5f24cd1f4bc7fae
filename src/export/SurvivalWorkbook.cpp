// The Survival workbook: the standings drawn on black, one merged header per
// race over its speed and error columns, the totals, the players who did not
// make it, and the whole grid on a second sheet. The standings are sorted by
// races driven, errors and average speed before the file is written.

#include "export/Layouts.h"

#include "competitions/BigRaces.h"
#include "competitions/Survival.h"

#include "common/Convert.h"

#include <string>

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

// Both header rows are sheet rows, counted from 1. Grid row i, with players from 1, lands in sheet
// row i + 3, so the first player stands in row 4, directly under kSubRow.
constexpr int kTopRow = 2;
constexpr int kSubRow = 3;
constexpr book::LineStyle kDashed = book::LineStyle::Dashed;

// Black, white bold text, centred.
void headerFormat(book::Range cell)
{
    cell.interior().setColorIndex(kBlack);
    cell.font().setName(kFontName).setBold(true).setColor(kWhite);
    cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
}

// Whether race r is in a record list such as "2|5|".
bool holdsRecord(const std::string& list, int r)
{
    // A single space means no record.
    if (list == " ")
        return false;
    std::size_t from = 0;
    for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', from)) {
        // Compares whole numbers, not text, so race 2 is not found in "12|". Only text ended by a
        // bar is looked at: in "2|5|" the pieces are "2" and "5".
        if (parseWholeNumber(list.substr(from, bar - from)) == r)
            return true;
        from = bar + 1;
    }
    return false;
}

// Writes the standings from left to right, with col_ as the cursor that the race and total columns
// push along. Later steps take their place from where earlier ones stopped, so the order of calls
// in write() is fixed, and sort() may run only after it, when the key columns are known. It keeps
// references to the frame, grid and input, which must outlive it.
class StandingsSheet {
public:
    StandingsSheet(ExportFrame& frame, const Grid& grid, const RunInput& input)
        : frame_(frame), sheet_(frame.sheet(1)), grid_(grid), input_(input), players_(grid.rowCount() - 1)
    {
    }

    // The races come before the totals because their number decides where the totals begin; the
    // links follow the totals, and the removed players are placed from linksCol_. The gauge steps
    // in between only report progress.
    void write(const RunState& state)
    {
        sheet_.setName("Гонки на выживание");
        writePlaces();
        frame_.setGauge(5);
        writeNicks();
        frame_.setGauge(10);
        writeRaces();
        writeTotals();
        writeLinks();
        writeRemoved(state.removed);
        writeAuthorBlock(sheet_, state.authors, grid_.rowCount(), 5, 9);
    }

    // Races driven (most first), then errors (fewest first), then average
    // speed (highest first): three stable sorts, the last key first. The
    // place column stays outside and keeps 1 … n from the top.
    void sort()
    {
        if (players_ < 1)
            return;
        // Covers the player rows from the nick to the forum code, so links and codes move with
        // their player. The black row under the table and the removed players' block lie outside
        // and stay put.
        book::Range table = sheet_.range(4, 3, players_ + 3, linksCol_ + 1);
        // Take A with 5 races, 2 errors, 410; B with 5, 2, 430; C with 5, 1, 400. The average
        // gives B, A, C; the errors give C, B, A; the races, all equal, leave that as it is.
        // Reversing the calls would make the average the main key.
        table.sort(averageCol_, book::SortOrder::Descending);
        table.sort(errorsCol_, book::SortOrder::Ascending);
        table.sort(racesCol_, book::SortOrder::Descending);
    }

private:
    int lastRow() const { return players_ + 3; }

    // Font, value and the medium bottom edge of the last row, for every data cell.
    book::Range dataCell(int i, int col, const std::string& gridText)
    {
        // i is the grid row, from 1 to players_. The returned range lets the caller add its own
        // alignment, edges and fill to the same cell.
        book::Range cell = sheet_.cell(i + 3, col);
        cell.setValue(pointed(gridText));
        cell.font().setName(kFontName);
        if (i == players_)
            cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
        return cell;
    }

    // Closes the table with a black cell under the last player. Each column writer calls it for
    // its own column, so the strip grows with the table.
    void blackBelow(int col) { sheet_.cell(lastRow() + 1, col).interior().setColorIndex(kBlack); }

    // A cell of a column found by its header; empty when there is none.
    const std::string& textAt(int col, int row) const
    {
        // Static because a reference is returned: a local string would be gone by the time the
        // caller reads it. A negative col is how a header that was not found arrives here.
        static const std::string none;
        return col < 0 ? none : grid_.cell(col, row);
    }

    void writePlaces()
    {
        // Merges the nick's header, column 3, not the place's own. writeNicks then fills the top
        // cell of the merged pair.
        sheet_.range(kTopRow, 3, kSubRow, 3).merge();
        sheet_.setColumnWidth(2, 3);
        book::Range top = sheet_.cell(kTopRow, 2);
        top.interior().setColorIndex(kBlack);
        top.font().setName(kFontName).setBold(true);
        top.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
        sheet_.cell(kSubRow, 2).interior().setColorIndex(kBlack);
        for (int i = 1; i <= players_; ++i) {
            // The place, rank and record are read from the fixed positions in kSurvivalColumns,
            // while the nick, totals and id are looked up by header. A change in the grid's column
            // order therefore has to be carried into kSurvivalColumns as well.
            book::Range cell = dataCell(i, 2, grid_.cell(kSurvivalColumns.place, i));
            cell.font().setColor(kWhite);
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders().setLineStyle(book::LineStyle::Continuous);
            cell.interior().setColorIndex(kBlack);
        }
        blackBelow(2);
    }

    void writeNicks()
    {
        sheet_.cell(kTopRow, 3).setValue("НИК");
        headerFormat(sheet_.cell(kTopRow, 3));
        sheet_.setColumnWidth(3, 18);
        const int nickCol = columnHeaded(grid_, columns::kNick);
        for (int i = 1; i <= players_; ++i) {
            book::Range cell = dataCell(i, 3, textAt(nickCol, i));
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders(Edge::Bottom).setLineStyle(kDashed);
            fillByRank(cell, grid_.cell(kSurvivalColumns.rank, i));
        }
        blackBelow(3);
    }

    // Also sets the width of the whole sheet column, so it serves once per column, for races and
    // totals alike.
    void subHeader(int col, const char* caption, double width)
    {
        book::Range cell = sheet_.cell(kSubRow, col);
        cell.setValue(caption);
        headerFormat(cell);
        sheet_.setColumnWidth(col, width);
    }

    void writeRaces()
    {
        int race = 0;
        for (int c = 0; c < grid_.colCount(); ++c) {
            const std::string& header = grid_.cell(c, 0);
            // Only a speed column with an errors column right after it starts a new race. The
            // merged header goes in before writeRaceColumn moves col_, so it spans this column and
            // the next: the first race takes sheet columns 4 and 5, the second 6 and 7.
            if (header == columns::kSpeed && c + 1 < grid_.colCount() && grid_.cell(c + 1, 0) == columns::kErrors) {
                ++race;
                sheet_.range(kTopRow, col_, kTopRow, col_ + 1).merge();
                sheet_.cell(kTopRow, col_).setValue(std::to_string(race) + " заезд");
                headerFormat(sheet_.cell(kTopRow, col_));
            }
            if (header == columns::kSpeed) {
                writeRaceColumn(c, race, true);
                frame_.advanceGauge(c / 5 - 1);
            } else if (header == columns::kErrors) {
                writeRaceColumn(c, race, false);
            }
        }
    }

    void writeRaceColumn(int c, int race, bool speeds)
    {
        subHeader(col_, speeds ? columns::kSpeed : columns::kErrors, 4);
        sheet_.cell(kSubRow, col_).borders().setLineStyle(book::LineStyle::Continuous);
        sheet_.cell(kSubRow, col_).borders(Edge::Top).setWeight(book::Weight::Medium);
        for (int i = 1; i <= players_; ++i) {
            book::Range cell = dataCell(i, col_, grid_.cell(c, i));
            cell.setHorizontalAlignment(book::HAlign::Center);
            // Speed gets the left edge and errors the right, so that the pair reads as one framed
            // race.
            if (speeds)
                cell.borders(Edge::Left).setWeight(book::Weight::Thin);
            cell.borders(Edge::Bottom).setLineStyle(kDashed);
            if (!speeds)
                cell.borders(Edge::Right).setWeight(book::Weight::Thin);
            // The record list names races by number, so the count kept in writeRaces must agree
            // with the numbers in that list. Only the speed turns red, not the errors beside it.
            if (speeds && holdsRecord(grid_.cell(kSurvivalColumns.record, i), race))
                cell.font().setColor(kRed);
            fillByRank(cell, grid_.cell(kSurvivalColumns.rank, i));
        }
        blackBelow(col_);
        // Moves the cursor on; the next race header or total starts at the new value.
        ++col_;
    }

    void writeTotal(const char* header, const char* gridHeader, const char* format, int fill, bool mediumRight)
    {
        subHeader(col_, header, 7);
        // A header missing from the grid leaves the cells empty but still uses up the column, so
        // the columns after it and the sort keys keep their places.
        const int source = columnHeaded(grid_, gridHeader);
        for (int i = 1; i <= players_; ++i) {
            // An empty format means the cell's number format is left alone; the counts of races
            // and errors pass one, the average passes "0.00".
            if (*format)
                sheet_.cell(i + 3, col_).setNumberFormat(format);
            book::Range cell = dataCell(i, col_, textAt(source, i));
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders(Edge::Bottom).setLineStyle(kDashed);
            cell.borders(Edge::Right).setWeight(mediumRight ? book::Weight::Medium : book::Weight::Thin);
            cell.interior().setColorIndex(fill);
        }
        blackBelow(col_);
        ++col_;
    }

    void writeTotals()
    {
        // Each key column is noted before writeTotal, which moves col_ past it. sort() relies on
        // these three numbers.
        racesCol_ = col_;
        writeTotal("заездов", columns::kRacesDriven, "", 35, false);
        frame_.setGauge(70);
        errorsCol_ = col_;
        writeTotal("ошибок", columns::kErrorTotal, "", 34, false);
        frame_.setGauge(73);
        averageCol_ = col_;
        writeTotal("ср.ск", columns::kMarathonAverage, "0.00", 40, true);
        frame_.setGauge(76);
        // Merged only now, since the heading spans from the races total to the average and needs
        // both columns known.
        sheet_.range(kTopRow, racesCol_, kTopRow, averageCol_).merge();
        sheet_.cell(kTopRow, racesCol_).setValue("ИТОГИ");
        headerFormat(sheet_.cell(kTopRow, racesCol_));
        frame_.setGauge(78);

        // Written out here rather than through writeTotal because its header is one cell merged
        // over both header rows, and its cells are white on black. It moves col_ itself at the
        // end.
        const int credited = col_;
        sheet_.range(kTopRow, credited, kSubRow, credited).merge();
        sheet_.cell(kTopRow, credited).setValue("Зачетная скорость");
        headerFormat(sheet_.cell(kTopRow, credited));
        sheet_.cell(kTopRow, credited).setWrapText(true);
        sheet_.setColumnWidth(credited, 8);
        const int source = columnHeaded(grid_, columns::kCreditedSpeed);
        for (int i = 1; i <= players_; ++i) {
            sheet_.cell(i + 3, credited).setNumberFormat("0.00");
            book::Range cell = dataCell(i, credited, textAt(source, i));
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders(Edge::Bottom).setLineStyle(kDashed);
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
            cell.font().setColor(kWhite);
            cell.interior().setColorIndex(kBlack);
        }
        blackBelow(credited);
        ++col_;
    }

    void writeLinks()
    {
        // Leaves a narrow empty column between table and links. With 5 races, the races fill
        // columns 4 to 13, the totals 14 to 16 and the credited speed 17; the spacer is 18, the
        // links 19 and the forum code 20.
        const int spacer = col_;
        linksCol_ = spacer + 1;
        sheet_.setColumnWidth(1, 2);
        sheet_.setColumnWidth(spacer, 2);
        sheet_.setColumnWidth(linksCol_, 21);
        sheet_.setColumnWidth(linksCol_ + 1, 120);
        sheet_.cell(kSubRow, linksCol_).setValue(kLinksHeader).setVerticalAlignment(book::VAlign::Middle);
        sheet_.cell(kSubRow, linksCol_ + 1).setValue(kForumCodeHeader).setVerticalAlignment(book::VAlign::Middle);
        const int idCol = columnHeaded(grid_, columns::kId);
        for (int i = 1; i <= players_; ++i) {
            const std::string& id = textAt(idCol, i);
            writeCommentLink(sheet_.cell(i + 3, linksCol_), input_.site, id);
            // Where no code comes back, the cell is left unwritten.
            if (auto code = forumCodeByRank(input_.site, id, kNoErrorStats, grid_.cell(kSurvivalColumns.rank, i),
                                            grid_.cell(kSurvivalColumns.nick, i)))
                sheet_.cell(i + 3, linksCol_ + 1).setValue(*code);
        }
    }

    void writeRemoved(const std::vector<std::string>& removed)
    {
        // Starts just right of the forum code and is five columns wide: with linksCol_ at 19,
        // columns 21 to 25. Its rows begin at 3, under a one-row header, so they do not line up
        // with the players' rows.
        const int first = linksCol_ + 2;
        const int last = first + 4;
        sheet_.range(kTopRow, first, kTopRow, last).merge();
        sheet_.cell(kTopRow, first).setValue("не попавшие");
        headerFormat(sheet_.cell(kTopRow, first));
        sheet_.cell(kTopRow, first).setWrapText(true);
        for (std::size_t i = 0; i < removed.size(); ++i) {
            const int row = static_cast<int>(i) + 3;
            sheet_.range(row, first, row, last).merge();
            book::Range cell = sheet_.cell(row, first);
            cell.setValue(removed[i]);
            cell.font().setName(kFontName).setBold(true).setColor(kWhite);
            cell.setHorizontalAlignment(book::HAlign::Left);
            cell.interior().setColorIndex(kBlack);
            cell.setWrapText(true);
        }
    }

    ExportFrame& frame_;
    book::Sheet& sheet_;
    const Grid& grid_;
    const RunInput& input_;
    // The grid's rows less its header row. A grid with only headers gives 0: the player loops do
    // not run and sort() returns at once.
    const int players_;
    // Starts at 4 because columns 2 and 3 hold the place and the nick.
    int col_ = 4;  // the next sheet column of the races and totals
    // These four stay 0 until writeTotals and writeLinks set them; 0 is no sheet column, as
    // columns count from 1.
    int racesCol_ = 0;
    int errorsCol_ = 0;
    int averageCol_ = 0;
    int linksCol_ = 0;
};

}  // namespace

// The detail sheet is filled from state.results, not from the first sheet, so it keeps the grid's
// order whatever the sort does. Sorting comes last, once all the columns it moves are written.
void writeSurvivalWorkbook(ExportFrame& frame, const RunState& state, const RunInput& input)
{
    frame.open(80);
    StandingsSheet standings(frame, state.results, input);
    standings.write(state);
    writeDetailSheet(frame.sheet(2), state.results);
    frame.setGauge(80);
    standings.sort();
}

// In the grid's order; the workbook sorts its table afterwards.
std::vector<std::string> survivalForumCode(const RunState& state, const RunInput& input)
{
    // Hands over the same site, kNoErrorStats and rank and nick columns that writeLinks uses row
    // by row, so a change to these arguments in one place needs the same change in the other to
    // keep both forum codes alike.
    const Grid& grid = state.results;
    return forumCodeLinesByRank(grid, columnHeaded(grid, columns::kId), input.site, kNoErrorStats,
                                kSurvivalColumns.rank, kSurvivalColumns.nick);
}

}  // namespace tabulon
