#!/usr/bin/env bash
# scripts/deps.sh's profiles: what each target would install when given packages are said to
# be missing (trying the terminal program brings in no browser, no WebAssembly toolchain and
# no npm), and the README's table of what each command installs, read against the profiles.
set -euo pipefail
cd "$(dirname "$0")/../.."
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# profile | said to be missing | what it would install (";" between the lines)
readonly kCases="build|emscripten chromium playwright-core npm|
build|g++ libasound2-dev tmux|apt-get install g++ libasound2-dev
web|emscripten chromium playwright-core|apt-get install emscripten
web|libgtest-dev npm nodejs|
install|emscripten chromium playwright-core npm|apt-get install emscripten
install|libgtest-dev tmux clang dpkg-dev|
deb|emscripten lintian chromium playwright-core|apt-get install emscripten lintian
sanitize|clang libclang-rt-dev emscripten|apt-get install clang libclang-rt-dev
release|libclang-rt-dev libgtest-dev|apt-get install libgtest-dev
check|emscripten chromium playwright-core npm lintian clang|
check|libgtest-dev tmux python3-openpyxl|apt-get install libgtest-dev tmux python3-openpyxl
test|emscripten chromium playwright-core|apt-get install emscripten chromium;npm ci
test|libgtest-dev ncurses-term man-db groff-base|apt-get install libgtest-dev ncurses-term man-db groff-base
test||
bench|libbenchmark-dev playwright-core lintian|apt-get install libbenchmark-dev;npm ci"

while IFS='|' read -r profile missing expected; do
  got=$(DEPS_MISSING="$missing" bash scripts/deps.sh --dry-run "$profile")
  [ "$got" = "${expected//;/$'\n'}" ] ||
    fail "$profile with '$missing' missing would do '$got', not '$expected'"
done <<<"$kCases"

# The README's table: each command's row names exactly its profile's packages.
declare -A profile_of=([make run]=build [make web]=web [make]=install [make deb]=deb
  [make check]=check
  [make sanitize]=sanitize [make release]=release [make test]=test [make bench]=bench)
table=$(sed -n '/^### What each command installs/,/^#/p' README.md | grep '^| `make')
[ -n "$table" ] || fail "the README has no table of what each command installs"
declare -A seen=()
while IFS= read -r line; do
  command=$(sed 's/^| `\([^`]*\)`.*/\1/' <<<"$line")
  profile=${profile_of[$command]:-}
  [ -n "$profile" ] || { fail "the README's table has a row for '$command', which has no profile"; continue; }
  seen[$profile]=1
  listed=$(cut -d'|' -f3 <<<"$line" | grep -o '`[^`]*`' | tr -d '`' | sort | tr '\n' ' ')
  wanted=$(bash scripts/deps.sh --list "$profile" | tr ' ' '\n' | sort | tr '\n' ' ')
  [ "$listed" = "$wanted" ] || fail "the README says '$command' installs '$listed', deps.sh '$wanted'"
done <<<"$table"
for profile in "${profile_of[@]}"; do
  [ -n "${seen[$profile]:-}" ] || fail "the README's table has no row for the profile $profile"
done

# make deb installs everything dpkg-buildpackage will ask for: debian/control's Build-Depends
# and Build-Depends-Indep (a -b build wants both), and build-essential, which
# dpkg-checkbuilddeps adds to them unasked.
build_depends=$(sed -n '/^Build-Depends\(-Indep\)\?:/,/^[A-Z][A-Za-z-]*:/{/^Build-Depends\(-Indep\)\?:/!{/^[A-Z]/d}; p}' \
  debian/control | sed 's/^Build-Depends\(-Indep\)\?://' | tr ',' '\n' | grep -o '^ *[a-z0-9.+-]*' |
  sed 's/-compat$//')
[ -n "$build_depends" ] || fail "debian/control names no build dependency"
deb=" $(bash scripts/deps.sh --list deb) "
for package in $build_depends build-essential; do
  [[ "$deb" == *" $package "* ]] || fail "make deb does not install the build dependency $package"
done

# A target that runs others needs all they need: make test runs every build, the fuzzers, the
# page's tests, the package's build and the benchmarks once, and all make check runs; make bench
# builds the page too.
# profile | the profiles of what it runs
readonly kRunsOthers="test|build web install deb sanitize release check bench
bench|build web
install|build web"
while IFS='|' read -r profile others; do
  has=" $(bash scripts/deps.sh --list "$profile") "
  for other in $others; do
    for package in $(bash scripts/deps.sh --list "$other"); do
      [[ "$has" == *" $package "* ]] || fail "make $profile runs what needs $package ($other) but does not install it"
    done
  done
done <<<"$kRunsOthers"

[ "$failures" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
