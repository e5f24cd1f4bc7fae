// The Blitz workbook: one sheet with place, nick and best speed under a black
// header, the profile comment addresses as plain text, and the forum
// congratulations for the first three places.

#include "export/Layouts.h"

#include "competitions/Blitz.h"

#include <string>

namespace tabulon {

namespace {

using book::Edge;
using namespace exporting;

// Read by position, as the Blitz run leaves them.

constexpr int kHeaderRow = 2;
constexpr double kRowHeight = 15;

// The place picks both the image and the wording: 1 gives blitz1.png and "Победителю", while 2
// gives blitz2.png and "Призеру". The forum link and the ordinal go in unescaped. The line break
// stays inside the one string, so the result fills a single cell or a single list entry.
std::string congratulation(const Sites& sites, const std::string& forumLink, const std::string& ordinal, int place)
{
    std::string text = "[img]" + sites.stats + "/outsiders/blitz/blitz" + std::to_string(place) + ".png[/img]";
    text += "\r\n";
    text += place == 1 ? "[b]Победителю [url=" : "[b]Призеру [url=";
    text += forumLink;
    text += "]";
    text += ordinal;
    text += " Блиц-гонки Аутсайдеров[/url]! Поздравляем![/b]";
    return text;
}

void header(book::Sheet& sheet, int col, const char* caption)
{
    book::Range cell = sheet.cell(kHeaderRow, col);
    cell.setValue(caption);
    // Fonts take a colour number and interiors a palette index, so kWhite and kBlack cannot be
    // swapped between the two calls.
    cell.font().setName(kFontName).setSize(11).setBold(true).setColor(kWhite);
    cell.interior().setColorIndex(kBlack);
    cell.borders().setLineStyle(book::LineStyle::Continuous);
    cell.setHorizontalAlignment(book::HAlign::Center);
}

// Writes the grid text unchanged, with the shared font and frame. The cell is returned so that the
// caller can add the fill, alignment and colour of its own column.
book::Range dataCell(book::Sheet& sheet, int row, int col, const std::string& value)
{
    book::Range cell = sheet.cell(row, col);
    cell.setValue(value);
    cell.font().setName(kFontName).setSize(11);
    cell.borders().setLineStyle(book::LineStyle::Continuous);
    return cell;
}

}  // namespace

void writeBlitzWorkbook(book::Workbook& workbook, const RunState& state, const Sites& sites,
                        const std::string& forumLink)
{
    insertFourSheets(workbook);
    book::Sheet& sheet = workbook.sheet(1);
    const Grid& grid = state.results;
    // Grid row 0 holds the headers and is not a player. Player i goes to sheet row i + 2, so the
    // first one lands on row 3, right under the header row.
    const int players = grid.rowCount() - 1;

    sheet.setColumnWidth(2, 7);
    sheet.setColumnWidth(3, 14.86);
    sheet.setColumnWidth(4, 9.71);
    header(sheet, 2, "Место");
    header(sheet, 3, columns::kNick);
    header(sheet, 4, columns::blitz::kBestSpeed);
    sheet.setRowHeight(kHeaderRow, kRowHeight);

    for (int i = 1; i <= players; ++i) {
        const int row = i + 2;
        book::Range place = dataCell(sheet, row, 2, grid.cell(kBlitzColumns.place, i));
        place.interior().setColorIndex(book::colour::Grey40);
        place.font().setColor(kWhite);
        place.setHorizontalAlignment(book::HAlign::Center);

        book::Range nick = dataCell(sheet, row, 3, grid.cell(kBlitzColumns.nick, i));
        nick.setHorizontalAlignment(book::HAlign::Center);
        fillByRank(nick, grid.cell(kBlitzColumns.rank, i));

        book::Range speed = dataCell(sheet, row, 4, grid.cell(kBlitzColumns.speed, i));
        speed.interior().setColorIndex(book::colour::LightTurquoise);
        speed.setHorizontalAlignment(book::HAlign::Center);
        // A single space in the record column means no record; other text turns the speed red and
        // bold.
        if (grid.cell(kBlitzColumns.record, i) != " ") {
            speed.font().setColor(kRed);
            speed.font().setBold(true);
        }
        sheet.setRowHeight(row, kRowHeight);
    }

    sheet.setColumnWidth(1, 2);
    sheet.setColumnWidth(5, 2);
    sheet.setColumnWidth(6, 48);
    sheet.setColumnWidth(7, 48);
    sheet.cell(kHeaderRow, 6).setVerticalAlignment(book::VAlign::Middle);

    // Columns 6 and 7 are filled only where the grid has an ID column; otherwise they stay blank
    // but keep their width.
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.cell(c, 0) != columns::kId)
            continue;
        for (int i = 1; i <= players; ++i) {
            sheet.cell(i + 2, 6).setValue(commentAddress(sites.site, grid.cell(c, i)));
            // The row number i serves as the place here, not the text of the place column, so the
            // grid has to arrive already in ranking order.
            if (i <= 3)
                sheet.cell(i + 2, 7).setValue(congratulation(sites, forumLink, state.raceOrdinal, i));
        }
    }
}

// Builds the same texts as column 7 of the sheet, but from the grid alone, with no workbook
// needed. Fewer than three players give fewer lines, and a grid without an ID column gives none.
std::vector<std::string> blitzForumCode(const RunState& state, const RunInput& input)
{
    const Grid& grid = state.results;
    const Sites sites{input.site, input.statsSite};
    std::vector<std::string> lines;
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.cell(c, 0) != columns::kId)
            continue;
        for (int i = 1; i < grid.rowCount() && i <= 3; ++i)
            lines.push_back(congratulation(sites, state.forumLink, state.raceOrdinal, i));
    }
    return lines;
}

}  // namespace tabulon
