#!/usr/bin/python3
"""Runs two builds of tabulon-cli over every example series and says where
their results differ: the dumps byte for byte, the workbooks cell by cell
(values and formulas, number formats, fonts, fills, borders, alignment,
merges, column widths, row heights, links, sheet names) and the Pentathlon
table byte for byte. Meant for changes that must not change any result.

The race website is a server on loopback that answers every profile popup
with one of the sample profile pages of its game type (picked by the
player's ID, so both builds get the same) and every seventh ID with 404.

usage: scripts/compare-outputs.py OLD_CLI NEW_CLI [WORK_DIR]

Exit 0 when everything is the same, 1 with a list of differences otherwise.
"""

import filecmp
import glob
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

import openpyxl

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PROFILES = os.path.join(ROOT, "tests", "data", "samples", "profiles")
# Nothing listens there: the prize images are only linked, never fetched.
STATS = "http://127.0.0.1:9"
SITE = None  # the loopback server's address, once it runs

# Each competition over its example series, with the counts of the examples'
# own commands and with other counts, so that the cuts between race kinds move.
RUNS = [
    ("big-races", "xlsx", ["--races", "6"]),
    ("big-races", "xlsx", ["--races", "3"]),
    ("survival", "xlsx", ["--races", "5"]),
    ("blitz", "xlsx", ["--races", "5", "--forum-link", "https://forum.example/topic/7"]),
    ("formula2", "xlsx", ["--normal", "3", "--no-error", "2"]),
    ("formula2", "xlsx", ["--normal", "2", "--no-error", "3"]),
    ("league", "xlsx", ["--no-error", "2", "--normal", "3"]),
    ("english", "xlsx", ["--short", "2", "--normal", "1", "--mini", "3"]),
    ("english", "xlsx", ["--short", "1", "--normal", "2", "--mini", "2"]),
    ("pentathlon", "csv", ["--races", "6"]),
]


def run(cli, name, ext, counts, out_dir):
    out = os.path.join(out_dir, name + "." + ext)
    dump = os.path.join(out_dir, "dump")
    first = os.path.join(EXAMPLES, name, "1.html")
    proc = subprocess.run([cli, "run", name, first, *counts, "--site", SITE, "--stats-site", STATS,
                           "--dump", dump, "-o", out], capture_output=True)
    return proc, out, dump


def same_file(a, b):
    """Byte for byte, but for the time a failed connection took."""
    with open(a, "rb") as fa, open(b, "rb") as fb:
        da, db = fa.read(), fb.read()
    elapsed = re.compile(rb"after \d+ ms")
    return da == db or elapsed.sub(b"", da) == elapsed.sub(b"", db)


def compare_dirs(a, b, where, diffs):
    cmp = filecmp.dircmp(a, b)
    for name in cmp.left_only + cmp.right_only:
        diffs.append(f"{where}: {name} only in one dump")
    for name in cmp.common_files:
        if not same_file(os.path.join(a, name), os.path.join(b, name)):
            diffs.append(f"{where}: dump file {name} differs")
    for name in cmp.common_dirs:
        compare_dirs(os.path.join(a, name), os.path.join(b, name), f"{where}/{name}", diffs)


def style_of(cell):
    f, fill, b, al = cell.font, cell.fill, cell.border, cell.alignment
    side = lambda s: (s.style, s.color.rgb if s.color is not None else None)
    return (cell.number_format,
            (f.name, f.sz, f.b, f.i, f.u, f.strike, f.color.rgb if f.color is not None else None),
            (fill.fill_type, fill.fgColor.rgb if fill.fgColor is not None else None),
            tuple(side(s) for s in (b.left, b.right, b.top, b.bottom)),
            (al.horizontal, al.vertical, al.wrap_text, al.text_rotation))


def compare_workbooks(a, b, where, diffs):
    wa, wb = openpyxl.load_workbook(a), openpyxl.load_workbook(b)
    if wa.sheetnames != wb.sheetnames:
        diffs.append(f"{where}: sheets {wa.sheetnames} vs {wb.sheetnames}")
        return
    for name in wa.sheetnames:
        sa, sb = wa[name], wb[name]
        w = f"{where} [{name}]"
        if (sa.max_row, sa.max_column) != (sb.max_row, sb.max_column):
            diffs.append(f"{w}: size {sa.max_row}x{sa.max_column} vs {sb.max_row}x{sb.max_column}")
        if sorted(map(str, sa.merged_cells.ranges)) != sorted(map(str, sb.merged_cells.ranges)):
            diffs.append(f"{w}: merged ranges differ")
        widths = lambda s: {k: (d.width, d.hidden) for k, d in s.column_dimensions.items()}
        heights = lambda s: {k: (d.height, d.hidden) for k, d in s.row_dimensions.items()}
        if widths(sa) != widths(sb):
            diffs.append(f"{w}: column widths differ")
        if heights(sa) != heights(sb):
            diffs.append(f"{w}: row heights differ")
        if (sa.freeze_panes, sa.sheet_view.zoomScale) != (sb.freeze_panes, sb.sheet_view.zoomScale):
            diffs.append(f"{w}: view differs")
        for row in range(1, max(sa.max_row, sb.max_row) + 1):
            for col in range(1, max(sa.max_column, sb.max_column) + 1):
                ca, cb = sa.cell(row, col), sb.cell(row, col)
                if ca.value != cb.value:
                    diffs.append(f"{w} {ca.coordinate}: {ca.value!r} vs {cb.value!r}")
                elif style_of(ca) != style_of(cb):
                    diffs.append(f"{w} {ca.coordinate}: style {style_of(ca)} vs {style_of(cb)}")
                elif (ca.hyperlink and ca.hyperlink.target) != (cb.hyperlink and cb.hyperlink.target):
                    diffs.append(f"{w} {ca.coordinate}: link differs")


def serve_profiles():
    pages = {}
    for path in sorted(glob.glob(os.path.join(PROFILES, "*", "*", "*.html"))):
        pages.setdefault(os.path.basename(os.path.dirname(path)), []).append(path)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            user = query.get("user_id", [""])[0]
            kind = pages.get(query.get("gametype", [""])[0], [])
            if url.path != "/ajax/profile-popup/" or not user.isdigit() or not kind or int(user) % 7 == 0:
                self.send_error(404)
                return
            with open(kind[int(user) % len(kind)], "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    global SITE
    server = serve_profiles()
    SITE = f"http://127.0.0.1:{server.server_address[1]}"
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    old_cli, new_cli = sys.argv[1], sys.argv[2]
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="compare-outputs-")
    diffs = []
    for i, (name, ext, counts) in enumerate(RUNS):
        where = f"{name} {' '.join(counts)}"
        results = []
        # Both write to the same place, since messages name the result file.
        out_dir = os.path.join(work, f"{i}-{name}")
        for side, cli in (("old", old_cli), ("new", new_cli)):
            if os.path.exists(out_dir):
                shutil.rmtree(out_dir)
            os.makedirs(out_dir)
            proc = run(cli, name, ext, counts, out_dir)[0]
            kept = out_dir + "-" + side
            if os.path.exists(kept):
                shutil.rmtree(kept)
            os.rename(out_dir, kept)
            results.append((proc, os.path.join(kept, name + "." + ext), os.path.join(kept, "dump")))
        (pa, oa, da), (pb, ob, db) = results
        if (pa.returncode, pa.stdout, pa.stderr) != (pb.returncode, pb.stdout, pb.stderr):
            diffs.append(f"{where}: exit status or terminal output differs")
        if os.path.isdir(da) and os.path.isdir(db):
            compare_dirs(da, db, where, diffs)
        elif os.path.isdir(da) != os.path.isdir(db):
            diffs.append(f"{where}: a dump is missing")
        if os.path.exists(oa) != os.path.exists(ob):
            diffs.append(f"{where}: a result file is missing")
        elif os.path.exists(oa):
            if ext == "xlsx":
                compare_workbooks(oa, ob, where, diffs)
            elif not filecmp.cmp(oa, ob, shallow=False):
                diffs.append(f"{where}: table differs")
    for line in diffs[:200]:
        print(line)
    print(f"{len(RUNS)} runs compared in {work}: "
          + ("the same" if not diffs else f"{len(diffs)} differences"))
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
