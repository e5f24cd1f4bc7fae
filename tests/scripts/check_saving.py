#!/usr/bin/python3
"""Saves the sample workbook where saving goes wrong and checks what the user
is told, and traces a good save to check it reaches the disk in order.

- Durable: the temporary file is flushed before it is renamed over the
  target, and the folder after (traced with strace).
- A read-only folder and a full disk (small file systems mounted in a mount
  namespace of this run's own, gone when it ends): the save fails with one
  Russian line naming the file and nothing else on stderr; an older file
  stays as it was and no temporary file is left.
- A full folder of temporary files ($TMPDIR on a full file system) does not
  touch the save: the workbook is written whole.
- A file size limit (with its signal ignored) that the packed workbook fits
  under but one of its parts does not: the save fails as on a full disk and
  the older file stays as it was.

A part the machine cannot run (no strace, no permission to trace or to
mount) is skipped; with every part skipped the check exits 77.

usage: check_saving.py WRITE_SAMPLE_WORKBOOK WORK_DIR
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import xml.dom.minidom
import zipfile

failures = []
skipped = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def durable(tool, work):
    if not shutil.which("strace"):
        skipped.append("durable save: no strace")
        return
    folder = fresh(os.path.join(work, "durable"))
    target = os.path.join(folder, "book.xlsx")
    trace = os.path.join(work, "durable.trace")
    # The leak check cannot run under a tracer (it stops the process to
    # look at its threads); the other sanitizer checks still do.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    run = subprocess.run(["strace", "-f", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                          tool, target], capture_output=True, text=True, env=env)
    if run.returncode != 0 and "strace:" in run.stderr:
        skipped.append("durable save: cannot trace here: " + run.stderr.strip().splitlines()[0])
        return
    check("durable save exit", run.returncode, 0)
    events = []
    with open(trace, encoding="utf-8", errors="replace") as f:
        for line in f:
            if m := re.search(r"\b(?:fsync|fdatasync)\(\d+<([^>]*)>\)\s*=\s*0", line):
                events.append(("flush", m.group(1)))
            elif m := re.search(r'\brename(?:at2?)?\((?:[^,]*, )?"([^"]*)", (?:[^,]*, )?"([^"]*)"', line):
                events.append(("rename", os.path.basename(m.group(1)), m.group(2)))
    temp = [e for e in events if e[0] == "rename" and e[2] == target]
    if len(temp) != 1:
        failures.append(f"durable save: one rename onto the target expected, traced {events!r}")
        return
    temp_name = temp[0][1]
    check("temporary name", bool(re.fullmatch(r"\.~book\.xlsx\.\d{1,6}\.tmp", temp_name)), True)
    check("flushed, renamed, folder flushed",
          [e for e in events if e in (("flush", os.path.join(folder, temp_name)), temp[0], ("flush", folder))],
          [("flush", os.path.join(folder, temp_name)), temp[0], ("flush", folder)])


def russian_line(what, stderr, target):
    """One line naming the target, Russian words around the paths."""
    lines = stderr.splitlines()
    check(f"{what}: stderr lines", len(lines), 1)
    if not lines:
        return
    line = lines[0]
    check(f"{what}: names the file", line.startswith(f"Не удалось сохранить файл {target}: "), True)
    words = line.replace(target, "").replace(os.path.dirname(target), "")
    check(f"{what}: Latin words in {line!r}", re.findall(r"[A-Za-z]+", words), [])


def failing_folders(tool, work):
    if not shutil.which("unshare"):
        skipped.append("read-only folder and full disk: no unshare")
        return
    base = fresh(os.path.join(work, "mounts"))
    for name in ("readonly", "full"):
        os.makedirs(os.path.join(base, name))
    # The older file takes the one page the full file system has room for.
    script = """
set -u
mount -t tmpfs -o size=8k tmpfs full || exit 77
printf old > full/book.xlsx
mount -t tmpfs -o ro tmpfs readonly || exit 77
"$0" full/book.xlsx > /dev/null 2> full.err; echo $? > full.rc
"$0" readonly/book.xlsx > /dev/null 2> readonly.err; echo $? > readonly.rc
ls -A full > full.ls
cat full/book.xlsx > full.kept
"""
    run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, tool], cwd=base,
                         capture_output=True, text=True)
    if run.returncode != 0:
        skipped.append("read-only folder and full disk: cannot mount here: " + run.stderr.strip())
        return

    def read(name):
        with open(os.path.join(base, name), encoding="utf-8") as f:
            return f.read()

    for name in ("readonly", "full"):
        check(f"{name}: exit", read(f"{name}.rc").strip(), "1")
        russian_line(name, read(f"{name}.err"), f"{name}/book.xlsx")
    check("full disk: older file kept", read("full.kept"), "old")
    check("full disk: no temporary left", read("full.ls").split(), ["book.xlsx"])


def whole_workbook(what, path):
    """Every part inflates with its checksum and every XML part parses."""
    try:
        with zipfile.ZipFile(path) as z:
            check(f"{what}: parts' checksums", z.testzip(), None)
            for name in z.namelist():
                if name.endswith((".xml", ".rels")):
                    xml.dom.minidom.parseString(z.read(name))
    except Exception as e:  # a broken zip or XML
        failures.append(f"{what}: not a whole workbook: {e}")


def full_temporary_folder(tool, work):
    if not shutil.which("unshare"):
        skipped.append("full temporary folder: no unshare")
        return
    base = fresh(os.path.join(work, "full-tmp"))
    for name in ("tmp", "out"):
        os.makedirs(os.path.join(base, name))
    with open(os.path.join(base, "out", "book.xlsx"), "w") as f:
        f.write("old")
    script = """
set -u
mount -t tmpfs -o size=8k tmpfs tmp || exit 77
dd if=/dev/zero of=tmp/fill bs=1k count=64 2> /dev/null
TMPDIR="$PWD/tmp" "$0" out/book.xlsx > /dev/null 2> out.err; echo $? > out.rc
"""
    run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, tool], cwd=base,
                         capture_output=True, text=True)
    if run.returncode != 0:
        skipped.append("full temporary folder: cannot mount here: " + run.stderr.strip())
        return
    with open(os.path.join(base, "out.rc")) as f:
        check("full temporary folder: exit", f.read().strip(), "0")
    whole_workbook("full temporary folder", os.path.join(base, "out", "book.xlsx"))
    check("full temporary folder: nothing left beside", sorted(os.listdir(os.path.join(base, "out"))), ["book.xlsx"])


def file_size_limit(tool, work):
    folder = fresh(os.path.join(work, "size-limit"))
    target = os.path.join(folder, "book.xlsx")
    good = subprocess.run([tool, target], capture_output=True)
    check("size limit: a good save first", good.returncode, 0)
    packed = os.path.getsize(target)
    with zipfile.ZipFile(target) as z:
        largest = max(i.file_size for i in z.infolist())
    # Room for the packed workbook, not for its largest part.
    limit = packed + 1024
    if limit >= largest:
        skipped.append(f"size limit: the sample's largest part ({largest}) is not larger than the package ({packed})")
        return
    with open(target, "w") as f:
        f.write("old")

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    run = subprocess.run([tool, target], capture_output=True, text=True, preexec_fn=limited)
    check("size limit: exit", run.returncode, 1)
    russian_line("size limit", run.stderr, target)
    with open(target, "rb") as f:
        kept = f.read()
    check("size limit: older file kept (its first bytes)", kept[:16], b"old")
    check("size limit: no temporary left", os.listdir(folder), ["book.xlsx"])


def main():
    tool, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    durable(tool, work)
    failing_folders(tool, work)
    full_temporary_folder(tool, work)
    file_size_limit(tool, work)
    for s in skipped:
        print("skipped:", s)
    if failures:
        print("\n".join(failures))
        return 1
    if len(skipped) == 4:
        return 77
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
