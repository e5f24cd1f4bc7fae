#!/bin/sh
# Builds the benchmarks in Release (build-bench) and runs them, three
# repetitions each (REPS=n for another count); the closing line compares the
# best times of the Pentathlon run and the read floor. Extra arguments go to
# tabulon-bench, e.g. --benchmark_filter=Sort.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"

# The tests stay off: the benchmarks bring the page generator along.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTABULON_BUILD_TESTS=OFF -DTABULON_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j"${JOBS:-2}" tabulon-bench

"$build/tabulon-bench" --benchmark_repetitions="${REPS:-3}" "$@"
