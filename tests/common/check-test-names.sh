#!/usr/bin/env bash
# Fails when a CTest name of the build folder $2 would not stay put: one that
# carries a dump of a table case's value ("# GetParam() = ..."), which changes
# from build to build, or one that numbers a table case ("/0") instead of naming
# it in words. Table cases are named as tests/common/CaseName.h says.
#
#   check-test-names.sh CTEST BUILD_DIR
set -euo pipefail
trap 'echo "check-test-names: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
ctest=$1 build=$2

listing=$("$ctest" --test-dir "$build" -N)
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing")
if [[ -z $names ]]; then
  echo "check-test-names: ctest -N lists no test in $build" >&2
  exit 1
fi
if unstable=$(grep -E '#|GetParam\(\)|/[0-9]+$' <<<"$names"); then
  echo "check-test-names: these test names carry a value's dump or a number where the case's name belongs (tests/common/CaseName.h):" >&2
  echo "$unstable" >&2
  exit 1
fi
echo "check-test-names: the $(wc -l <<<"$names") test names of $build name their cases in words"
