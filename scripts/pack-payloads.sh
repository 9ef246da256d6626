#!/usr/bin/env bash
# Packs the files that the updater carries into the payloads it is built with: for
# each file F of update/update-files.txt that has a resource,
#   resources/payload-src/F  ->  resources/F.payload
# (today md_scr2.med and readme.txt), and unpacks each payload again to check that
# it gives back its file byte for byte.
# Uses build/host's payload tool, building it first when it is missing;
# PAYLOAD=/path/to/payload picks another one.
set -Eeuo pipefail
trap 'echo "pack-payloads: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tool=${PAYLOAD:-build/host/tools/payload/payload}
if [[ ! -x $tool ]]; then
  cmake --preset host >/dev/null
  cmake --build --preset host --target payload >/dev/null
fi

check=$(mktemp)
trap 'rm -f "$check"' EXIT
# NAME RESOURCE FILE, comments aside; "-" is a file that is only deleted.
while read -r _ resource name; do
  [[ $resource != - ]] || continue
  src=resources/payload-src/$name
  out=resources/$name.payload
  "$tool" pack "$src" "$out"
  "$tool" unpack "$out" "$check"
  cmp "$src" "$check"
  echo "$out: $(stat -c %s "$src") bytes packed into $(stat -c %s "$out")"
done < <(grep -v '^[[:space:]]*\(#\|$\)' update/update-files.txt)
