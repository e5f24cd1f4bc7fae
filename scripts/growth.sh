#!/bin/sh
# How a run grows with its series: Formula-2 and Big races over generated
# series of 10, 40 and 160 races of 150 players, and of 40 races of 50, 150
# and 600 players. Each point is a whole tabulon-cli run (workbook written)
# under /usr/bin/time, REPS times (default 3); the table gives the median
# wall and CPU times, the time per page and player, and the peak memory.
#
#   scripts/growth.sh [BUILD_DIR]
#
# BUILD_DIR holds tabulon-cli and tabulon-pagegen (default build-bench, which
# scripts/bench.sh builds in Release). A Big races run reads at most 100
# races, so its longest series has 100 races.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
cli="$build/tabulon-cli"
gen="$build/tabulon-pagegen"
reps=${REPS:-3}
for tool in "$cli" "$gen" /usr/bin/time; do
    [ -x "$tool" ] || { echo "growth.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-growth.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# series COMPETITION RACES PLAYERS: writes the series once, prints its folder.
series() {
    dir="$work/$1-$2x$3"
    if [ ! -d "$dir" ]; then
        if [ "$1" = formula2 ]; then
            half=$(($2 / 2))
            "$gen" "$dir" --races "$2" --players "$3" --seed "$2$3" --regular "Формула-2" \
                --no-error "$(seq -s, $((half + 1)) "$2")" >/dev/null
        else
            "$gen" "$dir" --races "$2" --players "$3" --seed "$2$3" --text 3000,5000 --guests 0 >/dev/null
        fi
    fi
    echo "$dir"
}

# point COMPETITION RACES PLAYERS: one line of the table.
point() {
    dir=$(series "$1" "$2" "$3")
    out="$work/out.xlsx"
    if [ "$1" = formula2 ]; then
        half=$(($2 / 2))
        set -- "$1" "$2" "$3" --normal "$half" --no-error $(($2 - half))
    else
        set -- "$1" "$2" "$3" --races "$2"
    fi
    competition=$1 races=$2 players=$3
    shift 3
    : >"$work/times"
    i=0
    while [ $i -lt "$reps" ]; do
        /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$cli" run "$competition" "$dir/1.html" "$@" -o "$out" \
            >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
        cat "$work/time" >>"$work/times"
        i=$((i + 1))
    done
    median() { sort -n | sed -n "$(((reps + 1) / 2))p"; }
    wall=$(awk '{ print $1 }' "$work/times" | median)
    cpu=$(awk '{ print $2 + $3 }' "$work/times" | median)
    peak=$(awk '$4 > m { m = $4 } END { print m }' "$work/times")
    awk -v c="$competition" -v r="$races" -v p="$players" -v w="$wall" -v u="$cpu" -v k="$peak" 'BEGIN {
        printf "%-10s %5d %7d %9.3f %9.3f %12.2f %10.1f\n", c, r, p, w, u, u / (r * p) * 1e6, k / 1024 }'
}

printf "%-10s %5s %7s %9s %9s %12s %10s\n" competition races players "wall s" "cpu s" "cpu us/p*pl" "peak MB"
for competition in formula2 big-races; do
    longest=160
    [ "$competition" = big-races ] && longest=100
    for races in 10 40 $longest; do
        point "$competition" "$races" 150
    done
    for players in 50 600; do
        point "$competition" 40 "$players"
    done
done
