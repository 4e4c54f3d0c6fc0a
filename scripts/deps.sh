#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when some are missing; with the
# argument `bench`, also what the benchmark needs.
# Each package is checked by a file or command it provides, so when nothing is missing no
# package manager is asked anything.
set -euo pipefail

have() { compgen -G "$1" >/dev/null; }

missing=()
need() {  # need PACKAGE CHECK...
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}

need g++ command -v g++
need cmake command -v cmake
need ninja-build command -v ninja
need pkg-config command -v pkg-config
need libncurses-dev have '/usr/lib/*/pkgconfig/ncursesw.pc'
need libgtest-dev have '/usr/lib/*/libgtest.a'
need libasound2-dev have '/usr/lib/*/pkgconfig/alsa.pc'
need tmux command -v tmux
if [ "${1:-}" = bench ]; then
  need libbenchmark-dev have '/usr/lib/*/cmake/benchmark/benchmarkConfig.cmake'
fi

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
