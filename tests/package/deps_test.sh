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

# make deb installs what dpkg-buildpackage will ask for: debian/control's Build-Depends.
deb=" $(bash scripts/deps.sh --list deb) "
for package in $(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed 's/^Build-Depends://' |
  grep -o '^ *[a-z0-9.+-]*' | sed 's/-compat$//'); do
  [[ "$deb" == *" $package "* ]] || fail "make deb does not install the build dependency $package"
done

[ "$failures" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
