#!/bin/sh
# Fails, naming the places, when a C++ source of the tree is not formatted as
# the root .clang-format says (clang-format from Debian's packages).
#
#   scripts/check-format.sh [CLANG_FORMAT]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=${1:-clang-format}
cd "$root"
places=$(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 "$format" --dry-run --Werror 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: error' | sed 's/: error.*//' || true)
[ -z "$places" ] && exit 0
echo "$places"
echo "not formatted as .clang-format says: run $format -i on the files above" >&2
exit 1
