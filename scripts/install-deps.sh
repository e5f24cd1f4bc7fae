#!/bin/sh
# Installs the Debian packages the project builds, tests and runs with.
# A fixed list from Debian's archive; nothing is fetched from anywhere else.
#   --tests   also what only the tests use (a spreadsheet program that must
#             open the written workbooks, a window manager for the
#             screenshots and a way to use the window from a script, a
#             tracer for the order of a save's writes, the Debian package
#             checker)
# xdg-utils is the window's way to the desktop's program for a workbook.
set -eu

PACKAGES="
cmake
ninja-build
g++
pkg-config
python3
libicu-dev
libre2-dev
libcurl4-openssl-dev
libcpp-httplib-dev
libgtest-dev
libbenchmark-dev
clang
libclang-rt-14-dev
libxlsxwriter-dev
zlib1g-dev
python3-openpyxl
qt6-base-dev
qt6-translations-l10n
libqt6opengl6-dev
qt6-charts-dev
libgl-dev
dpkg-dev
file
xdg-utils
"
TEST_PACKAGES="
libreoffice-calc-nogui
xvfb
xauth
libgl1-mesa-dri
openbox
strace
lintian
clang-format
xdotool
"
if [ "${1:-}" = "--tests" ]; then
    PACKAGES="$PACKAGES $TEST_PACKAGES"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
