// Writes one workbook that uses every feature of the workbook model, for the
// read-back check in tests/scripts/check_xlsx.py; the cells are listed there.

#include "export/Workbook.h"
#include "export/XlsxWriter.h"

#include <iostream>
#include <string>
#include <vector>

using namespace tabulon;
using namespace tabulon::book;

namespace {

void header(Range cell, const char* text)
{
    cell.setValue(text);
    cell.font().setName("Calibri").setSize(11).setBold(true);
    cell.borders().setLineStyle(LineStyle::Continuous);
    cell.borders(Edge::Top).setWeight(Weight::Medium);
    cell.setHorizontalAlignment(HAlign::Center);
    cell.setVerticalAlignment(VAlign::Middle);
    cell.interior().setColorIndex(15);
}

void build(Workbook& wb)
{
    for (int i = 0; i < 4; ++i)
        wb.addSheet();
    Sheet& s = wb.sheet(1);
    s.setName("Зачет по скорости");
    wb.sheet(2).setName("Подробная таблица");
    wb.sheet(2).cell(1, 1).setValue("Место");
    wb.sheet(2).setZoom(50);

    s.setColumnWidth(1, 2);
    s.setColumnWidth(2, 14.86);
    s.setColumnWidth(12, 120);
    s.setRowHeight(2, 33);
    s.setRowHeight(3, 15);

    header(s.cell(2, 2), "Средняя скорость");
    s.cell(2, 2).setWrapText(true);

    // Values as typed, row 3.
    const char* typed[] = {"0060", "12791 ", "=Stalker=", " ", "12.5", "-x", "@home", "+1", "-5"};
    for (int i = 0; i < 9; ++i)
        s.cell(3, 2 + i).setValue(typed[i]);
    s.cell(3, 6).setNumberFormat("0.00");

    // Fonts, row 4.
    s.cell(4, 2).setValue("red");
    s.cell(4, 2).font().setColor(255);
    s.cell(4, 3).setValue("white");
    s.cell(4, 3).font().setColor(16777215);
    s.cell(4, 4).setValue("grey");
    s.cell(4, 4).font().setItalic(true);
    s.cell(4, 4).font().setColorIndex(16);
    s.cell(4, 5).setValue("black");
    s.cell(4, 5).font().setColor(0);
    s.cell(4, 6).setValue("big");
    s.cell(4, 6).font().setName("Arial").setSize(14).setBold(true);

    // Fills, row 5: every palette index the layouts use.
    const int fills[] = {1, 3, 7, 8, 15, 16, 34, 35, 36, 37, 38, 39, 40, 47, 48};
    for (int i = 0; i < 15; ++i)
        s.cell(5, 2 + i).interior().setColorIndex(fills[i]);

    // Borders, row 7.
    s.cell(7, 2).borders().setLineStyle(LineStyle::Continuous);
    s.cell(7, 3).borders(Edge::Bottom).setLineStyle(LineStyle::Dashed);
    s.cell(7, 3).borders(Edge::Bottom).setWeight(Weight::Medium);
    s.cell(7, 4).borders(Edge::Bottom).setLineStyle(LineStyle::Dashed);
    s.cell(7, 5).borders(Edge::Left).setWeight(Weight::Hairline);
    s.cell(7, 6).borders(Edge::Right).setWeight(Weight::Medium);
    s.cell(7, 7).borders().setLineStyle(LineStyle::Continuous);
    s.cell(7, 7).borders(Edge::Top).setWeight(Weight::Medium);

    // A merged author line, row 9, formatted through its right-hand cell.
    s.range(9, 2, 9, 3).merge();
    s.cell(9, 2).setValue("Автор");
    s.cell(9, 3).font().setBold(true);
    s.cell(9, 3).interior().setColorIndex(36);
    s.cell(9, 3).borders(Edge::Bottom).setWeight(Weight::Hairline);

    // The comment link, row 11.
    s.cell(11, 2).setFormula("=HYPERLINK(\"https://example.org/profile/123/comments/#write\",\"Написать комментарий\")",
                             "Написать комментарий");

    // Alignment, row 12.
    s.cell(12, 2).setValue("l");
    s.cell(12, 2).setHorizontalAlignment(HAlign::Left);
    s.cell(12, 2).setIndentLevel(1);
    s.cell(12, 3).setValue("c");
    s.cell(12, 3).setHorizontalAlignment(HAlign::Center);
    s.cell(12, 4).setValue("r");
    s.cell(12, 4).setHorizontalAlignment(HAlign::Right);
    s.cell(12, 4).setVerticalAlignment(VAlign::Middle);

    // A sort of rows 14..17 by column 3, ascending; the fill follows "b".
    const char* rows[][2] = {{"b", "b"}, {"blank", ""}, {"ten", "10"}, {"nine", "9"}};
    for (int i = 0; i < 4; ++i) {
        s.cell(14 + i, 2).setValue(rows[i][0]);
        s.cell(14 + i, 3).setValue(rows[i][1]);
    }
    s.cell(14, 2).interior().setColorIndex(35);
    s.range(14, 2, 17, 3).sort(3, SortOrder::Ascending);

    // Texts the file cannot take as they are, row 19: a nick with U+FFFE,
    // U+FFFF, a NUL and a control character; a text longer than a cell
    // holds, ending in a character of two code units at the limit; a
    // formula longer than the file allows; a formula with a control
    // character.
    using namespace std::string_literals;
    s.cell(19, 2).setValue("a\xEF\xBF\xBE"
                           "b\xEF\xBF\xBF"
                           "c\0d\x01"
                           "e"s);
    s.cell(19, 3).setValue(std::string(32766, 'x') + "\xF0\x9F\x98\x80" + std::string(100000, 'y'));
    s.cell(19, 4).setFormula("=HYPERLINK(\"" + std::string(9000, '7') + "\",\"Написать комментарий\")",
                             "Написать комментарий");
    s.cell(19, 5).setFormula("=LEN(\"a\x02"
                             "b\")",
                             "3");

    s.setDisplayGridlines(false);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write-sample-workbook OUT.xlsx\n";
        return 2;
    }
    Workbook wb;
    build(wb);
    FileError error;
    std::vector<std::string> notes;
    const bool saved = saveXlsx(wb, argv[1], &error, &notes);
    for (const std::string& note : notes)
        std::cout << note << '\n';
    if (!saved) {
        std::cerr << error.message << '\n';
        return 1;
    }
    return 0;
}
