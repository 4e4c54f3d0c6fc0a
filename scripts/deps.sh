#!/usr/bin/env bash
# Installs the Debian packages that one target of the Makefile needs, when some are missing,
# and no more: trying the terminal program must not bring in a browser and a WebAssembly
# toolchain. Only the tests and the benchmark also get their npm package (playwright-core,
# from package-lock.json). Each package is checked by a file or command it provides, so when
# nothing is missing no package manager is asked anything.
#   deps.sh [PROFILE]            install what PROFILE needs (default: test)
#   deps.sh --list PROFILE       print every package PROFILE needs, one line
#   deps.sh --dry-run PROFILE    print what would be installed, install nothing
# With DEPS_MISSING="package ..." the checks are skipped and exactly those packages count as
# missing (the word playwright-core standing for the npm package), which is how the
# profiles are tested.
# Profiles: build (make run, make build), web, install (make, make install), deb, sanitize,
# release, check, test, bench.
set -euo pipefail
cd "$(dirname "$0")/.."

have() { compgen -G "$1" >/dev/null; }
clang_runtime() {
  local version
  version=$(clang++ -dumpversion | cut -d. -f1)
  have "/usr/lib/llvm-$version/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a"
}

# What shows that a package is there.
declare -A check=(
  [g++]="command -v g++"
  [cmake]="command -v cmake"
  [ninja-build]="command -v ninja"
  [pkg-config]="command -v pkg-config"
  # xgettext and msgfmt: the messages' template and catalogues.
  [gettext]="command -v msgfmt"
  [libncurses-dev]="have /usr/lib/*/pkgconfig/ncursesw.pc"
  [libasound2-dev]="have /usr/lib/*/pkgconfig/alsa.pc"
  # The workbooks of --check --xlsx, and zlib, with which they are read back before they
  # replace an older one (libxlsxwriter's own package does not bring its headers).
  [libxlsxwriter-dev]="have /usr/lib/*/pkgconfig/xlsxwriter.pc"
  [zlib1g-dev]="have /usr/lib/*/pkgconfig/zlib.pc"
  [libgtest-dev]="have /usr/lib/*/libgtest.a"
  [tmux]="command -v tmux"
  # Terminfo entries the key tests read beyond ncurses-base's (SCO's scoansi).
  [ncurses-term]="have /usr/share/terminfo/s/scoansi"
  # The Russian locale's sources, which the messages test compiles with localedef, and the C
  # library's own Russian messages (strerror's).
  [locales]="have /usr/share/i18n/locales/ru_RU"
  [libc-l10n]="have /usr/share/locale/ru/LC_MESSAGES/libc.mo"
  [clang]="command -v clang++"
  # The sanitizer and fuzzer runtimes of the installed clang's version.
  [libclang-rt-dev]="clang_runtime"
  [emscripten]="command -v em++"
  [chromium]="command -v chromium"
  [nodejs]="command -v node"
  [npm]="command -v npm"
  [dpkg-dev]="command -v dpkg-buildpackage"
  [debhelper]="command -v dh"
  [lintian]="command -v lintian"
  [man-db]="command -v man"
  [groff-base]="command -v groff"
  [libbenchmark-dev]="have /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake"
  # dpkg-buildpackage asks for it whatever debian/control says: make, the C library's
  # headers, g++ with its recommends. Installing g++ without recommends does not bring it.
  [build-essential]="have /usr/share/build-essential/list"
  # A desktop's fonts, of other metrics than the DejaVu a bare system has: the page must lay
  # out alike with them (the browser tests run with what users have).
  [fonts-dejavu-core]="have /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  [fonts-noto-mono]="have /usr/share/fonts/truetype/noto/NotoMono-Regular.ttf"
  [fonts-urw-base35]="have /usr/share/fonts/opentype/urw-base35/*.otf"
  # The validators and caches of the desktop's files: the AppStream metainfo, the desktop
  # entry, the catalogues' MIME type.
  # debian/tests' first-screen, which the package test runs on the unpacked package.
  [python3]="have /usr/bin/python3"
  # The workbook tests read what --xlsx wrote as a spreadsheet program would.
  [python3-openpyxl]="have /usr/lib/python3/dist-packages/openpyxl/__init__.py"
  # The recordings' test plays what --record wrote with asciinema's own player.
  [asciinema]="command -v asciinema"
  [appstream]="command -v appstreamcli"
  [desktop-file-utils]="command -v desktop-file-validate"
  [shared-mime-info]="command -v update-mime-database"
)

# What each target needs; the README's table of them is checked against this.
build="g++ cmake ninja-build pkg-config gettext libncurses-dev libasound2-dev libxlsxwriter-dev
       zlib1g-dev"
web="cmake ninja-build gettext emscripten"
declare -A profile=(
  [build]="$build"
  [web]="$web"
  [install]="$build emscripten"
  # debian/control's Build-Depends and Build-Depends-Indep, the tests' among them, the
  # build essentials dpkg-buildpackage takes for granted, and the tools.
  [deb]="$build build-essential emscripten libgtest-dev ncurses-term dpkg-dev debhelper lintian"
  [sanitize]="$build libgtest-dev clang libclang-rt-dev"
  [release]="$build libgtest-dev clang"
  # make check: the unit, screen and end-to-end tests, without the page, the packages, the
  # fuzzers and the other builds.
  [check]="$build libgtest-dev tmux ncurses-term locales libc-l10n python3 python3-openpyxl"
  [test]="$build build-essential emscripten libgtest-dev tmux ncurses-term locales libc-l10n clang
          libclang-rt-dev chromium fonts-dejavu-core fonts-noto-mono fonts-urw-base35 nodejs npm
          dpkg-dev debhelper lintian man-db groff-base libbenchmark-dev appstream desktop-file-utils
          shared-mime-info python3 python3-openpyxl asciinema"
  [bench]="$build emscripten libbenchmark-dev chromium nodejs npm"
)
# The profiles whose tests drive the page in chromium through playwright-core.
declare -A uses_npm=([test]=1 [bench]=1)

mode=install
case "${1:-}" in
  --list | --dry-run) mode=${1#--}; shift ;;
esac
name=${1:-test}
[ -n "${profile[$name]:-}" ] || { echo "deps.sh: no profile '$name'" >&2; exit 2; }
read -r -a packages <<<"$(echo ${profile[$name]})"

if [ "$mode" = list ]; then
  echo "${packages[*]}${uses_npm[$name]:+ playwright-core}"
  exit 0
fi

is_missing() {
  if [ -n "${DEPS_MISSING+set}" ]; then
    [[ " $DEPS_MISSING " == *" $1 "* ]]
  else
    ! eval "${check[$1]}" >/dev/null 2>&1
  fi
}

missing=()
for package in "${packages[@]}"; do
  if is_missing "$package"; then missing+=("$package"); fi
done
# npm records what it installed in node_modules/.package-lock.json; newer than the lock file
# means node_modules is what the lock file asks for.
npm_missing=false
if [ -n "${uses_npm[$name]:-}" ]; then
  if [ -n "${DEPS_MISSING+set}" ]; then
    if is_missing playwright-core; then npm_missing=true; fi
  elif ! [ node_modules/.package-lock.json -nt package-lock.json ]; then
    npm_missing=true
  fi
fi

if [ "$mode" = dry-run ]; then
  [ ${#missing[@]} -eq 0 ] || echo "apt-get install ${missing[*]}"
  ! $npm_missing || echo "npm ci"
  exit 0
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
if $npm_missing; then
  echo "Installing the browser tests' npm packages (npm ci)"
  npm ci --no-audit --no-fund
fi
