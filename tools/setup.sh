#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (as root), then configures and builds
# everything, or only the targets named after --targets.
# Usage: tools/setup.sh [build-dir] [extra cmake arguments...] [--targets target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev gemmi-dev
          iputils-ping pkgconf qt6-base-dev libqcustomplot-dev libgl-dev xvfb xauth groff perl clang
          libclang-rt-14-dev clang-format locales lld libedit-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Number texts are checked under a locale with a decimal comma as well.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

build=${1:-$root/build/release}
shift || true
cmake_arguments=()
targets=()
while [ $# -gt 0 ] && [ "$1" != "--targets" ]; do cmake_arguments+=("$1"); shift; done
if [ $# -gt 0 ]; then
  shift
  targets=(--target "$@")
fi
cmake -S "$root" -B "$build" -G Ninja "${cmake_arguments[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
