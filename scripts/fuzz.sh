#!/bin/sh
# Runs a fuzz target with libFuzzer for a while.
#
#   scripts/fuzz.sh TARGET [SECONDS [LIBFUZZER-OPTION...]]
#
# TARGET is one of the targets below or all (one after the other); SECONDS
# defaults to 300, and with all it is the time of each target.
#
#   fuzz_race_page     the race page reader
#   fuzz_settings      the settings file, read and written back
#   fuzz_profile_page  the figures taken from a profile popup page
#   fuzz_version_page  the update server's version page
#   fuzz_cp1251        the Windows-1251 conversions both ways
#   fuzz_convert       whole-number and decimal-comma texts
#   fuzz_bitmap        the logo's bitmap loader
#   fuzz_page_scanner  the page scanner against the patterns
#
# Further options go to libFuzzer as they are, e.g. -seed=1 to repeat a run,
# or -fork=1 -ignore_crashes=1 to carry on past a fault already known.
#
# Builds build-fuzz with clang when needed. The fuzzer works on a copy of the
# committed seeds under build-fuzz/corpus/TARGET, so the seeds stay small;
# the saved crash inputs under fuzz/regressions/ are left out, as one whose
# fault is not mended yet would stop every run at once (ctest replays them).
# Crash and hang inputs land in build-fuzz/artifacts/TARGET/. Exits non-zero
# when a target crashed, leaked, hung (10 s per input) or ran out of memory.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
JOBS=${FUZZ_BUILD_JOBS:-2}
TARGETS="fuzz_race_page fuzz_settings fuzz_profile_page fuzz_version_page fuzz_cp1251 fuzz_convert fuzz_bitmap fuzz_page_scanner"

usage() {
    echo "usage: $0 TARGET|all [SECONDS [LIBFUZZER-OPTION...]]" >&2
    echo "targets: $TARGETS" >&2
    exit 2
}

if [ $# -lt 1 ]; then
    usage
fi
TARGET=$1
SECONDS_TO_RUN=${2:-300}
shift
[ $# -ge 1 ] && shift
case $SECONDS_TO_RUN in
    '' | *[!0-9]*) usage ;;
esac

configure() {
    if [ -f "$BUILD/build.ninja" ] && grep -q '^TABULON_FUZZ:BOOL=ON$' "$BUILD/CMakeCache.txt" 2>/dev/null; then
        return
    fi
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
        -DTABULON_FUZZ=ON -DTABULON_BUILD_TESTS=OFF -DTABULON_BUILD_BENCH=OFF
}

run_one() {
    target=$1
    shift
    case $target in
        fuzz_race_page | fuzz_page_scanner)
            max_len=200000
            dict="$ROOT/fuzz/race_page.dict"
            ;;
        fuzz_settings)
            max_len=4096
            dict="$ROOT/fuzz/settings.dict"
            ;;
        fuzz_profile_page)
            max_len=16384
            dict="$ROOT/fuzz/profile_page.dict"
            ;;
        fuzz_version_page)
            max_len=4096
            dict="$ROOT/fuzz/version_page.dict"
            ;;
        fuzz_cp1251)
            max_len=4096
            dict="$ROOT/fuzz/cp1251.dict"
            ;;
        fuzz_convert)
            max_len=256
            dict="$ROOT/fuzz/convert.dict"
            ;;
        fuzz_bitmap)
            # Enough for a picture of a few thousand pixels; the header
            # fields are what matters.
            max_len=16384
            dict=
            ;;
        *) usage ;;
    esac

    # run_one is called from "||" in the "all" case, where set -e is off.
    ninja -C "$BUILD" -j"$JOBS" "$target" || return 1

    work="$BUILD/corpus/$target"
    artifacts="$BUILD/artifacts/$target"
    mkdir -p "$work" "$artifacts" "$BUILD/logs" || return 1
    cp "$ROOT/fuzz/corpus/$target"/* "$work"/ || return 1

    log="$BUILD/logs/$target.log"
    echo "== $target for $SECONDS_TO_RUN s, log in $log"
    rm -f "$log.status"
    # With -fork=1 -ignore_crashes=1 the fuzzer ends with status 0 even after
    # a crash; the inputs it saved are what tells.
    stamp="$BUILD/logs/$target.started"
    : >"$stamp"
    # The fuzzer's own exit status tells a clean run (0) from a crash, a
    # hang or running out of memory; tee must not hide it.
    { UBSAN_OPTIONS=print_stacktrace=1 \
        "$BUILD/$target" "$work" \
            -max_total_time="$SECONDS_TO_RUN" \
            -timeout=10 \
            -rss_limit_mb=2048 \
            -max_len="$max_len" \
            ${dict:+-dict="$dict"} \
            -artifact_prefix="$artifacts/" \
            -print_final_stats=1 "$@" 2>&1 || echo "exit status $?" >"$log.status"; } | tee "$log"
    found=$(find "$artifacts" -type f -newer "$stamp")
    if [ -f "$log.status" ] || [ -n "$found" ]; then
        status=$(sed 's/exit status //' "$log.status" 2>/dev/null || echo 0)
        rm -f "$log.status"
        echo "== $target FAILED (exit status $status); inputs saved:" >&2
        [ -z "$found" ] || echo "$found" >&2
        return 1
    fi
    echo "== $target: no crash, hang or leak"
}

configure
case $TARGET in
    all)
        failed=0
        for target in $TARGETS; do
            run_one "$target" "$@" || failed=1
        done
        exit $failed
        ;;
    *)
        case " $TARGETS " in
            *" $TARGET "*) run_one "$TARGET" "$@" ;;
            *) usage ;;
        esac
        ;;
esac
