#!/usr/bin/env python3
"""tabulon-cli's manual page and bash completion in step with its --help:
every flag the help names is in the page and completes, and the page names
no flag the help does not; the completion offers what each word takes; both
manual pages format without warnings."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


FLAG = re.compile(r"(?<![\w-])--?[a-z][a-z0-9-]*")


def help_flags(cli):
    text = ""
    for args in (["--help"], ["run", "--help"]):
        proc = subprocess.run([cli, *args], capture_output=True, text=True)
        check(proc.returncode == 0 and proc.stdout, f"{args}: exit {proc.returncode}")
        text += proc.stdout
    return set(FLAG.findall(text))


def page_text(path):
    """The page's words: font changes and roff escapes taken out."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
    # Requests (.TP, .BI, …) are no flags; their arguments are text.
    return "\n".join(re.sub(r"^\.[A-Za-z]+\s?", "", line) for line in text.split("\n"))


def complete(script, words, cwd):
    """COMPREPLY for the last of `words` as the function fills it."""
    program = ('source "$1" || exit 1; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); '
               '_tabulon_cli; printf "%s\\n" "${COMPREPLY[@]}"')
    proc = subprocess.run(["bash", "-c", program, "bash", os.path.abspath(script), *words], capture_output=True,
                          text=True, cwd=cwd)
    check(proc.returncode == 0, f"completion {words}: exit {proc.returncode} {proc.stderr!r}")
    return sorted(line for line in proc.stdout.split("\n") if line)


def completion(script, flags):
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "series"))
        os.makedirs(os.path.join(tmp, "out dir"))
        for name in ("settings.ini", "1.html", "standings.json"):
            open(os.path.join(tmp, name), "w").close()
        competitions = ["big-races", "blitz", "english", "formula2", "league", "pentathlon", "survival"]
        common = ["--dump", "--exclude", "--forum-link", "--help", "--include", "--json", "--option", "--output",
                  "--quiet", "--settings", "--site", "--speed-limit", "--stats-site", "-o"]
        cases = [
            (["tabulon-cli", ""], ["--help", "--version", "run"]),
            (["tabulon-cli", "run", ""], competitions),
            (["tabulon-cli", "run", "f"], ["formula2"]),
            (["tabulon-cli", "run", "--quiet", "pen"], ["pentathlon"]),
            (["tabulon-cli", "run", "--settings", "settings.ini", "l"], ["league"]),
            (["tabulon-cli", "run", "blitz", "s"], ["series", "settings.ini", "standings.json"]),
            (["tabulon-cli", "run", "blitz", "1.html", "--settings", "se"], ["series", "settings.ini"]),
            (["tabulon-cli", "run", "blitz", "1.html", "-o", "st"], ["standings.json"]),
            (["tabulon-cli", "run", "blitz", "1.html", "--json", "st"], ["standings.json"]),
            (["tabulon-cli", "run", "blitz", "1.html", "--dump", ""], ["out dir", "series"]),
            (["tabulon-cli", "run", "blitz", "1.html", "--races", ""], []),
            (["tabulon-cli", "run", "blitz", "1.html", ""], []),
            (["tabulon-cli", "run", "blitz", "1.html", "--option", "del"], ["delete=0", "delete=1"]),
            (["tabulon-cli", "run", "blitz", "1.html", "--race"], ["--race-number", "--races"]),
            (["tabulon-cli", "run", "formula2", "1.html", "--n"], ["--no-error", "--normal"]),
            (["tabulon-cli", "run", "english", "1.html", "-"], sorted(["--short", "--normal", "--mini"] + common)),
            (["tabulon-cli", "run", "survival", "1.html", "--site", "x", "--s"],
             ["--settings", "--site", "--speed-limit", "--stats-site"]),
            (["tabulon-cli", "version", ""], []),
        ]
        for words, want in cases:
            got = complete(script, words, tmp)
            check(got == want, f"completion {words}: {got} != {want}")

        # Every flag the help names completes somewhere (-h is --help's short
        # form and left out of the offers).
        offered = set(complete(script, ["tabulon-cli", "-"], tmp))
        for competition in competitions:
            offered |= set(complete(script, ["tabulon-cli", "run", competition, "1.html", "-"], tmp))
        check(offered | {"-h"} == flags, f"completion flags: missing {sorted(flags - offered - {'-h'})}, "
                                         f"not in the help {sorted(offered - flags)}")


def formats_cleanly(page):
    if not shutil.which("groff"):
        return
    proc = subprocess.run(["groff", "-man", "-ww", "-z", "-K", "utf8", "-T", "utf8", page], capture_output=True, text=True)
    check(proc.returncode == 0 and proc.stderr == "", f"{page}: groff says {proc.stderr!r}")


def main():
    cli, cli_page, window_page, script = sys.argv[1:5]
    flags = help_flags(cli)
    check({"--races", "--json", "--quiet", "-o", "--version"} <= flags, f"help flags {sorted(flags)}")
    in_page = set(FLAG.findall(page_text(cli_page)))
    check(in_page == flags, f"tabulon-cli(1): missing {sorted(flags - in_page)}, not in the help {sorted(in_page - flags)}")
    completion(script, flags)
    for page in (cli_page, window_page):
        formats_cleanly(page)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
