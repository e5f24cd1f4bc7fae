#!/usr/bin/python3
"""Reads back the sample workbook with openpyxl and checks what the model put
in it: values and their types, fonts, fills, borders, merges, the formula,
sheet names, widths, heights and the sheet view.

usage: check_xlsx.py WRITE_SAMPLE_WORKBOOK WORK_DIR
"""

import os
import re
import subprocess
import sys
import zipfile

import openpyxl

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def spreadsheet_text(stored):
    """A cell text as the spreadsheet programs read it: the file carries a
    control character as _xHHHH_, which this openpyxl leaves as it is."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), stored)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "sample.xlsx")
    # An older file in the way is replaced.
    with open(path, "wb") as f:
        f.write(b"old")
    written = subprocess.run([tool, path], check=True, capture_output=True, text=True)
    check("writer's stderr", written.stderr, "")
    check("writer's notes", written.stdout.splitlines(), [
        'Текст в ячейке C19 листа "Зачет по скорости" обрезан до 32767 знаков',
        'Формула в ячейке D19 листа "Зачет по скорости" длиннее 8192 знаков: записан только её текст',
    ])

    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    check("sheet names", wb.sheetnames, ["Зачет по скорости", "Подробная таблица", "Лист3", "Лист2", "Лист1"])
    check("active sheet", wb.active.title, "Зачет по скорости")
    s = wb["Зачет по скорости"]
    detail = wb["Подробная таблица"]
    check("gridlines of sheet 1", s.sheet_view.showGridLines, False)
    check("gridlines of sheet 2", detail.sheet_view.showGridLines in (None, True), True)
    check("zoom of sheet 2", detail.sheet_view.zoomScale, 50)
    check("detail value", detail["A1"].value, "Место")

    # Widths in character units are stored with the cell padding added.
    for letter, width in (("A", 2), ("B", 14.86), ("L", 120)):
        stored = s.column_dimensions[letter].width
        if abs(stored - (width + 5 / 7)) > 0.02:
            failures.append(f"width of column {letter}: stored {stored}, set {width}")
    check("row 2 height", s.row_dimensions[2].height, 33)
    # 15 is the default height, which the file may leave unsaid.
    check("row 3 height", s.row_dimensions[3].height in (None, 15), True)

    # Values as typed.
    expected = [("B3", 60, "n"), ("C3", 12791, "n"), ("D3", "=Stalker=", "s"), ("E3", " ", "s"),
                ("F3", 12.5, "n"), ("G3", "-x", "s"), ("H3", "@home", "s"), ("I3", "+1", "s"), ("J3", -5, "n")]
    for ref, value, kind in expected:
        check(f"{ref} value", s[ref].value, value)
        check(f"{ref} type", s[ref].data_type, kind)
    check("F3 number format", s["F3"].number_format, "0.00")

    # Header cell.
    h = s["B2"]
    check("header text", h.value, "Средняя скорость")
    check("header font", (h.font.name, h.font.sz, h.font.b), ("Calibri", 11, True))
    check("header fill", (h.fill.fill_type, h.fill.fgColor.rgb), ("solid", "FFC0C0C0"))
    check("header borders", (h.border.left.style, h.border.right.style, h.border.top.style, h.border.bottom.style),
          ("thin", "thin", "medium", "thin"))
    check("header alignment", (h.alignment.horizontal, h.alignment.vertical, h.alignment.wrap_text),
          ("center", "center", True))

    # Fonts.
    check("red font", s["B4"].font.color.rgb, "FFFF0000")
    check("white font", s["C4"].font.color.rgb, "FFFFFFFF")
    check("grey italic font", (s["D4"].font.i, s["D4"].font.color.rgb), (True, "FF808080"))
    check("black font", s["E4"].font.color.rgb, "FF000000")
    check("own font", (s["F4"].font.name, s["F4"].font.sz, s["F4"].font.b), ("Arial", 14, True))

    # Fills by palette index.
    fills = ["FF000000", "FFFF0000", "FFFF00FF", "FF00FFFF", "FFC0C0C0", "FF808080", "FFCCFFFF", "FFCCFFCC",
             "FFFFFF99", "FF99CCFF", "FFFF99CC", "FFCC99FF", "FFFFCC99", "FF666699", "FF969696"]
    for i, rgb in enumerate(fills):
        cell = s.cell(row=5, column=2 + i)
        check(f"fill of {cell.coordinate}", (cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", rgb))

    # Borders: style and weight combined per edge.
    def edges(ref):
        b = s[ref].border
        return (b.left.style, b.right.style, b.top.style, b.bottom.style)

    check("thin all round", edges("B7"), ("thin",) * 4)
    check("dashed medium", edges("C7"), (None, None, None, "mediumDashed"))
    check("dashed", edges("D7"), (None, None, None, "dashed"))
    check("hairline", edges("E7"), ("hair", None, None, None))
    check("weight alone", edges("F7"), (None, "medium", None, None))
    check("medium top over thin", edges("G7"), ("thin", "thin", "medium", "thin"))

    # The merged author line, formatted through its right-hand cell.
    check("merges", [str(r) for r in s.merged_cells.ranges], ["B9:C9"])
    check("merged value", s["B9"].value, "Автор")
    check("merged bold", s["B9"].font.b, True)
    check("merged fill", s["B9"].fill.fgColor.rgb, "FFFFFF99")
    for ref in ("B9", "C9"):
        check(f"{ref} bottom", s[ref].border.bottom.style, "hair")
    # openpyxl gives the covered cell no style of its own; the file does.
    with zipfile.ZipFile(path) as z:
        sheet_xml = z.read("xl/worksheets/sheet1.xml").decode()
    styles = dict(re.findall(r'<c r="([BC]9)" s="(\d+)"', sheet_xml))
    check("covered cell styled as the merged one", styles.get("C9"), styles.get("B9"))

    # The comment link and its cached text.
    check("formula", s["B11"].value,
          '=HYPERLINK("https://example.org/profile/123/comments/#write","Написать комментарий")')
    check("formula result", cached["Зачет по скорости"]["B11"].value, "Написать комментарий")

    # Alignment.
    check("left and indent", (s["B12"].alignment.horizontal, s["B12"].alignment.indent), ("left", 1))
    check("centre", s["C12"].alignment.horizontal, "center")
    check("right, middle", (s["D12"].alignment.horizontal, s["D12"].alignment.vertical), ("right", "center"))

    # The sorted rows: numbers, then texts, then the blank; the fill moved with "b".
    check("sorted names", [s.cell(row=r, column=2).value for r in range(14, 18)], ["nine", "ten", "b", "blank"])
    check("sorted keys", [s.cell(row=r, column=3).value for r in range(14, 18)], [9, 10, "b", None])
    check("fill moved", s["B16"].fill.fgColor.rgb, "FFCCFFCC")
    check("fill left", s["B14"].fill.fill_type, None)

    # Texts the file cannot take as they are: what XML forbids became U+FFFD,
    # the control character the library escapes came back, the long text
    # stopped short of the character that would have crossed the limit.
    check("nick with forbidden characters", spreadsheet_text(s["B19"].value), "a\ufffdb\ufffdc\ufffdd\x01e")
    long_text = s["C19"].value
    check("long text", (len(long_text), set(long_text)), (32766, {"x"}))
    check("too long formula written as its text", (s["D19"].value, s["D19"].data_type),
          ("Написать комментарий", "s"))
    check("formula with a control character", s["E19"].value, '=LEN("a\ufffdb")')

    check("no temporary left", sorted(os.listdir(work)), ["sample.xlsx"])

    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
