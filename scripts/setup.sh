#!/usr/bin/env bash
# Makes sure every Debian package in scripts/packages.txt is installed, then
# configures and builds Teldora into build/ (or the folder in $1), with the
# CMake options that follow. Without options it configures the GCC build
# that scripts/start.sh and scripts/test.sh share (build_options below), so
# that either of them finds the other's build up to date.
# As root the missing packages are installed with apt-get; otherwise the one
# apt-get line that installs them is printed and the script stops.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
shift || true
# GCC is chosen through CC and CXX, which only a first configuration reads:
# a compiler given with -D to a configured folder makes CMake throw its cache
# away, the other options with it.
build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELDORA_WERROR=ON)
if (($# == 0)); then
  set -- "${build_options[@]}"
  export CC=gcc CXX=g++
fi
# ccache, when it is installed, keeps rebuilds after a fresh checkout short.
if command -v ccache >/dev/null 2>&1; then
  set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
fi

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$root/scripts/packages.txt"

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Teldora needs these Debian packages, which are not installed:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    echo "Run that line (or run this command as root), then run it again." >&2
    exit 1
  fi
fi

cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
