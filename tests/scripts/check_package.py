#!/usr/bin/env python3
"""The Debian package: cpack makes tabulon_VERSION_ARCH.deb with its fields
and files; unpacked into a throwaway root, its tabulon-cli runs example
series exactly as the build tree's does; lintian finds no error in it
(skipped, exit 77, when lintian is not installed)."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def output(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


FILES = [
    "usr/bin/tabulon",
    "usr/bin/tabulon-cli",
    "usr/share/applications/tabulon.desktop",
    "usr/share/icons/hicolor/scalable/apps/tabulon.svg",
    "usr/share/icons/hicolor/48x48/apps/tabulon.png",
    "usr/share/man/man1/tabulon.1.gz",
    "usr/share/man/man1/tabulon-cli.1.gz",
    "usr/share/bash-completion/completions/tabulon-cli",
    "usr/share/doc/tabulon/copyright",
    "usr/share/doc/tabulon/changelog.gz",
]

# Series of the examples folder and their counts; pentathlon and blitz also
# write their output files.
RUNS = [
    ("pentathlon", ["--races", "6"], "table.csv"),
    ("big-races", ["--races", "6"], None),
    ("formula2", ["--normal", "3", "--no-error", "2"], None),
    ("blitz", ["--races", "5"], "blitz.xlsx"),
]


def fields(deb):
    control = output("dpkg-deb", "--field", deb)
    got, key = {}, None
    for line in control.split("\n"):
        if line.startswith(" ") and key:
            got[key] += "\n" + line
        elif ":" in line:
            key, value = line.split(":", 1)
            got[key] = value.strip()
    return got


def same_runs(root_cli, build_cli, examples, tmp):
    for competition, counts, out in RUNS:
        results = {}
        for who, cli in (("package", root_cli), ("build", build_cli)):
            dump = os.path.join(tmp, who, competition)
            args = [cli, "run", competition, os.path.join(examples, competition, "1.html"), *counts, "--dump", dump,
                    "--json", os.path.join(tmp, who, competition + ".json")]
            if out:
                args += ["-o", os.path.join(tmp, who, out)]
            proc = subprocess.run(args, capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
            check(proc.returncode == 0, f"{who} {competition}: exit {proc.returncode} {proc.stderr!r}")
            results[who] = (proc.stderr, proc.stdout.replace(os.path.join(tmp, who).encode(), b"OUT"))
        check(results["package"] == results["build"], f"{competition}: stderr or stdout differ {results!r}")
        names = sorted(os.listdir(os.path.join(tmp, "build", competition)))
        match, mismatch, errors = filecmp.cmpfiles(os.path.join(tmp, "package", competition),
                                                   os.path.join(tmp, "build", competition), names, shallow=False)
        check(len(names) == 6 and not mismatch and not errors, f"{competition}: dump differs in {mismatch + errors}")
        check(filecmp.cmp(os.path.join(tmp, "package", competition + ".json"),
                          os.path.join(tmp, "build", competition + ".json"), shallow=False),
              f"{competition}: JSON standings differ")
        if out and out.endswith(".csv"):
            check(filecmp.cmp(os.path.join(tmp, "package", out), os.path.join(tmp, "build", out), shallow=False),
                  f"{competition}: {out} differs")
        elif out:
            check(os.path.getsize(os.path.join(tmp, "package", out)) > 0, f"{competition}: no {out} from the package")


def main():
    cpack, config, version, build_cli, examples = sys.argv[1:6]
    arch = output("dpkg", "--print-architecture").strip()
    with tempfile.TemporaryDirectory() as tmp:
        proc = subprocess.run([cpack, "-G", "DEB", "--config", config, "-B", tmp], capture_output=True, text=True)
        deb = os.path.join(tmp, f"tabulon_{version}_{arch}.deb")
        if proc.returncode != 0 or not os.path.isfile(deb):
            print(proc.stdout, proc.stderr)
            print(f"FAIL: cpack made no {os.path.basename(deb)}: {os.listdir(tmp)}")
            return 1

        got = fields(deb)
        for key, want in (("Package", "tabulon"), ("Version", version), ("Architecture", arch)):
            check(got.get(key) == want, f"{key}: {got.get(key)!r}")
        for key in ("Section", "Priority", "Maintainer", "Homepage", "Installed-Size"):
            check(got.get(key), f"no {key}")
        depends = got.get("Depends", "")
        for library in ("libc6", "libqt6widgets6", "libcurl4", "libxlsxwriter", "libre2"):
            check(library in depends, f"Depends lacks {library}: {depends!r}")
        check(len(got.get("Description", "").split("\n")) > 2, f"Description: {got.get('Description')!r}")

        listed = {line.split()[-1].lstrip(".").lstrip("/")
                  for line in output("dpkg-deb", "--contents", deb).split("\n") if line}
        for name in FILES:
            check(name in listed, f"{name} is not in the package")
        check(not [n for n in listed if n.startswith("usr/local") or "Tabulon" in n],
              f"stray paths {sorted(n for n in listed if n.startswith('usr/local') or 'Tabulon' in n)}")

        root = os.path.join(tmp, "root")
        subprocess.run(["dpkg", "-x", deb, root], check=True)
        root_cli = os.path.join(root, "usr", "bin", "tabulon-cli")
        check(output(root_cli, "--version") == f"tabulon-cli {version}\n", "the package's --version")
        same_runs(root_cli, build_cli, examples, tmp)
        with open(os.path.join(root, "usr", "share", "doc", "tabulon", "copyright"), encoding="utf-8") as f:
            copyright_text = f.read()
        check("License: Expat" in copyright_text and "Permission is hereby granted" in copyright_text,
              "the copyright file does not give the MIT licence")

        skipped = False
        if shutil.which("lintian"):
            proc = subprocess.run(["lintian", "--display-info", "--tag-display-limit", "0", deb], capture_output=True,
                                  text=True)
            print(proc.stdout + proc.stderr, end="")
            errors = [line for line in proc.stdout.split("\n") if line.startswith("E: ")]
            check(not errors, f"lintian errors: {errors}")
            # Built with the hardening flags: bind-now, fortified functions, PIE, RELRO.
            unhardened = [line for line in proc.stdout.split("\n") if " hardening-no-" in line]
            check(not unhardened, f"lintian finds binaries without hardening: {unhardened}")
        else:
            skipped = True
            print("lintian is not installed: the package was not checked with it")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    if failures:
        return 1
    return 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
