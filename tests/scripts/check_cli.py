#!/usr/bin/env python3
"""The command line's run contract: dump files byte for byte, exit statuses,
the table file, the JSON standings, the progress line on a terminal, and what
a failed run or save leaves behind."""

import http.server
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import tty
import urllib.parse

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(cli, *args, timeout=None):
    return subprocess.run([cli, "run", *args], capture_output=True, timeout=timeout)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run_on_terminal(cli, *args):
    """Runs with stderr on a pseudo-terminal (stdout a pipe); returns the exit
    status, stdout and the bytes the terminal received, untranslated."""
    master, slave = os.openpty()
    tty.setraw(slave)  # no LF to CR LF: the bytes as written
    proc = subprocess.Popen([cli, "run", *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    received = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO once the program has closed its end
            break
        if not chunk:
            break
        received += chunk
    os.close(master)
    out = proc.stdout.read()
    proc.wait(timeout=60)
    return proc.returncode, out, received


def progress_frames(received, head):
    """The texts drawn over each other that start with `head`: (n, N) pairs."""
    pattern = re.compile(re.escape(head) + r"(\d+)/(\d+) *$")
    frames = []
    for part in received.decode("utf-8").replace("\n", "\r").split("\r"):
        if m := pattern.match(part):
            frames.append((int(m.group(1)), int(m.group(2))))
    return frames


def screen(received):
    """The lines a terminal shows after `received`: carriage returns move to
    the line's start and later text overwrites earlier text."""
    lines, line, col = [], [], 0
    for ch in received.decode("utf-8"):
        if ch == "\r":
            col = 0
        elif ch == "\n":
            lines.append("".join(line).rstrip())
            line, col = [], 0
        else:
            line[col:col + 1] = [ch]
            col += 1
    lines.append("".join(line).rstrip())
    return lines


def unescape_cell(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def dump_rows(path):
    text = read(path).decode("utf-8", "replace")
    return [[unescape_cell(cell) for cell in line.split("\t")] for line in text.split("\n")[:-1]]


def grid_is_rectangular(path):
    text = read(path).decode("utf-8")
    if text == "":
        return True  # a row count of 0
    lines = text.split("\n")
    if lines[-1] != "":
        return False
    widths = {line.count("\t") for line in lines[:-1]}
    return len(widths) == 1


def compare_dump(dump, expected, picked, what):
    for name in ("grid1.tsv", "grid2.tsv", "authors.tsv", "removed.txt", "log.txt", "messages.txt"):
        want = read(os.path.join(expected, name)).replace(b"@PICKED@", picked.encode("utf-8"))
        got = read(os.path.join(dump, name)) if os.path.exists(os.path.join(dump, name)) else None
        check(got == want, f"{what}: {name} differs")
    for name in ("grid1.tsv", "grid2.tsv"):
        check(grid_is_rectangular(os.path.join(dump, name)), f"{what}: {name} is not rectangular")


def contract(cli, data, tmp):
    picked = os.path.abspath(os.path.join(data, "pentathlon", "2.html"))
    dump = os.path.join(tmp, "dump")
    table = os.path.join(tmp, "table.csv")
    proc = run(cli, "pentathlon", picked, "--races", "4", "--dump", dump, "-o", table)
    check(proc.returncode == 0, f"pentathlon run: exit {proc.returncode} {proc.stderr!r}")
    compare_dump(dump, os.path.join(data, "pentathlon-expected"), picked, "pentathlon run")
    check(read(table) == read(os.path.join(data, "pentathlon-expected", "table.csv")), "pentathlon: table differs")

    # Big races over the sample series, one race file missing.
    picked = os.path.abspath(os.path.join(data, "..", "samples", "series", "big-races", "1.html"))
    dump = os.path.join(tmp, "big-races")
    proc = run(cli, "big-races", picked, "--races", "7", "--dump", dump)
    check(proc.returncode == 0, f"big-races run: exit {proc.returncode} {proc.stderr!r}")
    compare_dump(dump, os.path.join(data, "big-races-expected"), picked, "big-races run")

    # Blitz, one race file missing, the default speed limit.
    examples = os.path.join(data, "..", "..", "..", "examples")
    picked = os.path.abspath(os.path.join(examples, "blitz", "1.html"))
    dump = os.path.join(tmp, "blitz")
    proc = run(cli, "blitz", picked, "--races", "6", "--race-number", "22", "--dump", dump)
    check(proc.returncode == 0, f"blitz run: exit {proc.returncode} {proc.stderr!r}")
    compare_dump(dump, os.path.join(data, "blitz-expected"), picked, "blitz run")

    # The speed-rank competitions and English Xpress, without a site address.
    samples = os.path.join(data, "..", "samples", "series")
    for name, folder, counts in (
            ("formula2", os.path.join(samples, "formula2"), ["--normal", "3", "--no-error", "2"]),
            ("league", os.path.join(examples, "league"), ["--no-error", "2", "--normal", "3"]),
            ("english", os.path.join(samples, "english"), ["--short", "2", "--normal", "2", "--mini", "3"])):
        picked = os.path.abspath(os.path.join(folder, "1.html"))
        dump = os.path.join(tmp, name)
        proc = run(cli, name, picked, *counts, "--dump", dump)
        check(proc.returncode == 0, f"{name} run: exit {proc.returncode} {proc.stderr!r}")
        compare_dump(dump, os.path.join(data, name + "-expected"), picked, name + " run")

    # The selection from the command line: the host account ticked, a player
    # unticked.
    dump = os.path.join(tmp, "formula2-selection")
    picked = os.path.abspath(os.path.join(samples, "formula2", "1.html"))
    proc = run(cli, "formula2", picked, "--normal", "3", "--no-error", "2", "--include", "Формула-2",
               "--exclude", "speedy", "--dump", dump)
    check(proc.returncode == 0, f"formula2 selection: exit {proc.returncode}")
    nicks = [line.split("\t")[5] for line in read(os.path.join(dump, "grid1.tsv")).decode("utf-8").split("\n")[1:-1]]
    check("Формула-2" in nicks and "speedy" not in nicks, f"formula2 selection: nicks {nicks}")


def usage_errors(cli, data):
    picked = os.path.join(data, "pentathlon", "1.html")
    cases = [
        [],
        ["pentathlon"],
        ["no-such-competition", picked],
        ["pentathlon", picked, "--races"],
        ["pentathlon", picked, "--bogus", "1"],
        ["pentathlon", picked, "--option", "11=1"],
        ["pentathlon", picked, "--option", "delete=yes"],
        ["pentathlon", picked, "extra"],
        ["pentathlon", picked, "--settings", "/no/such/settings.ini"],
    ]
    for args in cases:
        proc = run(cli, *args)
        check(proc.returncode == 2, f"usage error {args}: exit {proc.returncode}")
    check(subprocess.run([cli, "nonsense"], capture_output=True).returncode == 2, "unknown command: exit")

    # Help asked for goes to stdout with 0; after a usage error it goes to
    # stderr with 2 and stdout stays empty.
    for args, status, stream in (
            (["--help"], 0, "stdout"),
            (["-h"], 0, "stdout"),
            (["run", "--help"], 0, "stdout"),
            (["run", "-h"], 0, "stdout"),
            ([], 2, "stderr"),
            (["nonsense"], 2, "stderr"),
            (["run"], 2, "stderr"),
            (["run", "pentathlon", picked, "--bogus"], 2, "stderr")):
        proc = subprocess.run([cli, *args], capture_output=True)
        helped, other = (proc.stdout, proc.stderr) if stream == "stdout" else (proc.stderr, proc.stdout)
        check(proc.returncode == status, f"{args}: exit {proc.returncode}")
        check(b"usage: tabulon-cli" in helped and other == b"",
              f"{args}: help on stdout {proc.stdout!r}, stderr {proc.stderr!r}")


def count_ranges(cli, data):
    """Race counts 0..100 and the race number 10..50; a number outside is a
    usage error naming the flag and its range, before the run begins."""
    picked = os.path.join(data, "pentathlon", "1.html")
    cases = [
        ("pentathlon", ["--races", "101"], "--races", "0 to 100"),
        ("pentathlon", ["--races", "-1"], "--races", "0 to 100"),
        ("big-races", ["--races", "2147483647"], "--races", "0 to 100"),
        ("blitz", ["--races", "2147483647"], "--races", "0 to 100"),
        ("survival", ["--races", "99999999999"], "--races", "0 to 100"),
        ("formula2", ["--normal", "100000"], "--normal", "0 to 100"),
        ("league", ["--no-error", "101"], "--no-error", "0 to 100"),
        ("english", ["--short", "7", "--mini", "0x7FFFFFFF"], "--mini", "0 to 100"),
        ("blitz", ["--race-number", "9"], "--race-number", "10 to 50"),
        ("blitz", ["--race-number", "51"], "--race-number", "10 to 50"),
    ]
    for competition, counts, flag, bounds in cases:
        proc = run(cli, competition, picked, *counts)
        what = f"{competition} {' '.join(counts)}"
        check(proc.returncode == 2, f"count out of range {what}: exit {proc.returncode}")
        check(flag.encode() in proc.stderr and bounds.encode() in proc.stderr,
              f"count out of range {what}: stderr {proc.stderr!r}")
    english = os.path.join(data, "..", "samples", "series", "english", "1.html")
    for competition, first, counts in (
            ("pentathlon", picked, ["--races", "100"]),
            ("blitz", picked, ["--races", "1", "--race-number", "50"]),
            ("english", english, ["--short", "100", "--normal", "100", "--mini", "100"])):
        proc = run(cli, competition, first, *counts)
        check(proc.returncode == 0, f"count in range {competition} {counts}: exit {proc.returncode} {proc.stderr!r}")


def protected_files(cli, data, tmp):
    """-o and the --dump files never name a race file of the series or the
    settings file, by any path or link; nothing is read or written then."""
    series = os.path.join(tmp, "protected")
    shutil.copytree(os.path.join(data, "pentathlon"), series)
    # A settings file under a name the dump writes.
    settings = os.path.join(tmp, "grid2.tsv")
    with open(settings, "wb") as f:
        f.write(b"[Addresses]\r\nparallel=2\r\n")
    os.symlink(os.path.join(series, "2.html"), os.path.join(tmp, "link.html"))
    os.link(os.path.join(series, "3.html"), os.path.join(tmp, "hard.html"))
    links = os.path.join(tmp, "links-dump")
    os.makedirs(links)
    os.symlink(os.path.join(series, "1.html"), os.path.join(links, "log.txt"))
    before = {name: read(os.path.join(series, name)) for name in os.listdir(series)}
    picked = os.path.join(series, "2.html")
    cases = [
        ("blitz", ["--races", "5", "-o", os.path.join(series, "1.html")], "1.html"),
        ("pentathlon", ["--races", "3", "-o", os.path.join(series, "3.html")], "3.html"),
        ("pentathlon", ["--races", "3", "-o", os.path.join(series, "..", "protected", "2.html")], "2.html"),
        ("pentathlon", ["--races", "5", "-o", os.path.join(series, "5.html")], "5.html"),  # announced, missing
        ("formula2", ["--normal", "1", "--no-error", "2", "-o", os.path.join(tmp, "link.html")], "link.html"),
        ("english", ["--short", "1", "--normal", "1", "--mini", "1", "-o", os.path.join(tmp, "hard.html")],
         "hard.html"),
        ("pentathlon", ["--races", "3", "--settings", settings, "-o", settings], "grid2.tsv"),
        ("pentathlon", ["--races", "3", "--dump", links], "log.txt"),
        ("pentathlon", ["--races", "3", "--settings", settings, "--dump", tmp], "grid2.tsv"),
        ("pentathlon", ["--races", "3", "--json", os.path.join(series, "1.html")], "1.html"),
        ("blitz", ["--races", "3", "--json", os.path.join(tmp, "link.html")], "link.html"),
        ("pentathlon", ["--races", "3", "--settings", settings, "--json", settings], "grid2.tsv"),
    ]
    for competition, args, named in cases:
        proc = run(cli, competition, picked, *args)
        what = f"{competition} {' '.join(args)}"
        check(proc.returncode == 2, f"protected file {what}: exit {proc.returncode}")
        check(named.encode() in proc.stderr, f"protected file {what}: stderr {proc.stderr!r}")
    after = {name: read(os.path.join(series, name)) for name in os.listdir(series)}
    check(after == before, "protected files: the series changed")
    check(read(settings) == b"[Addresses]\r\nparallel=2\r\n", "protected files: the settings file changed")
    check(not os.path.exists(os.path.join(tmp, "grid1.tsv")), "protected files: a dump was written")

    # Beyond the series, and another extension, are free to write.
    for target in (os.path.join(series, "4.html"), os.path.join(series, "1.csv")):
        proc = run(cli, "pentathlon", picked, "--races", "3", "-o", target)
        check(proc.returncode == 0, f"free target {target}: exit {proc.returncode} {proc.stderr!r}")


def non_regular_targets(cli, data, tmp):
    """A pipe, a link to one and a folder are never replaced by an output
    file: a usage error naming them, before anything is read."""
    picked = os.path.join(data, "pentathlon", "1.html")
    pipe = os.path.join(tmp, "out-pipe.csv")
    os.mkfifo(pipe)
    link = os.path.join(tmp, "out-link.json")
    os.symlink(pipe, link)
    folder = os.path.join(tmp, "out-folder.csv")
    os.makedirs(folder)
    cases = (("-o", pipe, "это не обычный файл, он не будет перезаписан"),
             ("--json", link, "это не обычный файл, он не будет перезаписан"),
             ("-o", folder, "это папка, файл не будет записан"))
    for option, path, why in cases:
        try:
            proc = run(cli, "pentathlon", picked, "--races", "1", option, path, timeout=60)
        except subprocess.TimeoutExpired:
            check(False, f"{option} {path}: the run waited on it")
            continue
        check(proc.returncode == 2, f"{option} {path}: exit {proc.returncode}")
        check(f"tabulon-cli run: {option} {path}: {why}\n".encode() == proc.stderr,
              f"{option} {path}: stderr {proc.stderr!r}")
    check(stat.S_ISFIFO(os.stat(pipe).st_mode) and os.path.islink(link), "non-regular targets: replaced")


def oversized_values(cli, data, tmp):
    """Values too long to be meant: an address over 2048 characters is not
    used (refused on the command line), a settings value echoed in a message
    is cut to 200 characters, and [Addresses] parallel keeps to 1..16."""
    picked = os.path.join(data, "pentathlon", "1.html")
    address = "http://127.0.0.1/" + "a" * 3000
    for option in ("--site", "--stats-site"):
        proc = run(cli, "pentathlon", picked, "--races", "1", option, address)
        check(proc.returncode == 2 and proc.stderr == f"tabulon-cli run: {option}: адрес длиннее 2048 знаков\n".encode(),
              f"{option} of 3000 characters: exit {proc.returncode} {proc.stderr[:300]!r}")
    settings = os.path.join(tmp, "oversized.ini")
    for parallel, problem in (("0", "parallel = 0 вне пределов от 1 до 16; взято 1."),
                              ("2147483647", "parallel = 2147483647 вне пределов от 1 до 16; взято 16."),
                              ("16", None)):
        with open(settings, "w", encoding="utf-8") as f:
            f.write(f"[Addresses]\nsite={address}\nparallel={parallel}\n")
        proc = run(cli, "pentathlon", picked, "--races", "1", "--settings", settings)
        lines = proc.stderr.decode().splitlines()
        want = ["tabulon-cli run: Settings.ini: [Addresses] site: адрес длиннее 2048 знаков; адрес не используется."]
        if problem:
            want.append("tabulon-cli run: Settings.ini: [Addresses] " + problem)
        check(proc.returncode == 0 and lines[:len(want)] == want, f"parallel={parallel}: {proc.stderr[:600]!r}")
    formula2 = os.path.join(data, "..", "samples", "series", "formula2", "1.html")
    with open(settings, "w", encoding="utf-8") as f:
        f.write("[F2]\nspeed=" + "x" * 100000 + "\n")
    proc = run(cli, "formula2", formula2, "--normal", "2", "--no-error", "1", "--settings", settings)
    check(proc.returncode == 3 and ('"' + "x" * 200 + '…"').encode() in proc.stderr and len(proc.stderr) < 1000,
          f"a 100 000-character speed limit: exit {proc.returncode}, {len(proc.stderr)} bytes on stderr")


def unreadable_settings(cli, data, tmp):
    """A settings file that is not a regular readable file is a usage error
    naming it; a pipe is never opened (it would wait for a writer)."""
    picked = os.path.join(data, "pentathlon", "1.html")
    folder = os.path.join(tmp, "settings-folder.ini")
    os.makedirs(folder)
    pipe = os.path.join(tmp, "settings-pipe.ini")
    os.mkfifo(pipe)
    for path, why in ((folder, "это папка"), (pipe, "это не обычный файл")):
        try:
            proc = run(cli, "pentathlon", picked, "--races", "1", "--settings", path, timeout=60)
        except subprocess.TimeoutExpired:
            check(False, f"settings {path}: the run waited on it")
            continue
        check(proc.returncode == 2, f"settings {path}: exit {proc.returncode}")
        check(f"Не удалось прочитать файл настроек {path}: {why}.".encode() in proc.stderr,
              f"settings {path}: stderr {proc.stderr!r}")


def pages_not_utf8(cli, data, tmp):
    """Pages saved in another encoding read as empty and are named once,
    after the missing-file message, in messages.txt as on stderr."""
    series = os.path.join(tmp, "encodings")
    shutil.copytree(os.path.join(data, "pentathlon"), series)
    with open(os.path.join(series, "2.html"), "wb") as f:
        f.write(read(os.path.join(data, "pentathlon", "2.html")).decode("utf-8").encode("cp1251", "replace"))
    notice = "Страницы не в кодировке UTF-8 прочитаны пустыми: 2.html."
    for competition, counts, missing in (
            ("pentathlon", ["--races", "4"], ["Выбрано 4 заездов, но файлов только 3!", "Не найден файл заезда: 4.html."]),
            ("formula2", ["--normal", "2", "--no-error", "1"], None)):
        dump = os.path.join(tmp, "encodings-" + competition)
        proc = run(cli, competition, os.path.join(series, "1.html"), *counts, "--dump", dump)
        check(proc.returncode == 0, f"{competition} not UTF-8: exit {proc.returncode} {proc.stderr!r}")
        messages = read(os.path.join(dump, "messages.txt")).decode("utf-8").split("\n")[:-1]
        check(messages.count(notice) == 1, f"{competition} not UTF-8: messages {messages!r}")
        if missing:
            check(messages[:3] == missing + [notice], f"{competition} not UTF-8: order {messages!r}")
        check(notice.encode() in proc.stderr, f"{competition} not UTF-8: stderr {proc.stderr!r}")


def run_errors(cli, data, tmp):
    picked = os.path.join(data, "pentathlon", "1.html")
    dump = os.path.join(tmp, "err")
    standings = os.path.join(tmp, "standings.json")
    with open(standings, "wb") as f:
        f.write(b"old")
    proc = run(cli, "pentathlon", picked, "--races", "six", "--dump", dump, "-o", os.path.join(tmp, "never.csv"),
               "--json", standings)
    check(proc.returncode == 3, f"count that is no number: exit {proc.returncode}")
    check(b"six" in proc.stderr, "count that is no number: stderr does not name the text")
    messages = read(os.path.join(dump, "messages.txt")).decode("utf-8").split("\n")
    check(len(messages) == 2 and messages[0].startswith("ERROR: ") and "six" in messages[0],
          f"count that is no number: messages {messages!r}")
    check(os.path.exists(os.path.join(dump, "grid1.tsv")), "failed run: no dump")
    check(not os.path.exists(os.path.join(tmp, "never.csv")), "failed run: table written")
    check(read(standings) == b"old", "failed run: JSON standings replaced")

    # A read-only target keeps its content.
    target = os.path.join(tmp, "locked.csv")
    with open(target, "wb") as f:
        f.write(b"old")
    os.chmod(target, stat.S_IRUSR)
    proc = run(cli, "pentathlon", picked, "--races", "1", "-o", target)
    check(proc.returncode == 3, f"read-only target: exit {proc.returncode}")
    check(b"locked.csv" in proc.stderr, "read-only target: stderr does not name the file")
    check(read(target) == b"old", "read-only target: content changed")


def empty_series(cli, tmp):
    folder = os.path.join(tmp, "empty")
    os.makedirs(folder)
    dump = os.path.join(tmp, "empty-dump")
    proc = run(cli, "pentathlon", os.path.join(folder, "1.html"), "--dump", dump)
    check(proc.returncode == 0, f"missing first file: exit {proc.returncode}")
    check(read(os.path.join(dump, "messages.txt")).decode("utf-8") ==
          "Выбрано 6 заездов, но файлов только 0!\nНе найден файл заезда: 1.html.\n",
          "missing first file: messages (default count 6)")


def no_races(cli, data, tmp):
    """Counts that add up to no race are a usage error told before anything
    is read or written; a count that is no number is still the run's."""
    picked = os.path.join(data, "pentathlon", "1.html")
    told = "tabulon-cli run: Количество заездов равно нулю: читать нечего.\n".encode()
    for competition, counts in (
            ("formula2", ["--normal", "0", "--no-error", "0"]),
            ("league", ["--no-error", "0", "--normal", "0"]),
            ("english", ["--short", "0", "--normal", "0", "--mini", "0"]),
            ("big-races", ["--races", "0"]),
            ("survival", ["--races", "0"]),
            ("blitz", ["--races", "0", "--race-number", "50"]),
            ("pentathlon", ["--races", "0"])):
        out = os.path.join(tmp, "no-races-" + competition)
        targets = ["--dump", out, "--json", out + ".json", "-o", out + (".csv" if competition == "pentathlon" else ".xlsx")]
        proc = run(cli, competition, picked, *counts, *targets)
        what = f"{competition} {' '.join(counts)}"
        check(proc.returncode == 2, f"no races {what}: exit {proc.returncode}")
        check(proc.stderr == told and proc.stdout == b"", f"no races {what}: stdout {proc.stdout!r}, stderr {proc.stderr!r}")
        check(not any(os.path.exists(path) for path in targets[1::2]), f"no races {what}: something was written")
    proc = run(cli, "formula2", picked, "--normal", "zero", "--no-error", "0")
    check(proc.returncode == 3 and b"zero" in proc.stderr, f"a count that is no number: exit {proc.returncode}")


def site_warning(cli, data, tmp):
    """Links written without the race website's address: a workbook or the
    JSON standings say so once on stderr, never among the run's messages;
    a site address or the Pentathlon table alone says nothing."""
    warning = "Адрес сайта не задан (--site или [Addresses] site): ссылки будут без адреса сайта."
    series = os.path.abspath(os.path.join(data, "..", "samples", "series", "big-races", "1.html"))
    pentathlon = os.path.join(data, "pentathlon", "1.html")
    settings = os.path.join(tmp, "site.ini")
    with open(settings, "w", encoding="utf-8") as f:
        f.write("[Addresses]\nsite=http://127.0.0.1:9\n")
    out = os.path.join(tmp, "site-warning")
    cases = [
        ("big-races", series, ["-o", out + ".xlsx", "--json", out + ".json"], 1),
        ("big-races", series, ["-o", out + ".xlsx"], 1),
        ("big-races", series, ["--json", out + ".json"], 1),
        ("pentathlon", pentathlon, ["--json", out + ".json"], 1),
        ("big-races", series, ["-o", out + ".xlsx", "--json", out + ".json", "--site", "http://127.0.0.1:9"], 0),
        ("big-races", series, ["-o", out + ".xlsx", "--json", out + ".json", "--settings", settings], 0),
        ("pentathlon", pentathlon, ["-o", out + ".csv"], 0),
        ("big-races", series, [], 0),
    ]
    for competition, picked, args, times in cases:
        dump = out + "-dump"
        proc = run(cli, competition, picked, "--races", "3", "--dump", dump, *args)
        what = f"{competition} {' '.join(args)}"
        check(proc.returncode == 0, f"site warning {what}: exit {proc.returncode} {proc.stderr!r}")
        lines = proc.stderr.decode("utf-8").split("\n")
        check(lines.count(warning) == times and proc.stderr.decode("utf-8").count(warning) == times,
              f"site warning {what}: stderr {proc.stderr!r}")
        check(warning not in read(os.path.join(dump, "messages.txt")).decode("utf-8"),
              f"site warning {what}: among the dump's messages")
        if "--json" in args:
            check(warning not in json.loads(read(out + ".json").decode("utf-8"))["messages"],
                  f"site warning {what}: among the JSON messages")
        shutil.rmtree(dump)
    # A run that ended with an error writes no links and warns of none.
    proc = run(cli, "big-races", series, "--races", "six", "-o", out + "-never.xlsx", "--json", out + "-never.json")
    check(proc.returncode == 3 and warning.encode() not in proc.stderr, f"site warning, failed run: {proc.stderr!r}")


def standings_json(cli, data, tmp):
    """--json holds the results grid, the author table and the messages the
    dump holds, as JSON that parses: a nick with quotes, a backslash and
    control characters, and a message naming a file whose name is not UTF-8
    (its byte becomes U+FFFD)."""
    ext = b"h\xfft"
    series = os.path.join(os.fsencode(tmp), b"json-series")
    os.makedirs(series)
    for n in (1, 2, 3):
        page = read(os.path.join(data, "pentathlon", f"{n}.html"))
        if n == 1:
            page = page.replace(">Zebra_Ветер<".encode(), '>m"a\\x\x01\x7f<'.encode(), 1)
        if n == 2:
            page = page.decode("utf-8").encode("cp1251", "replace")
        with open(os.path.join(series, b"%d." % n + ext), "wb") as f:
            f.write(page)
    dump = os.path.join(tmp, "json-dump")
    standings = os.path.join(tmp, "standings-ok.json")
    proc = subprocess.run([cli, "run", "pentathlon", os.path.join(series, b"1." + ext), "--races", "3",
                           "--dump", dump, "--json", standings], capture_output=True)
    check(proc.returncode == 0, f"json run: exit {proc.returncode} {proc.stderr!r}")
    check(proc.stdout == b"", f"json run: stdout {proc.stdout!r}")
    try:
        doc = json.loads(read(standings).decode("utf-8"))
    except ValueError as e:
        check(False, f"json run: not JSON in UTF-8: {e}")
        return
    check(sorted(doc) == ["authors", "competition", "headers", "messages", "rows"], f"json keys {sorted(doc)}")
    check(doc["competition"] == "pentathlon", f"json competition {doc['competition']!r}")
    grid = dump_rows(os.path.join(dump, "grid1.tsv"))
    check([doc["headers"]] + doc["rows"] == grid, "json: headers and rows differ from the dump's grid1")
    check(any('m"a\\x\x01\x7f' in row for row in doc["rows"]), "json: the nick with quotes and controls")
    authors = [{"author": a, "title": t} for a, t in dump_rows(os.path.join(dump, "authors.tsv"))]
    check(doc["authors"] == authors and len(authors) > 0, f"json authors {doc['authors']!r}")
    check(doc["messages"] == ["Страницы не в кодировке UTF-8 прочитаны пустыми: 2.h\ufffdt."],
          f"json messages {doc['messages']!r}")

    # A run without rows: empty arrays, still JSON; both readings say that
    # the file is missing.
    empty = os.path.join(tmp, "json-empty")
    os.makedirs(empty)
    standings = os.path.join(tmp, "standings-empty.json")
    proc = run(cli, "formula2", os.path.join(empty, "1.html"), "--normal", "1", "--no-error", "0", "--json", standings)
    check(proc.returncode == 0, f"json empty run: exit {proc.returncode} {proc.stderr!r}")
    missing = ["Выбрано 1 заездов, но файлов только 0! Расчеты будут неверны!", "Не найден файл заезда: 1.html."]
    try:
        doc = json.loads(read(standings).decode("utf-8"))
        check(doc["rows"] == [] and doc["authors"] == [] and doc["messages"] == missing * 2, f"json empty run {doc!r}")
    except (ValueError, KeyError, FileNotFoundError) as e:
        check(False, f"json empty run: {e!r}")


def progress(cli, data, tmp):
    """On a terminal, stderr shows the races read on one line redrawn and
    blanked at the end; a message starts on a clean line. Through a pipe,
    or with --quiet, stderr holds the messages alone."""
    examples = os.path.join(data, "..", "..", "..", "examples")
    dumps = {}
    for where in ("pipe", "terminal"):
        dump = os.path.join(tmp, "progress-" + where)
        args = ["pentathlon", os.path.join(examples, "pentathlon", "1.html"), "--races", "6", "--dump", dump]
        if where == "pipe":
            proc = run(cli, *args)
            status, out, err = proc.returncode, proc.stdout, proc.stderr
            check(err == b"", f"progress through a pipe: stderr {err!r}")
        else:
            status, out, err = run_on_terminal(cli, *args)
            check(progress_frames(err, "Прочитано заездов: ") == [(n, 6) for n in range(1, 7)],
                  f"progress on a terminal: frames {err!r}")
            check(all(line == "" for line in screen(err)), f"progress on a terminal: left on screen {screen(err)!r}")
        check(status == 0 and out == b"", f"progress {where}: exit {status}, stdout {out!r}")
        dumps[where] = {name: read(os.path.join(dump, name)) for name in os.listdir(dump)}
    check(dumps["pipe"] == dumps["terminal"], "progress: the dump differs on a terminal")

    missing = "Выбрано 4 заездов, но файлов только 3!\nНе найден файл заезда: 4.html."
    picked = os.path.join(data, "pentathlon", "1.html")
    status, out, err = run_on_terminal(cli, "pentathlon", picked, "--races", "4")
    check(status == 0 and (1, 4) in progress_frames(err, "Прочитано заездов: "), f"progress, missing file: {err!r}")
    check(screen(err) == missing.split("\n") + [""], f"progress, missing file: the screen {screen(err)!r}")
    status, out, err = run_on_terminal(cli, "pentathlon", picked, "--races", "4", "--quiet")
    check(err == (missing + "\n").encode(), f"--quiet on a terminal: {err!r}")
    proc = run(cli, "pentathlon", picked, "--races", "4")
    check(proc.stderr == (missing + "\n").encode(), f"missing file through a pipe: {proc.stderr!r}")


def serve_profiles(folder):
    """A race website on loopback that answers the profile popups from the
    sample pages; an ID without a page gets 404."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            page = os.path.join(folder, query.get("gametype", [""])[0], query.get("user_id", [""])[0] + ".html")
            if url.path != "/ajax/profile-popup/" or not os.path.isfile(page):
                self.send_error(404)
                return
            body = read(page)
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


def survival_over_http(cli, data, tmp):
    samples = os.path.join(data, "..", "samples")
    profiles = os.path.join(samples, "profiles", "big-races")
    truth = json.load(open(os.path.join(profiles, "truth.json"), encoding="utf-8"))["pages"]
    server = serve_profiles(profiles)
    try:
        site = f"http://127.0.0.1:{server.server_address[1]}"
        dump = os.path.join(tmp, "survival")
        proc = run(cli, "survival", os.path.join(samples, "series", "big-races", "1.html"), "--races", "6",
                   "--site", site, "--dump", dump)
        on_terminal = run_on_terminal(cli, "survival", os.path.join(samples, "series", "big-races", "1.html"),
                                      "--races", "6", "--site", site, "--dump", os.path.join(tmp, "survival-tty"))
    finally:
        server.shutdown()
    check(proc.returncode == 0, f"survival run: exit {proc.returncode} {proc.stderr!r}")
    grid = [line.split("\t") for line in read(os.path.join(dump, "grid1.tsv")).decode("utf-8").split("\n")[:-1]]
    header = grid[0]
    check(header[-1] == "зачетная ск", "survival: last header")
    nick_col, id_col, credited_col = header.index("Ник"), header.index("ID"), len(header) - 1
    log = read(os.path.join(dump, "log.txt")).decode("utf-8").split("\n")
    removed = read(os.path.join(dump, "removed.txt")).decode("utf-8")
    requests = len(grid) - 1 + removed.count("\n")
    # Removed players all had a best speed, so every failed request is a
    # player who stayed.
    failed = sum(1 for r in grid[1:] if truth.get(r[id_col]) is None)
    for r in grid[1:]:
        page = truth.get(r[id_col])
        best = page["noerror"]["best_speed"] if page else ""
        if best:
            want = f"{int(best) / 100 * 70:.15g}".replace(".", ",")
            check(r[credited_col] == want, f"survival: {r[nick_col]} credited {r[credited_col]!r} != {want!r}")
        else:
            check(r[credited_col] == " ", f"survival: {r[nick_col]} credited {r[credited_col]!r} should be blank")
            check("Нет данных профиля: " + r[nick_col] in log, f"survival: no log line for {r[nick_col]}")
        if page is None:
            check(f"Профиль {r[id_col]} (noerror): сервер ответил кодом 404" in log,
                  f"survival: no reason logged for {r[id_col]}")
    check(sum(1 for line in log if line.startswith("Профиль ")) == failed,
          f"survival: {failed} failed requests, reason lines {[l for l in log if l.startswith('Профиль ')]!r}")
    zero = [p for p in truth.values() if p and p["noerror"]["best_speed"] == "0"]
    check(len(zero) == 0 or " нет пробега " in removed, "survival: no removal for a best speed of 0")
    messages = read(os.path.join(dump, "messages.txt")).decode("utf-8")
    check(messages == f"Не удалось загрузить данные профиля: {failed} из {requests} запросов.\n",
          f"survival: messages {messages!r} (failed {failed} of {requests})")
    check(proc.stderr == messages.encode(), f"survival through a pipe: stderr {proc.stderr!r}")

    # On a terminal the fetches count up to every request, then the message
    # stands alone.
    status, _, err = on_terminal
    check(status == 0, f"survival on a terminal: exit {status}")
    check(progress_frames(err, "Загружено профилей: ") == [(n, requests) for n in range(requests + 1)],
          f"survival on a terminal: profile frames {progress_frames(err, 'Загружено профилей: ')!r}")
    check(progress_frames(err, "Прочитано заездов: ")[-1:] == [(6, 6)], f"survival on a terminal: race frames {err!r}")
    check(screen(err) == messages.split("\n"), f"survival on a terminal: the screen {screen(err)!r}")

    # Without a site address nothing is requested and the user is told once.
    dump = os.path.join(tmp, "survival-nosite")
    proc = run(cli, "survival", os.path.join(samples, "series", "big-races", "1.html"), "--races", "6",
               "--dump", dump)
    check(proc.returncode == 0, f"survival without site: exit {proc.returncode}")
    check(read(os.path.join(dump, "messages.txt")).decode("utf-8") ==
          "Адрес сайта не задан: данные профилей не загружены.\n", "survival without site: message")


def loaded_libraries(cli, *args):
    """The shared objects the dynamic loader reports loading for one command
    line (at start and later), or None where it reports nothing."""
    env = dict(os.environ, LD_DEBUG="files")
    proc = subprocess.run([cli, *args], capture_output=True, env=env)
    names = [line.split("file=", 1)[1].split()[0] for line in proc.stderr.decode("utf-8", "replace").splitlines()
             if "file=" in line]
    return names or None


def libcurl_when_needed(cli, data):
    """libcurl and all it brings along are loaded at the first profile
    request, not at start."""
    samples = os.path.join(data, "..", "samples")
    version = loaded_libraries(cli, "--version")
    if version is None:
        return  # a loader that does not say what it loads
    check(not any("libcurl" in name for name in version), "--version loads libcurl")
    series = os.path.join(samples, "series", "big-races", "1.html")
    check(not any("libcurl" in name for name in loaded_libraries(cli, "run", "big-races", series, "--races", "6")),
          "a run without profile requests loads libcurl")
    server = serve_profiles(os.path.join(samples, "profiles", "big-races"))
    try:
        site = f"http://127.0.0.1:{server.server_address[1]}"
        names = loaded_libraries(cli, "run", "survival", series, "--races", "6", "--site", site)
    finally:
        server.shutdown()
    check(any("libcurl" in name for name in names), "a run with profile requests does not load libcurl")


def main():
    cli, data = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as tmp:
        contract(cli, data, tmp)
        usage_errors(cli, data)
        count_ranges(cli, data)
        protected_files(cli, data, tmp)
        unreadable_settings(cli, data, tmp)
        non_regular_targets(cli, data, tmp)
        oversized_values(cli, data, tmp)
        pages_not_utf8(cli, data, tmp)
        run_errors(cli, data, tmp)
        empty_series(cli, tmp)
        no_races(cli, data, tmp)
        site_warning(cli, data, tmp)
        standings_json(cli, data, tmp)
        progress(cli, data, tmp)
        survival_over_http(cli, data, tmp)
        libcurl_when_needed(cli, data)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
