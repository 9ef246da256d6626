#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine. Run as root.
# Safe to run again: it only installs what is missing, quietly.
set -Eeuo pipefail
trap 'echo "setup: failed at line $LINENO: $BASH_COMMAND" >&2' ERR

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  googletest libgtest-dev libbenchmark-dev liblz4-dev zlib1g-dev
  wine wine64 xvfb xauth x11-apps xdotool imagemagick
  osslsigncode openssl
  fonts-ipafont-gothic fonts-wine locales
  python3 python3-matplotlib
  time strace
  shellcheck
)

# 32-bit Wine only where this machine executes 32-bit x86 code itself: there the
# shipped i686 updater runs under WoW64 in a 64-bit prefix, as on a player's 64-bit
# Windows. Elsewhere only 64-bit Wine, and the 32-bit host tests run under qemu-user.
if bash "$(dirname "${BASH_SOURCE[0]}")/runs-32bit-code"; then
  echo "setup: this machine executes 32-bit x86 code: 32-bit Wine (wine32:i386) beside 64-bit Wine"
  packages+=(wine32:i386 gcc-multilib g++-multilib)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=yes
  fi
else
  echo "setup: this machine cannot execute 32-bit x86 code: 64-bit Wine only; 32-bit host tests under qemu-user"
  packages+=(gcc-multilib g++-multilib qemu-user-static)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)) || [[ ${need_update:-} == yes ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if ((${#missing[@]} > 0)); then
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Wine runner asks for a Japanese locale so that Windows programs see code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/; s/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
  grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
