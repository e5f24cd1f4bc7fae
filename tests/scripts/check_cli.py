#!/usr/bin/env python3
"""The command line's run contract: dump files byte for byte, exit statuses,
the table file, and what a failed run or save leaves behind."""

import os
import stat
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(cli, *args):
    return subprocess.run([cli, "run", *args], capture_output=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def grid_is_rectangular(path):
    lines = read(path).decode("utf-8").split("\n")
    if lines[-1] != "":
        return False
    widths = {line.count("\t") for line in lines[:-1]}
    return len(widths) == 1


def contract(cli, data, tmp):
    series = os.path.join(data, "pentathlon")
    expected = os.path.join(data, "pentathlon-expected")
    picked = os.path.abspath(os.path.join(series, "2.html"))
    dump = os.path.join(tmp, "dump")
    table = os.path.join(tmp, "table.csv")
    proc = run(cli, "pentathlon", picked, "--races", "4", "--dump", dump, "-o", table)
    check(proc.returncode == 0, f"contract run: exit {proc.returncode} {proc.stderr!r}")
    for name in ("grid1.tsv", "grid2.tsv", "authors.tsv", "removed.txt", "log.txt", "messages.txt"):
        want = read(os.path.join(expected, name)).replace(b"@PICKED@", picked.encode("utf-8"))
        got = read(os.path.join(dump, name)) if os.path.exists(os.path.join(dump, name)) else None
        check(got == want, f"contract run: {name} differs")
    check(grid_is_rectangular(os.path.join(dump, "grid1.tsv")), "grid1.tsv is not rectangular")
    check(read(table) == read(os.path.join(expected, "table.csv")), "contract run: table file differs")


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


def run_errors(cli, data, tmp):
    picked = os.path.join(data, "pentathlon", "1.html")
    dump = os.path.join(tmp, "err")
    proc = run(cli, "pentathlon", picked, "--races", "six", "--dump", dump, "-o", os.path.join(tmp, "never.csv"))
    check(proc.returncode == 3, f"count that is no number: exit {proc.returncode}")
    check(b"six" in proc.stderr, "count that is no number: stderr does not name the text")
    messages = read(os.path.join(dump, "messages.txt")).decode("utf-8").split("\n")
    check(len(messages) == 2 and messages[0].startswith("ERROR: ") and "six" in messages[0],
          f"count that is no number: messages {messages!r}")
    check(os.path.exists(os.path.join(dump, "grid1.tsv")), "failed run: no dump")
    check(not os.path.exists(os.path.join(tmp, "never.csv")), "failed run: table written")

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
    proc = run(cli, "pentathlon", os.path.join(folder, "1.html"), "--races", "0", "--dump", dump)
    check(proc.returncode == 0, f"no races: exit {proc.returncode}")
    check(read(os.path.join(dump, "grid1.tsv")) == b"\t" * 9 + b"\n", "no races: grid1 is not one empty row of ten")
    check(read(os.path.join(dump, "messages.txt")) == b"", "no races: messages")

    proc = run(cli, "pentathlon", os.path.join(folder, "1.html"), "--dump", dump)
    check(proc.returncode == 0, f"missing first file: exit {proc.returncode}")
    check(read(os.path.join(dump, "messages.txt")).decode("utf-8") == "Выбрано 6 заездов, но файлов только 0!\n",
          "missing first file: message (default count 6)")


def main():
    cli, data = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as tmp:
        contract(cli, data, tmp)
        usage_errors(cli, data)
        run_errors(cli, data, tmp)
        empty_series(cli, tmp)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
