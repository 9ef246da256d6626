#!/usr/bin/env bash
# The main job: installs what is missing, builds the updater, prepares a demo
# installation of the game in the private Wine prefix (old files, and the registry
# value pointing at them), runs the updater on it and prints what changed.
#
# With a DISPLAY the updater opens there for you to press its button. Without one
# it runs on a private Xvfb, and this script presses Enter for you: once on the
# window (focus starts on the start button), once on the completion box.
set -Eeuo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
interactive=${DISPLAY:+yes}
source scripts/display.sh

# Every step says what failed, with the end of its output, instead of stopping silently.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    echo "demo: this step failed: $*" >&2
    tail -n 30 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}
trap 'echo "demo: failed at line $LINENO: $BASH_COMMAND" >&2' ERR

echo "== building the updater"
quietly cmake --preset windows
quietly cmake --build --preset windows --target updater
echo "   shipped (i686): build/windows/app/updater.exe, $(stat -c %s build/windows/app/updater.exe) bytes"
if bash scripts/runs-32bit-code; then
  updater=build/windows/app/updater.exe
  echo "   running the shipped i686 updater, under WoW64 in a 64-bit Wine prefix"
else
  quietly cmake --preset windows-x64
  quietly cmake --build --preset windows-x64 --target updater
  updater=build/windows-x64/app/updater.exe
  echo "   this machine cannot execute 32-bit code: running the same sources built for x86_64 ($updater)"
fi
prefix=build/wineprefix
wine_run() { scripts/wine-run --prefix "$prefix" "$@"; }
echo "== a demo installation"
game="$prefix/drive_c/Games/ミルカナード"
mkdir -p "$game"
# The files the run touches, as update/update-files.txt names them (NAME RESOURCE
# FILE; "-" for a file that is only deleted): each gets old content of its own.
files=() carried=() deleted=()
while read -r _ resource name; do
  files+=("$name")
  if [[ $resource == - ]]; then deleted+=("$name"); else carried+=("$name"); fi
  printf 'old %s\r\n' "$name" >"$game/$name"
done < <(grep -v '^[[:space:]]*\(#\|$\)' update/update-files.txt)
# (The final backslash is the folder's, not an escape: shellcheck's SC1003 does not apply.)
# shellcheck disable=SC1003
quietly wine_run reg add 'HKCU\Software\KESTRAVO\ミルカナード' /v GameDir /t REG_SZ /d 'C:\Games\ミルカナード\' /f
show() { (cd "$game" && for f in "${files[@]}"; do
  if [[ -f $f ]]; then printf '   %-12s %6d bytes  %s\n' "$f" "$(stat -c %s "$f")" "$(sha256sum <"$f" | cut -c1-16)"
  else printf '   %-12s (none)\n' "$f"; fi; done); }
echo "   C:\\Games\\ミルカナード\\ (${game}) before:"
show

echo "== running the updater"
wine_run "$updater" &
pid=$!
if [[ -z $interactive ]]; then
  press_enter_on() {  # waits for a window with this title, then presses Enter on it
    local window
    window=$(rqx_wait_for_window "$1") || { echo "   no window \"$1\" appeared" >&2; return 1; }
    sleep 0.5
    xdotool windowactivate "$window" 2>/dev/null || true
    xdotool key --clearmodifiers Return
    echo "   pressed Enter on \"$1\""
  }
  press_enter_on "アップデーター"
  press_enter_on "情報"
fi
set +e
wait "$pid"
code=$?
set -e
echo "   the updater ended with exit code $code"

echo "== after:"
show
for name in "${carried[@]}"; do
  if cmp -s "resources/payload-src/$name" "$game/$name"; then
    echo "   $name equals resources/payload-src/$name, the file its payload was packed from"
  else
    echo "   $name differs from resources/payload-src/$name" >&2
    code=1
  fi
done
for name in "${deleted[@]}"; do
  if [[ -e $game/$name ]]; then
    echo "   $name is still there" >&2
    code=1
  fi
done
exit "$code"
