#!/usr/bin/env bash
# Fails when a C++ source of the project is not as clang-format (.clang-format) writes it.
set -Eeuo pipefail
trap 'echo "check-format: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
