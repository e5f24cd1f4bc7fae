// The Formula-2 workbook: a formatted summary (place, nick, points and
// average speed of the normal part, the no-error part and the whole series,
// links and forum code) over the author block, and a plain copy of the whole
// results grid on the second sheet. Rows keep the grid's order.

#include "export/Layouts.h"

#include "competitions/Formula2.h"

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

constexpr int kGroupRow = 2;   // group captions
constexpr int kSubRow = 3;     // "очки" / "ср.ск", links headers
constexpr int kRowOffset = 3;  // grid row r is sheet row r + 3

// Value fills of the groups.
constexpr int kNormalFill = book::colour::Turquoise;
constexpr int kNoErrorFill = book::colour::LightTurquoise;
constexpr int kTotalPointsFill = book::colour::Rose;
constexpr int kTotalSpeedFill = book::colour::Pink;

// The captions of rows 2 and 3; "НИК" spans both rows and would otherwise
// sit at the bottom of its cell. Player values are centred across only.
void centreBothWays(book::Range cell)
{
    cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
}

class SummaryWriter {
public:
    SummaryWriter(book::Sheet& sheet, const Grid& grid, const RunInput& input)
        : sheet_(sheet), grid_(grid), input_(input), rows_(grid.rowCount())
    {
    }

    void writePlaceColumn()
    {
        sheet_.range(kGroupRow, 3, kSubRow, 3).merge();  // room for "НИК"
        book::Range corner = sheet_.cell(kGroupRow, 2);
        corner.font().setName(kFontName).setBold(true);
        centreBothWays(corner);
        corner.interior().setColorIndex(kBlack);
        sheet_.setColumnWidth(2, 3);
        sheet_.cell(kSubRow, 2).interior().setColorIndex(kBlack);
        for (int r = 1; r < rows_; ++r) {
            book::Range cell = sheet_.cell(r + kRowOffset, 2);
            cell.setValue(pointed(grid_.cell(kFormula2Columns.place, r)));
            cell.font().setColor(kWhite);
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders().setLineStyle(book::LineStyle::Continuous);
            cell.font().setName(kFontName);
            cell.interior().setColorIndex(kBlack);
            if (isLast(r))
                cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
        }
        closeColumn(2);
    }

    void writeNickColumn()
    {
        book::Range header = sheet_.cell(kGroupRow, 3);
        header.setValue("НИК");
        header.font().setName(kFontName).setBold(true).setColor(kWhite);
        centreBothWays(header);
        sheet_.setColumnWidth(3, 18);
        header.interior().setColorIndex(kBlack);
        const int nickCol = columnHeaded(grid_, columns::kNick);
        if (nickCol >= 0)
            for (int r = 1; r < rows_; ++r) {
                book::Range cell = sheet_.cell(r + kRowOffset, 3);
                cell.setValue(pointed(grid_.cell(nickCol, r)));
                cell.setHorizontalAlignment(book::HAlign::Center);
                cell.borders(Edge::Bottom).setLineStyle(book::LineStyle::Dashed);
                cell.borders(Edge::Right).setWeight(book::Weight::Medium);
                cell.font().setName(kFontName);
                if (isLast(r))
                    cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
                fillByRank(cell, grid_.cell(kFormula2Columns.rank, r));
            }
        closeColumn(3);
    }

    // A group whose two grid columns stand side by side, walked left to
    // right: both take the next two sheet columns under one caption.
    void writePairGroup(const char* pointsHeader, const char* speedHeader, const char* caption, int fill)
    {
        for (int c = 0; c + 1 < grid_.colCount(); ++c) {
            if (grid_.cell(c, 0) != pointsHeader || grid_.cell(c + 1, 0) != speedHeader)
                continue;
            groupCaption(next_, caption);
            valueColumn(c, next_++, columns::kPoints, fill, false);
            valueColumn(c + 1, next_++, "ср.ск", fill, false);
        }
    }

    // The series totals, walked from the last grid column leftwards, so the
    // points come before the average speed; the black band closes them on
    // the right.
    void writeTotalGroup()
    {
        int pointsSheetCol = -1;
        for (int c = grid_.colCount() - 1; c >= 0; --c) {
            const std::string& header = grid_.cell(c, 0);
            if (header == columns::kGrandTotal) {
                pointsSheetCol = next_;
                valueColumn(c, next_++, columns::kPoints, kTotalPointsFill, false);
            } else if (header == columns::kAverageSpeed && c + 1 < grid_.colCount() &&
                       grid_.cell(c + 1, 0) == columns::kGrandTotal) {
                // The points column right of it was met just before.
                groupCaption(pointsSheetCol, "ИТОГ");
                const int col = next_++;
                valueColumn(c, col, "ср.ск", kTotalSpeedFill, true);
                // Mileage columns after the points keep the caption open on
                // the right; the values are closed either way.
                if (c + 1 == grid_.colCount() - 1)
                    sheet_.cell(kSubRow, col).borders(Edge::Right).setWeight(book::Weight::Medium);
                // Each player row blackens three cells of the band, which
                // together run from row 2 down to the row under the players
                // once there are at least two players.
                for (int r = 1; r < rows_; ++r)
                    for (int row : {r + 1, r + 3, r + 4})
                        sheet_.cell(row, col + 1).interior().setColorIndex(kBlack);
            }
        }
    }

    int bandColumn() const { return next_; }

    void writeLinks()
    {
        const int links = bandColumn() + 1;
        sheet_.setColumnWidth(links, 21);
        sheet_.cell(kSubRow, links).setValue(kLinksHeader).setVerticalAlignment(book::VAlign::Middle);
        sheet_.setColumnWidth(links + 1, 120);
        sheet_.cell(kSubRow, links + 1).setValue(kForumCodeHeader).setVerticalAlignment(book::VAlign::Middle);
        const int idCol = columnHeaded(grid_, columns::kId);
        if (idCol < 0)
            return;
        for (int r = 1; r < rows_; ++r) {
            const std::string& id = grid_.cell(idCol, r);
            writeCommentLink(sheet_.cell(r + kRowOffset, links), input_.site, id);
            if (auto code = forumCodeByRank(input_.site, id, kPlainStats, grid_.cell(kFormula2Columns.rank, r),
                                            grid_.cell(kFormula2Columns.nick, r)))
                sheet_.cell(r + kRowOffset, links + 1).setValue(*code);
        }
    }

private:
    bool isLast(int r) const { return r == rows_ - 1; }

    // The black cell under the last player.
    void closeColumn(int col) { sheet_.cell(rows_ + kRowOffset, col).interior().setColorIndex(kBlack); }

    void groupCaption(int col, const char* caption)
    {
        book::Range cell = sheet_.range(kGroupRow, col, kGroupRow, col + 1);
        cell.merge();
        cell.setValue(caption);
        cell.interior().setColorIndex(kBlack);
        cell.font().setName(kFontName).setBold(true).setColor(kWhite);
        centreBothWays(cell);
    }

    void valueColumn(int gridCol, int col, const char* caption, int fill, bool rightEdge)
    {
        book::Range header = sheet_.cell(kSubRow, col);
        header.setValue(caption);
        sheet_.setColumnWidth(col, 6);
        header.interior().setColorIndex(kBlack);
        header.font().setName(kFontName).setBold(true).setColor(kWhite);
        header.borders().setLineStyle(book::LineStyle::Continuous);
        header.borders(Edge::Top).setWeight(book::Weight::Medium);
        centreBothWays(header);
        for (int r = 1; r < rows_; ++r) {
            book::Range cell = sheet_.cell(r + kRowOffset, col);
            cell.setValue(pointed(grid_.cell(gridCol, r)));
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.font().setName(kFontName);
            cell.borders(Edge::Left).setWeight(book::Weight::Thin);
            cell.borders(Edge::Bottom).setLineStyle(book::LineStyle::Dashed);
            if (isLast(r))
                cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
            if (rightEdge)
                cell.borders(Edge::Right).setWeight(book::Weight::Medium);
            cell.interior().setColorIndex(fill);
        }
        closeColumn(col);
    }

    book::Sheet& sheet_;
    const Grid& grid_;
    const RunInput& input_;
    const int rows_;  // the grid's row count, headers included
    int next_ = 4;    // the sheet column the next group column takes
};

void copyGrid(book::Sheet& sheet, const Grid& grid)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            sheet.cell(r + 1, c + 1).setValue(pointed(grid.cell(c, r)));
}

}  // namespace

void writeFormula2Workbook(ExportFrame& frame, const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    frame.open(80);
    book::Sheet& summary = frame.sheet(1);
    summary.setName("Итоговая таблица");

    SummaryWriter writer(summary, grid, input);
    writer.writePlaceColumn();
    frame.setGauge(5);
    writer.writeNickColumn();
    frame.setGauge(10);
    writer.writePairGroup(columns::kNormalPoints, columns::kNormalAverage, "Обычный", kNormalFill);
    frame.setGauge(20);
    writer.writePairGroup(columns::kNoErrorPoints, columns::kNoErrorAverage, "Безошибочный", kNoErrorFill);
    frame.setGauge(30);
    writer.writeTotalGroup();

    summary.setColumnWidth(writer.bandColumn(), 2);
    frame.setGauge(60);
    summary.setColumnWidth(1, 2);
    writer.writeLinks();

    writeAuthorBlock(summary, state.authors, grid.rowCount(), 5, 7);
    frame.setGauge(70);

    book::Sheet& detail = frame.sheet(2);
    detail.setName("Подробная таблица");
    copyGrid(detail, grid);
}

std::vector<std::string> formula2ForumCode(const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    return forumCodeLinesByRank(grid, columnHeaded(grid, columns::kId), input.site, kPlainStats, kFormula2Columns.rank,
                                kFormula2Columns.nick);
}

}  // namespace tabulon
