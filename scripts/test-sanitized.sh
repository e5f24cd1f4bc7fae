#!/bin/sh
# The whole test suite under AddressSanitizer (with its leak check) and
# UBSan: the core, tabulon-cli, the window program and every test built with
# clang in build-asan/, then every ctest test run there, the Python checks
# included (they run the sanitized tabulon-cli and tools).
#
#   scripts/test-sanitized.sh      (or ./test --sanitize)
#
# The first report ends the process with status 86, which no program of ours
# uses: a test that expects a particular exit status fails as well as one
# that expects success. Leaks inside the libraries we link (Qt, fontconfig,
# Mesa, ICU, libcurl...) are suppressed by tests/sanitizers/lsan.supp, each
# entry with its reason.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-asan"
JOBS=${SANITIZE_JOBS:-$(nproc)}
SANITIZE="-fsanitize=address,undefined"

"$ROOT/scripts/install-deps.sh" --tests

cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$SANITIZE -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" \
    -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE" \
    -DTABULON_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_stack_use_after_return=1:exitcode=86"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

cd "$BUILD"
# Mesa's software renderer, which draws the logo cube under Xvfb, is unloaded
# when the window's display connection closes, before the leak check runs at
# exit; its leaks would then show no library name for the suppressions to
# match. Preloaded it stays mapped; only that test gets it.
GL_TESTS='^LogoCubeScreenshot$'
MESA_SOFTWARE=$(find /usr/lib -path '*/dri/swrast_dri.so' 2>/dev/null | head -n 1)
status=0
ctest --output-on-failure -j "$JOBS" -E "$GL_TESTS" || status=$?
LD_PRELOAD="$MESA_SOFTWARE" ctest --output-on-failure -R "$GL_TESTS" || status=$?
exit "$status"
