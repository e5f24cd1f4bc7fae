/*
 * Supplies the building blocks the workbook layouts are put together from. One table of rank
 * colours drives both the cell fills and the forum codes, and one profile address is the base of
 * the comment links and the forum links. Column lookups report a missing header as a value the
 * caller can test, while the number conversions throw and so end the export. ExportFrame holds the
 * workbook and the gauge position: it is opened before a sheet is addressed and finished once the
 * layout is done.
 */
#include "export/ExportCommon.h"

#include "common/Convert.h"

#include <array>

namespace tabulon::exporting {

using book::Edge;

namespace {

// The array size must equal the number of rows listed. A larger size would leave entries with a
// null rank name, which rankColour would then compare against.
constexpr std::array<RankColour, 9> kRankColours{{
    {"Новичок", book::colour::LightGrey, "#8D8D8D"},
    {"Любитель", book::colour::LightTurquoise, "#4F9A97"},
    {"Таксист", book::colour::LightGreen, "#187818"},
    {"Профи", book::colour::LightYellow, "#8C8100"},
    {"Гонщик", book::colour::Tan, "#BA5800"},
    {"Маньяк", book::colour::Rose, "#BC0143"},
    {"Супермен", book::colour::Lavender, "#5E0B9E"},
    {"Кибергонщик", book::colour::PaleBlue, "#00037C"},
    {"Экстракибер", book::colour::BlueGrey, "#061956"},
}};

// Joins the parts as they are, so the site must come without a trailing slash: id "123" gives the
// site followed by "/profile/123".
std::string profileAddress(std::string_view site, std::string_view id)
{
    std::string address(site);
    address += "/profile/";
    address += id;
    return address;
}

// Never returns, which is why the two converters below can dereference their optional right after
// the check. The last argument is the closing phrase of the message.
[[noreturn]] void stop(const std::string& text, const book::Sheet& sheet, const std::string& nick,
                       const std::string& field, const char* kind)
{
    throw ExportError("Лист \"" + sheet.name() + "\", игрок \"" + nick + "\", поле \"" + field + "\": \"" + text +
                      "\" " + kind);
}

void headerCell(book::Range cell)
{
    cell.font().setName(kFontName).setBold(true).setSize(11);
    cell.borders().setLineStyle(book::LineStyle::Continuous);
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const RankColour* rankColour(std::string_view rank)
{
    for (const auto& entry : kRankColours)
        if (rank == entry.rank)
            return &entry;
    return nullptr;
}

void fillByRank(book::Range cell, std::string_view rank)
{
    if (const RankColour* colour = rankColour(rank))
        cell.interior().setColorIndex(colour->fill);
}

std::string pointed(std::string_view gridText)
{
    return commaToPoint(gridText);
}

void writeDetailSheet(book::Sheet& sheet, const Grid& grid)
{
    sheet.setName("Подробная таблица");
    // The grid counts from 0 and takes the column first, while the sheet counts from 1 and takes
    // the row first: grid.cell(2, 0) goes to sheet.cell(1, 3). Empty texts are skipped and leave
    // their cells untouched.
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            if (const std::string& text = grid.cell(c, r); !text.empty())
                sheet.cell(r + 1, c + 1).setValue(pointed(text));
}

std::string commentAddress(std::string_view site, std::string_view id)
{
    return profileAddress(site, id) + "/comments/#write";
}

std::string commentLinkFormula(std::string_view site, std::string_view id)
{
    // The address is a text literal of the formula: its quotes are doubled.
    std::string address;
    // An address containing a"b becomes a""b, since a lone quote would end the literal early and
    // break the formula.
    for (char ch : commentAddress(site, id)) {
        address += ch;
        if (ch == '"')
            address += '"';
    }
    return "=HYPERLINK(\"" + address + "\",\"" + kCommentText + "\")";
}

void writeCommentLink(book::Range cell, std::string_view site, std::string_view id)
{
    cell.setFormula(commentLinkFormula(site, id), kCommentText);
}

// The suffix is appended straight to the profile address, so it has to bring its own leading
// slash, as the k…Stats constants do. The nick is inserted unescaped.
std::string forumCode(std::string_view site, std::string_view id, std::string_view statsSuffix, std::string_view colour,
                      std::string_view nick)
{
    std::string code = "[url=\"" + profileAddress(site, id);
    code += statsSuffix;
    code += "\"][color=\"";
    code += colour;
    code += "\"][b][u]";
    code += nick;
    code += "[/u][/b][/color][/url]";
    return code;
}

std::vector<std::string> forumCodeLinesByRank(const Grid& grid, int idCol, std::string_view site,
                                              std::string_view statsSuffix, int rankCol, int nickCol)
{
    std::vector<std::string> lines;
    if (idCol < 0)
        return lines;
    // Players with an unknown rank add no line, so a line's index need not match the player's row.
    // Only idCol is checked above; rankCol and nickCol must be valid columns.
    for (int r = 1; r < grid.rowCount(); ++r)
        if (auto code =
                forumCodeByRank(site, grid.cell(idCol, r), statsSuffix, grid.cell(rankCol, r), grid.cell(nickCol, r)))
            lines.push_back(*code);
    return lines;
}

std::optional<std::string> forumCodeByRank(std::string_view site, std::string_view id, std::string_view statsSuffix,
                                           std::string_view rank, std::string_view nick)
{
    const RankColour* colour = rankColour(rank);
    if (!colour)
        return std::nullopt;
    return forumCode(site, id, statsSuffix, colour->forum, nick);
}

// Author rows are written first and the header afterwards, because the header is wanted only if at
// least one author was found. With rowCount 11 and k 4 the header is on row 15 and the first
// author on row 16. The titles are merged over columns 4 to c, so c must be at least 4.
void writeAuthorBlock(book::Sheet& sheet, const AuthorTable& authors, int rowCount, int k, int c)
{
    const Grid& table = authors.grid;
    int written = 0;
    for (int j = 0; j < table.rowCount(); ++j) {
        const std::string& author = table.cell(0, j);
        if (author.empty())
            continue;
        const int r = rowCount + k + 1 + j;
        sheet.range(r, 2, r, 3).merge();
        sheet.cell(r, 2).setValue(author);
        // The outer borders go on the outermost cells of the merged pairs, column 2 on the left
        // and column c on the right.
        sheet.cell(r, 2).borders(Edge::Left).setWeight(book::Weight::Medium);
        sheet.cell(r, 3).borders(Edge::Right).setWeight(book::Weight::Thin);
        sheet.range(r, 2, r, 3).borders(Edge::Bottom).setWeight(book::Weight::Hairline);
        sheet.range(r, 4, r, c).merge();
        sheet.cell(r, 4).setValue(table.cell(1, j));
        sheet.cell(r, c).borders(Edge::Right).setWeight(book::Weight::Medium);
        sheet.range(r, 4, r, c).borders(Edge::Bottom).setWeight(book::Weight::Hairline);
        ++written;
    }
    // Without authors the sheet is left as it was, with no lone header.
    if (written < 1)
        return;

    const int h = rowCount + k;
    sheet.range(h, 2, h, 3).merge();
    sheet.range(h, 4, h, c).merge();
    sheet.cell(h, 2).setValue("Автор");
    headerCell(sheet.cell(h, 2));
    sheet.cell(h, 4).setValue("Название");
    headerCell(sheet.cell(h, 4));
    sheet.range(h, 2, h, c).borders(Edge::Top).setWeight(book::Weight::Medium);
    sheet.cell(h, 2).borders(Edge::Left).setWeight(book::Weight::Medium);
    sheet.cell(h, c).borders(Edge::Right).setWeight(book::Weight::Medium);
    for (int col : {2, 4}) {
        sheet.cell(h, col).setHorizontalAlignment(book::HAlign::Center).setVerticalAlignment(book::VAlign::Middle);
        sheet.cell(h, col).interior().setColorIndex(kLightGrey);
    }
    sheet.range(h, 2, h, c).borders(Edge::Bottom).setWeight(book::Weight::Medium);
    // Replaces the hairline under the last author row with the closing edge, so it has to run
    // after the loop. Three authors under a header on row 15 close at row 18.
    sheet.range(h + written, 2, h + written, c).borders(Edge::Bottom).setWeight(book::Weight::Medium);
}

int columnHeaded(const Grid& grid, std::string_view header)
{
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == header)
            return c;
    return -1;
}

// Unlike columnHeaded, a missing header gives an empty list instead of −1.
std::vector<int> columnsHeaded(const Grid& grid, std::string_view header)
{
    std::vector<int> found;
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == header)
            found.push_back(c);
    return found;
}

int wholeNumberOrStop(const std::string& text, const book::Sheet& sheet, const std::string& nick,
                      const std::string& field)
{
    const auto value = parseWholeNumber(text);
    // Tests whether parsing succeeded, not the number itself, so 0 is an accepted value.
    if (!value)
        stop(text, sheet, nick, field, "не является целым числом.");
    return *value;
}

double decimalOrStop(const std::string& text, const book::Sheet& sheet, const std::string& nick,
                     const std::string& field)
{
    const auto value = parseDecimalComma(text);
    if (!value)
        stop(text, sheet, nick, field, "не является числом.");
    return *value;
}

// ExportFrame::open calls this for its own workbook, so a layout that uses a frame must not call
// it again or it would get four more sheets. The Blitz layout, which has no frame, calls it
// directly.
void insertFourSheets(book::Workbook& workbook)
{
    for (int i = 0; i < 4; ++i)
        workbook.addSheet();
}

void ExportFrame::open(int gaugeMaximum)
{
    host_.log(kSavingLine);
    maximum_ = gaugeMaximum;
    gauge_ = 0;
    host_.showGauge(maximum_);
    host_.setGauge(0);
    host_.hideExportButtons();
    // Needs the workbook still in the frame: after releaseWorkbook the pointer is null, and
    // neither open() nor sheet() may be called.
    insertFourSheets(*book_);
}

// Changes the scale only; the position reached so far is kept, and later steps count on from it.
void ExportFrame::setGaugeMaximum(int maximum)
{
    maximum_ = maximum;
    host_.showGauge(maximum_);
}

// Remembers the position because advanceGauge adds to it. The value is not limited to the maximum.
void ExportFrame::setGauge(int value)
{
    gauge_ = value;
    host_.setGauge(value);
}

// Jumps to the maximum whatever the steps added up to, so a layout need not reach it exactly. The
// workbook is not touched, so this also works after releaseWorkbook.
void ExportFrame::finish()
{
    setGauge(maximum_);
    host_.hideGauge();
    host_.log(kSavedLine);
}

}  // namespace tabulon::exporting
