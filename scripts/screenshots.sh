#!/bin/sh
# Starts the window program's screenshot driver under Xvfb with a window
# manager (openbox): the start window and each tab, the output settings
# dialog, the about box, the player selection and the results of example
# runs (Formula-2 with its standings, Pentathlon), then the whole screen with
# the update and donation dialogs over a first start's window, as PNG files
# in OUTPUT_DIR (default screenshots/); also the addresses dialog and its
# question at a first run, the Blitz tab's forum link, the message when no
# program opens a workbook, a second run after an export, and the start
# window on a 1024 x 600 screen with 128-dpi fonts (small-screen/), and
# every competition's standings and forum pane after a run over its example
# series, also scrolled to the table's far corner, and its chart as the
# window shows it and as "Сохранить как PNG" writes it (standings/).
# QT_SCALE_FACTOR=2 in the environment
# gives the same at double scale, TABULON_FONT_POINT_SIZE=12 with a 12-pt
# default font.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$root/screenshots}"
command -v openbox >/dev/null || { echo "openbox is missing: scripts/install-deps.sh --tests" >&2; exit 1; }
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
ninja -C "$root/build" gui-screenshots
# A local update server offering a newer version, for the update dialog's
# tall state.
site=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$site"' EXIT
printf '9.9.9.9\r\nСписок изменений:\r\nНовый конкурс в списке вкладок\r\nИсправлен экспорт рекордов\r\n' |
    iconv -f UTF-8 -t CP1251 > "$site/Tabulon.htm"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
server=$!
export TABULON_SCREENSHOT_UPDATE_SERVER="http://127.0.0.1:$port"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    QT_QPA_PLATFORM=xcb "$0" "$1" "$2"
    status=$?
    kill $wm 2>/dev/null || true
    exit $status
' "$root/build/gui-screenshots" "$root/examples" "$out"
# A small screen with a large font: 1024 x 600, fonts at 128 dpi; the start
# window and the Blitz tab must lie wholly on the screen.
mkdir -p "$out/small-screen"
xvfb-run -a -s "-screen 0 1024x600x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=128 TABULON_SCREENSHOT_START_ONLY=1 "$0" "$1" "$2"
    status=$?
    kill $wm 2>/dev/null || true
    exit $status
' "$root/build/gui-screenshots" "$root/examples" "$out/small-screen"
# Every competition's standings after a run over its example series.
mkdir -p "$out/standings"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    QT_QPA_PLATFORM=xcb TABULON_SCREENSHOT_STANDINGS=1 "$0" "$1" "$2"
    status=$?
    kill $wm 2>/dev/null || true
    exit $status
' "$root/build/gui-screenshots" "$root/examples" "$out/standings"
