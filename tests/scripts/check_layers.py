#!/usr/bin/env python3
"""Each core layer sees only the layers below it.

Compiles one-line files with the include paths a layer's own sources get:
an include against the arrows must fail for want of the header, an include
along them must compile.

    check_layers.py CXX INCLUDES_FILE
INCLUDES_FILE: one "target=dir|dir|..." line per layer, written by the build.
"""
import os
import subprocess
import sys
import tempfile

# (layer, header, whether the layer may include it)
CASES = [
    ("tabulon_grid", "grid/GridOps.h", True),
    ("tabulon_grid", "export/Workbook.h", False),
    ("tabulon_grid", "settings/Settings.h", False),
    ("tabulon_reading", "reading/RaceParser.h", True),
    ("tabulon_reading", "run/RunHost.h", False),
    ("tabulon_net", "net/Curl.h", True),
    ("tabulon_net", "webstats/ProfileSource.h", False),
    ("tabulon_webstats", "run/ProfileLookups.h", False),
    ("tabulon_run", "run/RaceFiles.h", True),
    ("tabulon_run", "competitions/BigRaces.h", False),
    ("tabulon_run", "export/Workbook.h", False),
    ("tabulon_competitions", "competitions/BigRaces.h", True),
    ("tabulon_competitions", "export/Exports.h", False),
    ("tabulon_competitions", "registry/Competition.h", False),
    ("tabulon_export", "export/Exports.h", True),
    ("tabulon_export", "competitions/BigRaces.h", True),
    ("tabulon_competitions", "export/Workbook.h", False),
    ("tabulon_export", "registry/Competition.h", False),
    ("tabulon_registry", "registry/Competition.h", True),
]


def main():
    cxx, includes_file = sys.argv[1], sys.argv[2]
    includes = {}
    with open(includes_file, encoding="utf-8") as f:
        for line in f:
            target, _, dirs = line.strip().partition("=")
            if target:
                includes[target] = [d for d in dirs.split("|") if d]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "probe.cpp")
        for target, header, allowed in CASES:
            with open(source, "w", encoding="utf-8") as f:
                f.write(f'#include "{header}"\n')
            command = [cxx, "-std=c++20", "-fsyntax-only"] + [f"-I{d}" for d in includes[target]] + [source]
            result = subprocess.run(command, capture_output=True, text=True)
            missing = header in result.stderr and ("No such file" in result.stderr or "not found" in result.stderr)
            if allowed and result.returncode != 0:
                print(f"FAIL {target} cannot include {header}:\n{result.stderr}")
                failures += 1
            elif not allowed and not missing:
                print(f"FAIL {target} sees {header}, which lies above it")
                failures += 1
            else:
                print(f"ok   {target} {'includes' if allowed else 'does not see'} {header}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
