#!/bin/sh
# Uses the window as an organiser would, from outside (xdotool) under Xvfb
# with openbox: a Big races run on the example series, "Открыть" with no
# program registered for workbooks (the message, the results kept), then a
# fresh program with one registered (a stand-in that notes the file it was
# given): a run, "Открыть", the restart, a second run, its chart and the
# chart saved as PNG (OUTPUT_DIR/chart.png). Screenshots of
# each step go to OUTPUT_DIR (default screenshots/session/); the stand-in's
# note to OUTPUT_DIR/opened.log.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$root/screenshots/session}"
for tool in openbox xdotool xdg-open; do
    command -v $tool >/dev/null || { echo "$tool is missing: scripts/install-deps.sh --tests" >&2; exit 1; }
done
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
ninja -C "$root/build" tabulon gui-screenshots
mkdir -p "$out"
rm -f "$out"/*.png "$out/opened.log"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program, its settings file beside it, in a folder of its own.
cp "$root/build/tabulon" "$work/tabulon"
printf '[BG]\r\nzaezdov=6\r\n' > "$work/Settings.ini"
mkdir -p "$work/none" "$work/calc/applications"
cat > "$work/calc/applications/stand-in.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Stand-in spreadsheet
Exec=$work/stand-in %f
MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;
DESKTOP
printf '[Default Applications]\napplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet=stand-in.desktop\n' \
    > "$work/calc/applications/mimeapps.list"
printf '#!/bin/sh\necho "opened $1" >> "%s/opened.log"\n' "$out" > "$work/stand-in"
chmod +x "$work/stand-in"
cat > "$work/session.sh" <<'SESSION'
work=$1 out=$2 examples=$3 grab=$4
openbox >/dev/null 2>&1 &
sleep 1
shot() { "$grab" --grab "$out/$1.png"; }
session() {
    ( cd "$work" && exec ./tabulon ) &
    sleep 3
    xdotool key Return            # "Выбрать первый заезд": the site is asked for first
    sleep 1.5; shot "$1-a-question"
    xdotool key Escape            # "Продолжить без адреса"
    sleep 1.5; shot "$1-b-file-dialog"
    xdotool type --delay 10 "$examples/big-races/1.html"
    xdotool key Return
    sleep 4; shot "$1-c-results"
    win=$(xdotool search --onlyvisible --name 'Tabulon \[' | head -1)
    xdotool mousemove --window "$win" 105 14 click 1   # "Открыть"
    sleep 1.5; shot "$1-d-export-question"
    xdotool key Escape
    sleep 6; shot "$1-e-after-open"
}
export XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$work/none" BROWSER=false
session 1
xdotool key Escape; sleep 1; shot 1-f-results-kept
xdotool key alt+F4; sleep 2
export XDG_DATA_HOME="$work/calc" XDG_DATA_DIRS="$work/calc"
session 2
sleep 3; shot 2-f-restarted
xdotool key Return; sleep 1.5; xdotool key Escape; sleep 1.5
xdotool type --delay 10 "$examples/big-races/1.html"; xdotool key Return
sleep 4; shot 3-second-run
win=$(xdotool search --onlyvisible --name 'Tabulon \[' | head -1)
xdotool mousemove --window "$win" 176 78 click 1   # the "График" tab
sleep 1.5; shot 4-a-chart
xdotool mousemove --window "$win" 715 361 click 1  # "Сохранить как PNG"
sleep 1.5; shot 4-b-save-dialog
xdotool key ctrl+a; xdotool type --delay 10 "$2/chart.png"; xdotool key Return
sleep 1.5; shot 4-c-saved
xdotool key alt+F4; sleep 1
SESSION
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/session.sh" "$work" "$out" "$root/examples" \
    "$root/build/gui-screenshots" >/dev/null 2>&1
ls "$out"
cat "$out/opened.log"
