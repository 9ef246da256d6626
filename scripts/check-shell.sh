#!/usr/bin/env bash
# Fails when a shell script of the project, under scripts/, tests/ or bench/ (known by
# its #! line or its .sh name), is not as shellcheck wants it; shellcheck names
# each finding, with its file and line. Scripts that others source are followed.
set -Eeuo pipefail
trap 'echo "check-shell: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v shellcheck >/dev/null; then
  echo "check-shell: shellcheck is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$'; then scripts+=("$file"); fi
done < <(git ls-files -z -- scripts tests bench)
if ! shellcheck -x "${scripts[@]}"; then
  echo "check-shell: shellcheck found the problems above" >&2
  exit 1
fi
echo "check-shell: ${#scripts[@]} scripts pass shellcheck: ${scripts[*]}"
