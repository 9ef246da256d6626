#!/usr/bin/env bash
# Mounts (or unmounts) a 24 KiB tmpfs: room for an old installation, not for the
# new game data beside it. Where this machine refuses the mount (no right to
# mount here), it says so and leaves no folder, and the full-disk scenario skips
# itself; any other failure fails, naming its step.
#   small-disk.sh mount|unmount DIR
set -Eeuo pipefail
trap 'echo "small-disk: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
if (($# != 2)); then
  echo "usage: small-disk.sh mount|unmount DIR" >&2
  exit 2
fi
action=$1 dir=$2
case $action in
  mount)
    mkdir -p "$dir"
    if mountpoint -q "$dir"; then exit 0; fi
    if ! refusal=$(mount -t tmpfs -o size=24k tmpfs "$dir" 2>&1); then
      rmdir "$dir"
      echo "small-disk: no small file system at $dir, the full-disk scenario will be skipped: $refusal"
    fi
    ;;
  unmount)
    if mountpoint -q "$dir"; then umount "$dir"; fi
    if [[ -d $dir ]]; then rmdir "$dir"; fi
    ;;
  *)
    echo "small-disk: $action is neither mount nor unmount" >&2
    exit 2
    ;;
esac
