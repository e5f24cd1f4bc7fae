"""Checks of the Formula-2 workbook against the grids the run dumped: the
summary sheet with its groups, black band, links and author block, and the
plain copy of the grid on the second sheet."""

import math
import os
import re

from openpyxl.utils import get_column_letter

BLACK = "FF000000"
WHITE = "FFFFFFFF"
RANK_FILLS = {
    "Новичок": "FFC0C0C0",
    "Любитель": "FFCCFFFF",
    "Таксист": "FFCCFFCC",
    "Профи": "FFFFFF99",
    "Гонщик": "FFFFCC99",
    "Маньяк": "FFFF99CC",
    "Супермен": "FFCC99FF",
    "Кибергонщик": "FF99CCFF",
    "Экстракибер": "FF666699",
}
RANK_COLOURS = {
    "Новичок": "#8D8D8D",
    "Любитель": "#4F9A97",
    "Таксист": "#187818",
    "Профи": "#8C8100",
    "Гонщик": "#BA5800",
    "Маньяк": "#BC0143",
    "Супермен": "#5E0B9E",
    "Кибергонщик": "#00037C",
    "Экстракибер": "#061956",
}
# Sheet column, row-3 caption, grid header, value fill.
GROUP_COLUMNS = [
    (4, "очки", "обычный очки", "FF00FFFF"),
    (5, "ср.ск", "обычный ср.ск", "FF00FFFF"),
    (6, "очки", "безошибочный очки", "FFCCFFFF"),
    (7, "ср.ск", "безошибочный ср.ск", "FFCCFFFF"),
    (8, "очки", "Итог очки", "FFFF99CC"),
    (9, "ср.ск", "ср.ск", "FFFF00FF"),
]
BAND = 10
LINKS = 11
CODE = 12
WIDTHS = {1: 2, 2: 3, 3: 18, 4: 6, 5: 6, 6: 6, 7: 6, 8: 6, 9: 6, 10: 2, 11: 21, 12: 120}


def read_tsv(path):
    def unescape(cell):
        return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), cell)

    with open(path, encoding="utf-8") as f:
        return [[unescape(c) for c in line.rstrip("\n").split("\t")] for line in f if line != "\n"]


def typed(text):
    """A cell value as the workbook stores typed text."""
    if text == "":
        return None
    trimmed = text.strip(" ")
    if re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", trimmed):
        return float(trimmed)
    return text


def same(got, expected):
    if isinstance(expected, float):
        return isinstance(got, (int, float)) and not isinstance(got, bool) and got == expected
    return got == expected


def file_width(chars):
    """A width in characters as the file stores it (7-pixel digits)."""
    return math.floor((chars * 7 + 5) / 7 * 256) / 256


def fill(cell):
    return cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type else None


def check(wb, cached, expect, dump, site, stats, **_):
    grid = read_tsv(os.path.join(dump, "grid1.tsv"))
    authors = read_tsv(os.path.join(dump, "authors.tsv"))
    headers = grid[0]
    rows = len(grid)  # headers included
    col = {h: headers.index(h) for h in reversed(headers)}  # first column of each header

    expect("sheet names", wb.sheetnames, ["Итоговая таблица", "Подробная таблица", "Лист3", "Лист2", "Лист1"])
    ws = wb.worksheets[0]
    cs = cached.worksheets[0]

    # Captions and their merges.
    for ref, caption in [("C2", "НИК"), ("D2", "Обычный"), ("F2", "Безошибочный"), ("H2", "ИТОГ"),
                         ("K3", "ССЫЛКИ"), ("L3", "КОД ДЛЯ ФОРУМА")]:
        expect(f"{ref} caption", ws[ref].value, caption)
    merges = {str(m) for m in ws.merged_cells.ranges}
    for area in ["C2:C3", "D2:E2", "F2:G2", "H2:I2"]:
        expect.true(f"{area} merged", area in merges)
    for ref in ["C2", "D2", "F2", "H2"]:
        c = ws[ref]
        expect(f"{ref} look", (fill(c), bool(c.font.b), c.font.color.rgb, c.alignment.horizontal,
                               c.alignment.vertical), (BLACK, True, WHITE, "center", "center"))
    for sheet_col, caption, _, _ in GROUP_COLUMNS:
        c = ws.cell(3, sheet_col)
        expect(f"row 3 col {sheet_col} caption", c.value, caption)
        expect(f"row 3 col {sheet_col} look", (fill(c), bool(c.font.b), c.font.color.rgb, c.border.top.style,
                                                c.alignment.horizontal, c.alignment.vertical),
               (BLACK, True, WHITE, "medium", "center", "center"))
    mileage = headers[-1] != "Итог очки"
    expect("total speed caption right edge", ws.cell(3, 9).border.right.style, "thin" if mileage else "medium")
    for ref in ["B2", "B3"]:
        expect(f"{ref} black", fill(ws[ref]), BLACK)

    for sheet_col, chars in WIDTHS.items():
        letter = get_column_letter(sheet_col)
        got = ws.column_dimensions[letter].width if letter in ws.column_dimensions else None
        expect(f"width of {letter}", got, file_width(chars))

    # Player rows.
    for r in range(1, rows):
        g = grid[r]
        row = r + 3
        last = r == rows - 1
        place = ws.cell(row, 2)
        expect(f"row {row} place", same(place.value, typed(g[0].replace(",", "."))), True)
        expect(f"row {row} place look", (fill(place), place.font.color.rgb, place.border.left.style),
               (BLACK, WHITE, "thin"))
        nick = ws.cell(row, 3)
        expect(f"row {row} nick", same(nick.value, typed(g[col["Ник"]].replace(",", "."))), True)
        expect(f"row {row} nick fill", fill(nick), RANK_FILLS.get(g[3]))
        expect(f"row {row} nick edges", (nick.border.right.style, nick.border.bottom.style),
               ("medium", "mediumDashed" if last else "dashed"))
        expect(f"row {row} place bottom", place.border.bottom.style, "medium" if last else "thin")
        for sheet_col, _, header, value_fill in GROUP_COLUMNS:
            c = ws.cell(row, sheet_col)
            text = g[col[header]].replace(",", ".")
            expect.true(f"row {row} col {sheet_col} value {c.value!r} for {text!r}", same(c.value, typed(text)))
            expect(f"row {row} col {sheet_col} fill", fill(c), value_fill)
            # The dashed bottom line of every value turns medium on the last row.
            expect(f"row {row} col {sheet_col} bottom", c.border.bottom.style, "mediumDashed" if last else "dashed")
        expect(f"row {row} total speed right edge", ws.cell(row, 9).border.right.style, "medium")

        player_id = g[col["ID"]]
        link = ws.cell(row, LINKS)
        expect(f"row {row} link formula", link.value,
               f'=HYPERLINK("{site}/profile/{player_id}/comments/#write","Написать комментарий")')
        expect(f"row {row} link text", cs.cell(row, LINKS).value, "Написать комментарий")
        code = None
        if g[3] in RANK_COLOURS:
            code = (f'[url="{site}/profile/{player_id}/stats/"][color="{RANK_COLOURS[g[3]]}"]'
                    f"[b][u]{g[5]}[/u][/b][/color][/url]")
        expect(f"row {row} forum code", ws.cell(row, CODE).value, code)

    # The black row under the players and the band right of the totals.
    for sheet_col in range(2, BAND + 1):
        expect(f"black under players, col {sheet_col}", fill(ws.cell(rows + 3, sheet_col)), BLACK)
    if rows >= 3:
        for row in range(2, rows + 4):
            expect(f"band row {row}", fill(ws.cell(row, BAND)), BLACK)
    for sheet_col in range(2, CODE + 1):
        expect.true(f"nothing under the black row, col {sheet_col}", ws.cell(rows + 4, sheet_col).value is None)

    # Author block.
    head = rows + 5
    if authors:
        expect("author header", (ws.cell(head, 2).value, ws.cell(head, 4).value), ("Автор", "Название"))
        expect.true("author header merged", f"B{head}:C{head}" in merges and f"D{head}:G{head}" in merges)
        for j, (author, title) in enumerate(authors):
            expect(f"author {j + 1}", (ws.cell(head + 1 + j, 2).value, ws.cell(head + 1 + j, 4).value),
                   (author, title))
    else:
        expect("no author header", ws.cell(head, 2).value, None)

    # The plain copy.
    detail = wb.worksheets[1]
    expect("detail size", (detail.max_row, detail.max_column), (rows, len(headers)))
    for r, g in enumerate(grid):
        for c, text in enumerate(g):
            cell = detail.cell(r + 1, c + 1)
            expect.true(f"detail {cell.coordinate} {cell.value!r} for {text!r}", same(cell.value,
                                                                                     typed(text.replace(",", "."))))
    plain = detail.cell(2, 2)
    expect("detail unformatted", (fill(plain), bool(plain.font.b), plain.border.left.style), (None, False, None))
