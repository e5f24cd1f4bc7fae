#!/usr/bin/python3
"""Runs two builds of tabulon-cli over every example series and over
generated series with the cases where two builds could part, and says where
their results differ: the dumps byte for byte, the workbooks cell by cell
(values and formulas, number formats, fonts, fills, borders, alignment,
merges, column widths, row heights, links, sheet names) and the Pentathlon
table byte for byte. Meant for changes that must not change any result.

The race website is a server on loopback. For the example series it answers
every profile popup with one of the sample profile pages of its game type
(picked by the player's ID, so both builds get the same) and every seventh
ID with 404. The generated series (tabulon-pagegen with ties, four-digit
speeds, figures that are no number, gaps in the numbering, empty and
Windows-1251 pages, guests and records) come with popups of their own
players, odd figures among them, and some players without any (404). A run
of a competition that looks profiles up must have been served pages, or the
comparison would not see what they give; one that was not is reported.

usage: scripts/compare-outputs.py [--pagegen PAGEGEN] OLD_CLI NEW_CLI [WORK_DIR]

PAGEGEN is the tabulon-pagegen that writes the generated series, by default
the one beside NEW_CLI or else beside OLD_CLI (cmake --build build --target
tabulon-pagegen). Both builds read the same generated files.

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

# The competitions that look profile pages up in their runs.
LOOKS_UP = {"formula2", "league", "survival", "english"}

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

# The oddities every generated series has: ties (and pairs of players with
# the same results in every race), four-digit speeds, entries without a
# rank, guests and records; popups with odd figures, some players without
# any. Figures on the race pages that are no number end most runs early, so
# they have series of their own.
ODD = ["--guests", "0.12", "--records", "0.2", "--leavers", "0.05", "--ties", "0.2", "--twins", "2",
       "--fast", "0.15", "--no-rank", "0.05", "--profiles-missing", "0.15", "--profile-oddities", "0.3"]

# Generated series: a name, tabulon-pagegen's arguments (seed and sizes, and
# what is odd about the series beyond ODD), then the runs over it:
# competition, result file extension and run arguments.
GENERATED = [
    ("big-races", ["--races", "8", "--players", "16", "--seed", "2501"],
     [("big-races", "xlsx", ["--races", "8"]), ("big-races", "xlsx", ["--races", "5"])]),
    ("big-races-gap", ["--races", "8", "--players", "14", "--seed", "2502", "--missing", "6"],
     [("big-races", "xlsx", ["--races", "8"]), ("survival", "xlsx", ["--races", "8"])]),
    ("survival", ["--races", "7", "--players", "16", "--seed", "2503", "--no-error", "1,2,3,4,5,6"],
     [("survival", "xlsx", ["--races", "7"]), ("survival", "xlsx", ["--races", "4"])]),
    ("formula2", ["--races", "7", "--players", "18", "--seed", "2504", "--regular", "Формула-2",
                  "--no-error", "5,6,7"],
     [("formula2", "xlsx", ["--normal", "4", "--no-error", "3"]),
      ("formula2", "xlsx", ["--normal", "2", "--no-error", "5"]),
      ("formula2", "xlsx", ["--normal", "4", "--no-error", "3", "--option", "delete=0", "--option", "summ=0",
                            "--option", "6=0", "--speed-limit", "500", "--exclude", "Формула-2"])]),
    ("formula2-gap", ["--races", "7", "--players", "15", "--seed", "2505", "--regular", "Формула-2",
                      "--no-error", "4,5,6,7", "--missing", "5", "--empty", "2"],
     [("formula2", "xlsx", ["--normal", "3", "--no-error", "4"])]),
    ("league", ["--races", "7", "--players", "18", "--seed", "2506", "--regular", "Лига_Маньяков",
                "--no-error", "1,2,3"],
     [("league", "xlsx", ["--no-error", "3", "--normal", "4"]),
      ("league", "xlsx", ["--no-error", "5", "--normal", "2", "--option", "normal=0", "--option", "delete=0"])]),
    ("league-odd-pages", ["--races", "6", "--players", "15", "--seed", "2507", "--regular", "Лига_Маньяков",
                          "--no-error", "1,2", "--cp1251", "3", "--empty", "4"],
     [("league", "xlsx", ["--no-error", "2", "--normal", "4"])]),
    ("english", ["--races", "8", "--players", "16", "--seed", "2508"],
     [("english", "xlsx", ["--short", "2", "--normal", "3", "--mini", "3"]),
      ("english", "xlsx", ["--short", "4", "--normal", "1", "--mini", "3"])]),
    ("english-gap", ["--races", "7", "--players", "14", "--seed", "2509", "--missing", "4"],
     [("english", "xlsx", ["--short", "2", "--normal", "2", "--mini", "3"])]),
    ("blitz", ["--races", "6", "--players", "14", "--seed", "2510"],
     [("blitz", "xlsx", ["--races", "6", "--race-number", "23", "--forum-link", "https://forum.example/topic/9"]),
      ("blitz", "xlsx", ["--races", "4", "--speed-limit", "600"])]),
    ("pentathlon", ["--races", "7", "--players", "12", "--seed", "2511", "--missing", "6"],
     [("pentathlon", "csv", ["--races", "7"]), ("pentathlon", "csv", ["--races", "4"])]),
    # Every competition over pages with figures that are no number.
    ("numbers", ["--races", "6", "--players", "14", "--seed", "2512", "--no-error", "4,5,6", "--bad-numbers", "0.04"],
     [("big-races", "xlsx", ["--races", "6"]), ("survival", "xlsx", ["--races", "6"]),
      ("formula2", "xlsx", ["--normal", "3", "--no-error", "3"]), ("league", "xlsx", ["--no-error", "3", "--normal", "3"]),
      ("english", "xlsx", ["--short", "2", "--normal", "2", "--mini", "2"]), ("blitz", "xlsx", ["--races", "6"]),
      ("pentathlon", "csv", ["--races", "6"])]),
    ("numbers-more", ["--races", "5", "--players", "12", "--seed", "2513", "--bad-numbers", "0.1"],
     [("big-races", "xlsx", ["--races", "5"]), ("formula2", "xlsx", ["--normal", "5", "--no-error", "0"]),
      ("english", "xlsx", ["--short", "1", "--normal", "2", "--mini", "2"]), ("blitz", "xlsx", ["--races", "5"]),
      ("pentathlon", "csv", ["--races", "5"])]),
]


def run(cli, name, ext, counts, first, out_dir):
    out = os.path.join(out_dir, name + "." + ext)
    dump = os.path.join(out_dir, "dump")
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


class Served:
    """Where the popups come from for the run under way, and how many pages
    it was served."""
    profiles = None  # a generated series' popup folder, or None for the sample pages
    pages = 0
    lock = threading.Lock()


def serve_profiles():
    pages = {}
    for path in sorted(glob.glob(os.path.join(PROFILES, "*", "*", "*.html"))):
        pages.setdefault(os.path.basename(os.path.dirname(path)), []).append(path)

    class Handler(http.server.BaseHTTPRequestHandler):
        def page(self, user, gametype):
            if Served.profiles is not None:
                path = os.path.join(Served.profiles, gametype, user + ".html")
                return path if user.isdigit() and gametype.replace("-", "").isalnum() and os.path.isfile(path) else None
            kind = pages.get(gametype, [])
            if not user.isdigit() or not kind or int(user) % 7 == 0:
                return None
            return kind[int(user) % len(kind)]

        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            user = query.get("user_id", [""])[0]
            path = self.page(user, query.get("gametype", [""])[0]) if url.path == "/ajax/profile-popup/" else None
            if path is None:
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            with Served.lock:
                Served.pages += 1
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


def find_pagegen(args, old_cli, new_cli):
    if args:
        return args[0]
    for cli in (new_cli, old_cli):
        candidate = os.path.join(os.path.dirname(os.path.abspath(cli)), "tabulon-pagegen")
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def generate(pagegen, work):
    """Writes every generated series and its popups under work/generated;
    returns the runs over them as (where, competition, ext, counts, first
    race file, popup folder)."""
    runs = []
    for name, args, over in GENERATED:
        series = os.path.join(work, "generated", name)
        if os.path.exists(series):
            shutil.rmtree(series)
        profiles = os.path.join(series, "profiles")
        subprocess.run([pagegen, os.path.join(series, "races"), *args, *ODD, "--profiles", profiles],
                       check=True, capture_output=True)
        for competition, ext, counts in over:
            runs.append((f"{name}: {competition} {' '.join(counts)}", competition, ext, counts,
                         os.path.join(series, "races", "1.html"), profiles))
    return runs


def main():
    global SITE
    argv = sys.argv[1:]
    pagegen_arg = []
    if len(argv) >= 2 and argv[0] == "--pagegen":
        pagegen_arg = [argv[1]]
        argv = argv[2:]
    if len(argv) < 2:
        print(__doc__.strip().split("\n\n")[-3], file=sys.stderr)
        return 2
    old_cli, new_cli = argv[0], argv[1]
    pagegen = find_pagegen(pagegen_arg, old_cli, new_cli)
    if pagegen is None:
        print("no tabulon-pagegen beside the builds: give --pagegen, or build it "
              "(cmake --build build --target tabulon-pagegen)", file=sys.stderr)
        return 2
    server = serve_profiles()
    SITE = f"http://127.0.0.1:{server.server_address[1]}"
    work = argv[2] if len(argv) > 2 else tempfile.mkdtemp(prefix="compare-outputs-")
    os.makedirs(work, exist_ok=True)

    runs = [(f"{name} {' '.join(counts)}", name, ext, counts, os.path.join(EXAMPLES, name, "1.html"), None)
            for name, ext, counts in RUNS]
    runs += generate(pagegen, work)
    diffs = []
    served_total = 0
    for i, (where, name, ext, counts, first, profiles) in enumerate(runs):
        results = []
        served = []
        # Both write to the same place, since messages name the result file.
        out_dir = os.path.join(work, f"{i}-{name}")
        Served.profiles = profiles
        for side, cli in (("old", old_cli), ("new", new_cli)):
            if os.path.exists(out_dir):
                shutil.rmtree(out_dir)
            os.makedirs(out_dir)
            Served.pages = 0
            proc = run(cli, name, ext, counts, first, out_dir)[0]
            served.append(Served.pages)
            kept = out_dir + "-" + side
            if os.path.exists(kept):
                shutil.rmtree(kept)
            os.rename(out_dir, kept)
            results.append((proc, os.path.join(kept, name + "." + ext), os.path.join(kept, "dump")))
        served_total += sum(served)
        if name in LOOKS_UP and min(served) == 0:
            diffs.append(f"{where}: no profile page was served (old {served[0]}, new {served[1]}): "
                         "the lookups' results are not compared")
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
    print(f"{len(runs)} runs compared in {work}, {served_total} profile pages served: "
          + ("the same" if not diffs else f"{len(diffs)} differences"))
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
