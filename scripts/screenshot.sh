#!/usr/bin/env bash
# Takes the README's picture of the updater's window: the shipped i686 updater
# (the x86_64 build where this machine cannot execute 32-bit code) on a private
# Xvfb, with the game's folder in the registry so that the window stays up.
#   screenshot.sh [OUT.png]   (default docs/updater-window.png)
set -Eeuo pipefail
trap 'echo "screenshot: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-docs/updater-window.png}

unset DISPLAY
source scripts/display.sh
if bash scripts/runs-32bit-code; then preset=windows; else preset="windows-x64"; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target updater >/dev/null
updater=build/$preset/app/updater.exe

wine_run() { scripts/wine-run --prefix build/wineprefix "$@"; }
game=build/wineprefix/drive_c/Games/screenshot
mkdir -p "$game"
# (The final backslash is the folder's, not an escape: shellcheck's SC1003 does not apply.)
# shellcheck disable=SC1003
wine_run reg add 'HKCU\Software\KESTRAVO\ミルカナード' /v GameDir /t REG_SZ /d 'C:\Games\screenshot\' /f >/dev/null 2>&1

wine_run "$updater" &
pid=$!
window=$(rqx_wait_for_window アップデーター) || { echo "screenshot: the updater's window did not appear" >&2; exit 1; }
sleep 1.5  # the banner and the frame are drawn
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
xdotool key --window "$window" --clearmodifiers alt+F4 2>/dev/null || true
wait "$pid" || true
wine_run reg delete 'HKCU\Software\KESTRAVO\ミルカナード' /f >/dev/null 2>&1 || true
echo "screenshot: $out from $updater (${WIDTH}x${HEIGHT})"
