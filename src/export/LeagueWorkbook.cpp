// The Maniacs League workbook: the grid as it stands on a sheet of its own,
// and a summary sheet with three standings side by side (overall, error-free,
// normal), the comment links and forum codes, the authors, and the records
// set during the series.

#include "export/Layouts.h"

#include "competitions/League.h"

#include "common/Convert.h"
#include "grid/GridOps.h"

#include <string>
#include <vector>

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

constexpr int kHeaderRow = 2;
constexpr int kGaugeMaximum = 85;
constexpr int kGaugeStep = 5;

constexpr int kHeaderFill = book::colour::Lavender;
constexpr int kOverallFill = book::colour::Tan;
constexpr int kNoErrorFill = book::colour::LightTurquoise;
constexpr int kNormalFill = book::colour::LightYellow;
constexpr int kRecordsHeaderFill = book::colour::Red;

constexpr int kLinkCol = 8;
constexpr int kForumCol = 9;
constexpr int kRecordsFirstCol = 24;
constexpr int kRecordsLastCol = 27;

// Players under this many kilometres of normal mileage are greyed out.
constexpr double kMileageLimit = 1000;
constexpr const char* kForumColour = "#BC0143";

// One standings table: six sheet columns from `first` on — place, ID (under
// a header merged with the nick's), nick, then three numbers.
struct TablePlan {
    int first;
    int fill;
    const char* caption;  // the merged header over ID and nick
    const char* numberHeaders[3];
    const char* numberColumns[3];  // grid headers of the numbers
    double numberWidths[3];
};

const TablePlan kOverall{2,
                         kOverallFill,
                         "ОБЩИЙ ЗАЧЕТ",
                         {"лучш. ск", "ОЧКИ", nullptr},
                         {columns::kBestSpeed, columns::kGrandTotal, nullptr},
                         {7, 7, 0}};
const TablePlan kNoError{10,
                         kNoErrorFill,
                         "БЕЗОШИБОЧНЫЙ",
                         {"ЗАЕЗДОВ", "ср. ск", "ОЧКИ"},
                         {columns::kNoErrorRaces, columns::kNoErrorAverage, columns::kNoErrorPoints},
                         {8, 7, 7}};
const TablePlan kNormal{17,
                        kNormalFill,
                        "ОБЫЧНЫЙ",
                        {"ЗАЕЗДОВ", "ср. ск", "ОЧКИ"},
                        {columns::kNormalRacesLeague, columns::kNormalAverage, columns::kNormalPoints},
                        {8, 7, 7}};

// Where a header is repeated, the rightmost column is the one that shows.
int lastColumnHeaded(const Grid& grid, std::string_view header)
{
    const std::vector<int> found = columnsHeaded(grid, header);
    return found.empty() ? -1 : found.back();
}

void headerCell(book::Sheet& sheet, int col, const char* caption, double width)
{
    book::Range cell = sheet.cell(kHeaderRow, col);
    cell.setValue(caption);
    cell.font().setName(kFontName).setBold(true).setSize(10);
    cell.borders().setLineStyle(book::LineStyle::Continuous);
    for (Edge e : {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom})
        cell.borders(e).setWeight(book::Weight::Medium);
    cell.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
    sheet.setColumnWidth(col, width);
    cell.interior().setColorIndex(kHeaderFill);
}

void mergedHeader(book::Sheet& sheet, int col, const char* caption)
{
    book::Range both = sheet.range(kHeaderRow, col, kHeaderRow, col + 1);
    both.merge();
    book::Range left = sheet.cell(kHeaderRow, col);
    left.setValue(caption);
    left.font().setName(kFontName).setBold(true).setSize(10);
    left.borders().setLineStyle(book::LineStyle::Continuous);
    for (Edge e : {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom})
        both.borders(e).setWeight(book::Weight::Medium);
    left.setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
    left.interior().setColorIndex(kHeaderFill);
}

enum class DataStyle { Place, Id, Nick, Number };

class TableWriter {
public:
    TableWriter(ExportFrame& frame, book::Sheet& sheet, const Grid& grid, const TablePlan& plan)
        : frame_(frame), sheet_(sheet), grid_(grid), plan_(plan), lastRow_(grid.rowCount() - 1)
    {
    }

    void write()
    {
        const int c = plan_.first;

        headerCell(sheet_, c, "МЕСТО", 8);
        for (int r = 1; r <= lastRow_; ++r)
            dataCell(r, c, grid_.cell(kLeagueColumns.place, r), DataStyle::Place);
        frame_.advanceGauge(kGaugeStep);

        mergedHeader(sheet_, c + 1, plan_.caption);
        column(c + 1, columns::kId, DataStyle::Id);

        sheet_.setColumnWidth(c + 2, 17);
        column(c + 2, columns::kNick, DataStyle::Nick);

        for (int k = 0; k < 3 && plan_.numberHeaders[k]; ++k) {
            headerCell(sheet_, c + 3 + k, plan_.numberHeaders[k], plan_.numberWidths[k]);
            column(c + 3 + k, plan_.numberColumns[k], DataStyle::Number);
        }

        shadeLowMileage();
    }

private:
    int lastCol() const { return plan_.first + (plan_.numberHeaders[2] ? 5 : 4); }

    // A grid column found by its header; a missing one leaves the sheet
    // column empty under its header.
    void column(int col, const char* header, DataStyle style)
    {
        const int source = lastColumnHeaded(grid_, header);
        if (source >= 0)
            for (int r = 1; r <= lastRow_; ++r)
                dataCell(r, col, pointed(grid_.cell(source, r)), style);
        frame_.advanceGauge(kGaugeStep);
    }

    void dataCell(int r, int col, const std::string& value, DataStyle style)
    {
        book::Range cell = sheet_.cell(r + 2, col);
        cell.setValue(value);
        switch (style) {
        case DataStyle::Place:
            cell.font().setName(kFontName).setSize(10);
            cell.borders().setLineStyle(book::LineStyle::Continuous);
            cell.borders(Edge::Left).setWeight(book::Weight::Medium);
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
            cell.setHorizontalAlignment(book::HAlign::Center);
            break;
        case DataStyle::Id:
            cell.setHorizontalAlignment(book::HAlign::Left);
            cell.borders(Edge::Bottom).setLineStyle(book::LineStyle::Continuous);
            cell.borders(Edge::Right).setLineStyle(book::LineStyle::Continuous);
            cell.font().setName(kFontName);
            break;
        case DataStyle::Nick:
            cell.setHorizontalAlignment(book::HAlign::Left);
            cell.borders(Edge::Bottom).setLineStyle(book::LineStyle::Continuous);
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
            cell.font().setName(kFontName).setBold(true);
            break;
        case DataStyle::Number:
            cell.setHorizontalAlignment(book::HAlign::Center);
            cell.borders(Edge::Bottom).setLineStyle(book::LineStyle::Continuous);
            cell.borders(Edge::Right).setWeight(book::Weight::Medium);
            cell.font().setName(kFontName);
            break;
        }
        cell.interior().setColorIndex(plan_.fill);
        if (r == lastRow_)
            cell.borders(Edge::Bottom).setWeight(book::Weight::Medium);
    }

    // Rows whose normal mileage reads as a number under the limit turn grey
    // over the whole table. A mileage the profile fetch could not fill in
    // (empty, or not a number) leaves the row as it is.
    void shadeLowMileage()
    {
        for (int source : columnsHeaded(grid_, columns::kNormalMileage))
            for (int r = 1; r <= lastRow_; ++r) {
                const auto km = parseDecimalComma(trimText(grid_.cell(source, r)));
                if (km && *km < kMileageLimit)
                    sheet_.range(r + 2, plan_.first, r + 2, lastCol()).interior().setColorIndex(kLightGrey);
            }
    }

    ExportFrame& frame_;
    book::Sheet& sheet_;
    const Grid& grid_;
    const TablePlan& plan_;
    const int lastRow_;
};

void writeLinks(book::Sheet& sheet, const Grid& grid, const std::string& site)
{
    sheet.setColumnWidth(kLinkCol, 21);
    sheet.cell(kHeaderRow, kLinkCol).setValue(kLinksHeader).setVerticalAlignment(book::VAlign::Middle);
    sheet.setColumnWidth(kForumCol, 90);
    sheet.cell(kHeaderRow, kForumCol).setValue(kForumCodeHeader).setVerticalAlignment(book::VAlign::Middle);
    const int idCol = lastColumnHeaded(grid, columns::kId);
    if (idCol < 0)
        return;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const std::string& id = grid.cell(idCol, r);
        writeCommentLink(sheet.cell(r + 2, kLinkCol), site, id);
        sheet.cell(r + 2, kForumCol)
            .setValue(forumCode(site, id, kPlainStats, kForumColour, grid.cell(kLeagueColumns.nick, r)));
    }
}

// Highest first by the points of one part of the series; a header that
// repeats sorts by each in turn, from the right.
void sortByPoints(Grid& grid, std::string_view pointsHeader)
{
    for (int c = grid.colCount() - 1; c >= 1; --c)
        if (grid.cell(c, 0) == pointsHeader)
            sortRows(grid, c, true);
}

// Players who rode none of that part's races leave its table; the places
// of the others stay as the sort gave them.
void dropNonStarters(Grid& grid, std::string_view countHeader)
{
    for (int c : columnsHeaded(grid, countHeader))
        for (int r = grid.rowCount() - 1; r >= 1; --r)
            if (grid.cell(c, r) == "0")
                deleteRow(grid, r);
}

// "в 3-м заезде рекорд у Nick" for each race of a records cell such as
// "3|12|"; whatever follows the last "|" is not a race.
std::vector<std::string> recordLines(const Grid& grid)
{
    std::vector<std::string> lines;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const std::string& list = grid.cell(kLeagueColumns.record, r);
        if (list == " ")
            continue;
        std::size_t from = 0;
        for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', from)) {
            lines.push_back("в " + list.substr(from, bar - from) + "-м заезде рекорд у " +
                            grid.cell(kLeagueColumns.nick, r));
            from = bar + 1;
        }
    }
    return lines;
}

void recordCell(book::Sheet& sheet, int row, const std::string& text, book::HAlign horizontal, int fill)
{
    sheet.range(row, kRecordsFirstCol, row, kRecordsLastCol).merge();
    book::Range cell = sheet.cell(row, kRecordsFirstCol);
    cell.setValue(text);
    cell.font().setName(kFontName).setBold(true).setColor(kWhite);
    cell.setHorizontalAlignment(horizontal);
    cell.interior().setColorIndex(fill);
    cell.setWrapText(true);
}

void writeRecords(book::Sheet& sheet, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    recordCell(sheet, kHeaderRow, "РЕКОРДЫ", book::HAlign::Center, kRecordsHeaderFill);
    for (std::size_t i = 0; i < lines.size(); ++i)
        recordCell(sheet, static_cast<int>(i) + 3, lines[i], book::HAlign::Left, kBlack);
}

}  // namespace

void writeLeagueWorkbook(ExportFrame& frame, const RunState& state, const RunInput& input)
{
    frame.open(kGaugeMaximum);
    const Grid& results = state.results;

    writeDetailSheet(frame.sheet(2), results);

    book::Sheet& summary = frame.sheet(1);
    summary.setName("Итоговая таблица");
    TableWriter(frame, summary, results, kOverall).write();
    summary.setColumnWidth(1, 2);
    summary.setColumnWidth(7, 2);

    writeLinks(summary, results, input.site);
    writeAuthorBlock(summary, state.authors, results.rowCount(), 4, 5);

    // Each part's table from its own copy of the results, one copy at a time.
    std::vector<std::string> records;
    {
        Grid noError = results;
        sortByPoints(noError, columns::kNoErrorPoints);
        dropNonStarters(noError, columns::kNoErrorRaces);
        TableWriter(frame, summary, noError, kNoError).write();
        records = recordLines(noError);
    }
    {
        Grid normal = results;
        sortByPoints(normal, columns::kNormalPoints);
        dropNonStarters(normal, columns::kNormalRacesLeague);
        TableWriter(frame, summary, normal, kNormal).write();
    }

    writeRecords(summary, records);
    frame.setGauge(kGaugeMaximum);

    summary.setZoom(50);
}

std::vector<std::string> leagueForumCode(const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    std::vector<std::string> lines;
    const int idCol = lastColumnHeaded(grid, columns::kId);
    if (idCol < 0)
        return lines;
    for (int r = 1; r < grid.rowCount(); ++r)
        lines.push_back(
            forumCode(input.site, grid.cell(idCol, r), kPlainStats, kForumColour, grid.cell(kLeagueColumns.nick, r)));
    return lines;
}

}  // namespace tabulon
