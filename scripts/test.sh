#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   host        the decoder, packer and payload tool under ASan and UBSan, with a bounded fuzzing run
#   host-i686   the same tests as a 32-bit build: natively where this machine executes
#               32-bit code, under qemu-user where it cannot
#   windows     the shipped i686 updater: its PE checks, and where this machine executes
#               32-bit code the whole Windows suite and the end-to-end scenarios against
#               build/windows/app/updater.exe under Wine (WoW64)
#   windows-x64 the same sources built for x86_64, the whole Windows suite under Wine
# Every Windows program of the run shares one Wine server, which ends with the run:
# once this script has ended, no process of Wine is left.
set -Eeuo pipefail
trap 'echo "test.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
source scripts/display.sh
wine_session() { scripts/wine-run --prefix build/wineprefix "$1"; }
trap 'wine_session --end || true; rqx_stop_display' EXIT
wine_session --begin

if machine=$(bash scripts/runs-32bit-code --say); then
  i686_host="host-i686: native 32-bit programs under ASan and UBSan"
  i686_windows="i686: the Windows suite and the end-to-end scenarios ran against the shipped build/windows/app/updater.exe under Wine (WoW64)"
else
  i686_host="host-i686: under qemu-user emulation (UBSan; ASan does not run there), this machine cannot execute 32-bit code"
  i686_windows="i686: not run, this machine cannot execute 32-bit code; x86_64 build tested instead (the shipped updater's PE checks did run)"
fi
echo "== $machine"

started=$SECONDS
cmake --workflow --preset host
cmake --workflow --preset host-i686
cmake --workflow --preset windows
cmake --workflow --preset windows-x64
wine_session --end

echo "== what ran, in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
echo "   host: 64-bit, ASan and UBSan, with the fuzzing run"
echo "   $i686_host"
echo "   $i686_windows"
echo "   x86_64: the Windows suite and the end-to-end scenarios under Wine"
