#!/usr/bin/env bash
# Times the update of a large game data file by the shipped updater under Wine,
# beside a durable write of the same bytes to the same disk, in one run:
#
#   bench/large-update.sh [BUILD]        BUILD defaults to build/bench
#
# 1. bench/make-large-med.py writes a 24 MiB md_scr2.med (Japanese text, binary
#    tables, zero runs; the same bytes every time).
# 2. scripts/release.sh makes an unsigned release from it and the stand-in
#    readme.txt: the shipped i686 MinSizeRel build, as a maker gets it.
# 3. The driver bench/ExtractionBench.cpp is cross-built for i686.
# 4. ROUNDS rounds (default 7), each after a `sync`:
#      dd          dd bs=1M conv=fsync of the file over an earlier copy of it in the
#                  game folder;
#      write       the same bytes written by a Windows program in the same Wine prefix
#                  over an earlier copy, in 1 MiB blocks, FlushFileBuffers, closed;
#      extraction  the updater under Wine, from md_scr2.mbl's deletion, the run's first
#                  step, to the new md_scr2.med in place of the old one (decoded into a
#                  temporary file, flushed and moved over it);
#      update      the same run from Enter on the start button to the completion box,
#                  readme.txt and the window's work included.
#    Each replaces a file at least as large as the new one, as the update does. The
#    new md_scr2.med is compared with the file it was made from every time.
# 5. Prints the medians and their ratios to dd's and to the write's as a table.
#
# Everything goes into BUILD/large-update (about 100 MiB), with a Wine prefix of
# its own. Needs a machine that executes 32-bit code (scripts/runs-32bit-code).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

build=$(realpath -m -- "${1:-build/bench}")
dir=$build/large-update
rounds=${ROUNDS:-7}
mkdir -p "$dir/game"

if ! bash scripts/runs-32bit-code; then
  echo "large-update.sh: this machine cannot execute 32-bit code; the shipped i686 updater cannot be timed here" >&2
  exit 3
fi

log=$dir/steps.log
quietly() { "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "large-update.sh: failed: $*" >&2; exit 1; }; }

quietly python3 bench/make-large-med.py "$dir/md_scr2.med"
size=$(stat -c %s "$dir/md_scr2.med")

# The release, with the bench build's payload tool when there is one.
[[ ! -x $build/tools/payload/payload ]] || export PAYLOAD=$build/tools/payload/payload
quietly env RELEASE_BUILD_DIR="$dir/release" \
  scripts/release.sh --med "$dir/md_scr2.med" --readme resources/payload-src/readme.txt --out "$dir/dist"
updater=$dir/dist/updater.exe
packed=$(stat -c %s "$updater")

quietly cmake --preset windows -S "$root" -B "$dir/driver" -DRQX_BENCH=ON -DRQX_TESTS=OFF
quietly cmake --build "$dir/driver" --target extraction_bench
driver=$dir/driver/bench/extraction_bench.exe

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
milliseconds() { echo $(($(date +%s%N) / 1000000)); }

dd_ms=() write_ms=() extraction_ms=() update_ms=()
for ((round = 1; round <= rounds; ++round)); do
  cp "$dir/md_scr2.med" "$dir/game/dd.out"
  sync
  start=$(milliseconds)
  dd if="$dir/md_scr2.med" of="$dir/game/dd.out" bs=1M conv=fsync status=none
  dd_ms+=($(($(milliseconds) - start)))
  rm -f "$dir/game/dd.out"
  sync
  result=$(scripts/wine-run --prefix "$dir/wineprefix" "$driver" "$(windows_path "$updater")" \
             "$(windows_path "$dir/game")" "$(windows_path "$dir/md_scr2.med")" 2>"$log") || {
    cat "$log" >&2
    echo "large-update.sh: the driver failed in round $round" >&2
    exit 1
  }
  [[ $result =~ write_ms=([0-9.]+)\ extraction_ms=([0-9.]+)\ update_ms=([0-9.]+) ]] ||
    { echo "large-update.sh: the driver said: $result" >&2; exit 1; }
  write_ms+=("${BASH_REMATCH[1]}")
  extraction_ms+=("${BASH_REMATCH[2]}")
  update_ms+=("${BASH_REMATCH[3]}")
  echo "round $round: dd ${dd_ms[-1]} ms, write ${write_ms[-1]} ms, extraction ${extraction_ms[-1]} ms," \
       "update ${update_ms[-1]} ms" >&2
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
dd=$(median "${dd_ms[@]}")
write=$(median "${write_ms[@]}")
ratios() { awk "BEGIN { printf \"%.1f | %.1f\", $1 / $dd, $1 / $write }"; }
row() { local ms; ms=$(median "${@:2}"); echo "| $1 | $ms | $(ratios "$ms") |"; }

echo "The update of a large game data file ($size bytes; updater.exe $packed bytes), medians of $rounds rounds:"
echo
echo "| | ms | / dd | / write |"
echo "|---|--:|--:|--:|"
row "dd bs=1M conv=fsync (Linux)" "${dd_ms[@]}"
row "write: 1 MiB blocks, FlushFileBuffers (Wine)" "${write_ms[@]}"
row "extraction: md_scr2.mbl deleted to the new md_scr2.med in place" "${extraction_ms[@]}"
row "update: Enter to the completion box" "${update_ms[@]}"
echo
echo "Rounds (ms): dd ${dd_ms[*]}; write ${write_ms[*]}; extraction ${extraction_ms[*]}; update ${update_ms[*]}."
