#!/usr/bin/env bash
# `make deb`: the Debian source tree (debian/) built as Debian builds it, with
# `dpkg-buildpackage -us -uc -b` in an exported copy of the work tree, OUT/postmachine-VERSION/,
# so the packages land in OUT/; then lintian checks the .changes. DEB_BUILD_OPTIONS and the
# umask of the caller rule the build, as they would on a build machine. PARTS is
# dpkg-buildpackage's -b (both packages, the default) or -B (the terminal program's alone,
# without the page and its emscripten build).
#   deb.sh OUT [PARTS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
parts=${2:--b}
case $parts in -b | -B) ;; *) echo "deb.sh: PARTS is -b or -B, not $parts" >&2; exit 2 ;; esac
version=$(dpkg-parsechangelog -S Version)
tree="$out/postmachine-$version"

rm -rf "$out"
mkdir -p "$tree"
# The tracked files and the new ones not ignored, as they are now; no build folder.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar -c --null -T - | tar -x -C "$tree"

(cd "$tree" && dpkg-buildpackage -us -uc "$parts") >"$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log"; echo "dpkg-buildpackage failed: $out/build.log" >&2; exit 1; }
# A build asked to keep its symbols keeps them: no fault of the package.
suppress=()
[[ " ${DEB_BUILD_OPTIONS:-} " != *" nostrip "* ]] || suppress=(--suppress-tags unstripped-binary-or-object)
lintian --pedantic -I --fail-on error,warning "${suppress[@]}" "$out"/postmachine_"${version}"_*.changes
ls "$out"/*.deb
