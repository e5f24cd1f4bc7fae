#!/usr/bin/env python3
"""Reads the sample series with the parser and the Pentathlon run and checks
the results against each series' truth.json."""

import json
import os
import subprocess
import sys
import tempfile

FIELDS = ["record", "position", "time", "speed", "errors", "error_pct", "rank", "id", "nick"]


def parse_pages(tool, variant, pages):
    out = subprocess.run([tool, variant] + pages, check=True, capture_output=True).stdout.decode("utf-8")
    result, current = {}, None
    for line in out.split("\n"):
        if not line:
            continue
        cells = line.split("\t")
        if cells[0] == "PAGE":
            current = {"author": None, "records": []}
            result[cells[1]] = current
        elif cells[0] == "AUTHOR":
            current["author"] = [cells[1], cells[2]]
        else:
            current["records"].append(dict(zip(FIELDS, cells)))
    return result


def check_series(tool, cli, folder, failures):
    truth = json.load(open(os.path.join(folder, "truth.json"), encoding="utf-8"))
    races = truth["races"]
    pages = [os.path.join(folder, r["file"]) for r in races]
    for variant, key in (("full", "full"), ("lower", "lower")):
        got = parse_pages(tool, variant, pages)
        for race, page in zip(races, pages):
            if got[page]["records"] != race[key]:
                failures.append(f"{page} ({variant}): records differ")
            if got[page]["author"] != race["author"]:
                failures.append(f"{page}: author {got[page]['author']} != {race['author']}")

    # The Pentathlon run over the whole series, asking for one race more
    # than there are files.
    with tempfile.TemporaryDirectory() as dump:
        count = len(races) + 1
        proc = subprocess.run([cli, "run", "pentathlon", os.path.join(folder, "1.html"), "--races", str(count),
                               "--dump", dump], capture_output=True)
        if proc.returncode != 0:
            failures.append(f"{folder}: pentathlon run exit {proc.returncode}")
            return
        grid = open(os.path.join(dump, "grid1.tsv"), encoding="utf-8").read().split("\n")[:-1]
        expected = []
        for n, race in enumerate(races, start=1):
            for r in race["full"]:
                if r["nick"]:
                    expected.append("\t".join([str(n), r["id"], r["nick"], r["position"],
                                               "Рекорд!" if r["record"] == "ДА" else "", r["time"], r["speed"],
                                               r["errors"], r["error_pct"], r["rank"]]))
        if grid[1:] != expected:
            failures.append(f"{folder}: pentathlon grid differs")
        authors = open(os.path.join(dump, "authors.tsv"), encoding="utf-8").read().split("\n")[:-1]
        if authors != ["\t".join(a) for a in truth["authors"]]:
            failures.append(f"{folder}: authors differ")
        messages = open(os.path.join(dump, "messages.txt"), encoding="utf-8").read()
        want = (f"Выбрано {count} заездов, но файлов только {truth['races_read']}!\n"
                f"Не найден файл заезда: {truth['races_read'] + 1}.html.\n")
        if messages != want:
            failures.append(f"{folder}: messages {messages!r} != {want!r}")


def main():
    tool, cli, samples = sys.argv[1:4]
    series_root = os.path.join(samples, "series")
    failures = []
    for name in sorted(os.listdir(series_root)):
        check_series(tool, cli, os.path.join(series_root, name), failures)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(os.listdir(series_root))} series checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
