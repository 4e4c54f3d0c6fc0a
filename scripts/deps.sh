#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when some are missing, and the
# browser tests' npm packages from package-lock.json; with the argument `bench`, also what
# the benchmark needs. Each package is checked by a file or command it provides, so when
# nothing is missing no package manager is asked anything.
set -euo pipefail
cd "$(dirname "$0")/.."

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
# Terminfo entries the key tests read beyond ncurses-base's (SCO's scoansi).
need ncurses-term have '/usr/share/terminfo/s/scoansi'
need clang command -v clang++
# The browser build and its tests.
need emscripten command -v em++
need chromium command -v chromium
need nodejs command -v node
need npm command -v npm
if [ "${1:-}" = bench ]; then
  need libbenchmark-dev have '/usr/lib/*/cmake/benchmark/benchmarkConfig.cmake'
fi
# The Debian package: its tools, its checker, and man for its manual pages.
if [ "${1:-}" = deb ] || [ "${1:-}" = "" ]; then
  need dpkg-dev command -v dpkg-shlibdeps
  need lintian command -v lintian
  need man-db command -v man
  need groff-base command -v groff
fi

sudo=()
updated=false
install() {
  if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: $*" >&2; exit 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  $updated || "${sudo[@]}" apt-get update -q
  updated=true
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "$@"
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  install "${missing[@]}"
fi

# The sanitizer and fuzzer runtimes belong to the installed clang's version.
clang_version=$(clang++ -dumpversion | cut -d. -f1)
if ! have "/usr/lib/llvm-$clang_version/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a"; then
  echo "Installing the sanitizer and fuzzer runtimes of clang $clang_version"
  install "libclang-rt-$clang_version-dev" || install "libclang-common-$clang_version-dev"
fi

# npm records what it installed in node_modules/.package-lock.json; newer than the lock file
# means node_modules is what the lock file asks for.
if ! [ node_modules/.package-lock.json -nt package-lock.json ]; then
  echo "Installing the browser tests' npm packages (npm ci)"
  npm ci --no-audit --no-fund
fi
