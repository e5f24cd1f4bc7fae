#!/bin/sh
# The three runs against their read floors in instructions, which a busy
# machine does not blur as it does times: each benchmark once under
# callgrind, its instructions per iteration (the benchmark function's
# inclusive count over the calls it made of the run or the floor).
#
#   scripts/callgrind-ratios.sh [BUILD_DIR]
#
# BUILD_DIR holds tabulon-bench (default build-bench, see scripts/bench.sh).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-"$root/build-bench"}/tabulon-bench
[ -x "$bench" ] || { echo "callgrind-ratios.sh: $bench is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-callgrind.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# per_iteration BENCHMARK COUNTED [ALSO]: instructions of one iteration, the
# inclusive counts of the benchmark function's calls of COUNTED (and ALSO)
# over the number of COUNTED calls; the series set up once is left out.
per_iteration() {
    out="$work/$1.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --benchmark_filter="^$1/" \
        --benchmark_repetitions=1 >/dev/null 2>&1
    callgrind_annotate --inclusive=yes --tree=calling "$out" 2>/dev/null |
        awk -v bm="$1" -v counted="$2" -v also="${3:-^$}" '
        function num(s) { gsub(/,/, "", s); return s + 0 }
        $0 ~ "\\* .*bench::.*" bm "\\(benchmark::State" { inside = 1; next }
        inside && !/>/ { inside = 0 }
        inside && ($0 ~ "::" counted "\\(" || $0 ~ "::" also "\\(") {
            cost += num($1)
            if ($0 ~ "::" counted "\\(" && match($0, /\([0-9,]+x\)/))
                calls += num(substr($0, RSTART + 1, RLENGTH - 3))
        }
        END { if (calls > 0) printf "%.0f\n", cost / calls; else print 0 }'
}

ratio() {
    run=$(per_iteration "$2" "$3" "${5:-}")
    floor=$(per_iteration "$4" "readAndValidate")
    awk -v w="$1" -v r="$run" -v f="$floor" 'BEGIN {
        if (f > 0) printf "%-12s run %12.0f  floor %12.0f  instructions  = %.2fx\n", w, r, f, r / f
        else printf "%-12s not measured\n", w }'
}

ratio Pentathlon BM_PentathlonRun runPentathlon BM_ReadFloor savePentathlonTable
ratio "Formula-2" BM_Formula2Run runFormula2 BM_SeasonReadFloor
ratio "Big races" BM_BigRacesRun runBigRaces BM_MarathonReadFloor
