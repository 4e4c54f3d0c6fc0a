#!/usr/bin/env bash
# The Debian packages of `make deb` (dpkg-buildpackage from debian/): the two packages'
# contents, Depends and Recommends, the manual pages without warnings (the English one in the
# C locale too) and naming files the package has, as the users' README does, the AppStream
# metainfo valid against the package's tree, the -dbgsym package, the binary unpacked and run
# in tmux to the main menu and out with exit code 0, and debian/tests' autopkgtests run on it;
# the page's notice of what it links in and its Static-Built-Using; the source package of the
# work tree as used, git's files only, lintian-clean; then the same tree built again in
# another folder under umask 027 must give byte-identical packages, and a build with
# DEB_BUILD_OPTIONS="nocheck nostrip noopt" (of the terminal program alone) must skip the
# tests, keep the symbols and optimise nothing. Every build passes lintian --pedantic (scripts/deb.sh).
#   deb_test.sh DEB_FOLDER
. "$(dirname "$0")/../e2e/tmux_lib.sh"
cd "$(dirname "$0")/../.." || exit 1
out=$1
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
program="$out/postmachine_${version}_${arch}.deb"
web="$out/postmachine-web_${version}_all.deb"
dbgsym="$out/postmachine-dbgsym_${version}_${arch}.deb"
for package in "$program" "$web" "$dbgsym"; do [ -f "$package" ] || fail "no $package"; done
[ "$version" = "$(sed -n 's/^project(postmachine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "the package's version $version is not the project's"

depends=$(dpkg-deb -f "$program" Depends)
for library in libc6 libncursesw6 libtinfo6 libasound2 libxlsxwriter4; do
  grep -q "$library (>=" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$program" Recommends)" = postmachine-web ] || fail "postmachine recommends no page"
[ "$(dpkg-deb -f "$web" Architecture)" = all ] || fail "the page's package is not Architecture: all"

files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort; }
declare -A contents=([$program]="usr/bin/postmachine
usr/share/applications/postmachine.desktop
usr/share/doc/postmachine/README.md
usr/share/doc/postmachine/changelog.gz
usr/share/doc/postmachine/copyright
usr/share/doc/postmachine/examples/tasks.pmc
usr/share/icons/hicolor/scalable/apps/postmachine.svg
usr/share/locale/ru/LC_MESSAGES/postmachine.mo
usr/share/man/man1/postmachine.1.gz
usr/share/man/ru/man1/postmachine.1.gz
usr/share/metainfo/org.example.postmachine.metainfo.xml
usr/share/mime/packages/postmachine.xml" [$web]="usr/share/doc/postmachine-web/changelog.gz
usr/share/doc/postmachine-web/copyright
usr/share/lintian/overrides/postmachine-web
usr/share/postmachine/web/postmachine.html")
for package in "${!contents[@]}"; do
  [ "$(files "$package")" = "${contents[$package]}" ] || fail "$package holds: $(files "$package")"
done

root="$E2E_DIR/root"
dpkg -x "$program" "$root"
dpkg -x "$web" "$root"
for page in man1 ru/man1; do
  manual="$root/usr/share/man/$page/postmachine.1.gz"
  warnings=$(LANG=C.UTF-8 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page $page warns: $warnings"
  for path in $(zcat "$manual" | grep -o '/usr/share/[^ ]*[a-z]'); do
    [ -e "$root$path" ] || fail "the manual page $page names $path, which the packages lack"
  done
done
# The English page is read in the C locale too, where man shows ASCII.
warnings=$(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES \
  man --warnings -l "$root/usr/share/man/man1/postmachine.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page man1 warns in the C locale: $warnings"
# The users' README, naming what the packages hold.
readme="$root/usr/share/doc/postmachine/README.md"
! grep -q 'make test\|docs/screens' "$readme" || fail "the package's README is the developers'"
for path in $(grep -o '/usr/share/[^ `]*[a-z]' "$readme"); do
  [ -e "$root$path" ] || fail "the README names $path, which the packages lack"
done
# The metainfo against the package's own tree: its desktop entry and icon.
if command -v appstreamcli >/dev/null; then
  report=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1) || fail "appstreamcli: $report"
  ! grep -q '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli: $report"
else
  echo "appstream not installed: the package's metainfo is not validated"
fi
! grep -q '\.symtab' <<<"$(readelf -S "$root/usr/bin/postmachine")" || fail "the binary is not stripped"
grep -q '/usr/lib/debug/.build-id/.*\.debug$' <<<"$(dpkg-deb -c "$dbgsym")" || fail "no symbols in $dbgsym"
"$root/usr/bin/postmachine" --version | grep -qx "postmachine [0-9.]*" || fail "no version"

start_at_main_menu "$root/usr/bin/postmachine"
send Escape
[ "$(wait_exit)" = 0 ] || fail "the unpacked binary did not end with exit code 0"
tm kill-server

# The autopkgtests of debian/tests, on the unpacked package instead of an installed one.
for test in check-examples first-screen; do
  said=$(debian/tests/$test "$root/usr/bin/postmachine" \
    "$root/usr/share/doc/postmachine/examples/tasks.pmc" 2>&1) || fail "debian/tests/$test: $said"
done

# The page handed round on its own says what of emscripten and of the font it holds, and its
# package which emscripten and which font built it.
grep -q 'Apache License 2.0 with LLVM' "$root/usr/share/postmachine/web/postmachine.html" ||
  fail "the page carries no notice of the runtime linked into it"
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$root/usr/share/postmachine/web/postmachine.html" ||
  fail "the page carries no licence of the font whose glyphs it holds"
built_using=$(dpkg-query -f '${source:Package} (= ${source:Version}), ' -W emscripten xfonts-terminus-dos)
built_using=${built_using%, }
[ "$(dpkg-deb -f "$web" Static-Built-Using)" = "$built_using" ] ||
  fail "the page's Static-Built-Using is not $built_using: $(dpkg-deb -f "$web" Static-Built-Using)"

# Two more builds from source, since Debian's rules build every package from it and neither can
# take another build's objects: the same tree from another folder, under a umask that keeps
# others out, which must give the same bytes (without the tests, which make deb ran: they put
# nothing in the packages); and one build for the three options, of the terminal program
# alone (-B), the only package they concern. They run side by side, beside the source
# package's checks.
(umask 027 && DEB_BUILD_OPTIONS=nocheck bash scripts/deb.sh "$E2E_DIR/again" >"$E2E_DIR/again.log" 2>&1) &
again=$!
DEB_BUILD_OPTIONS="nocheck nostrip noopt" bash scripts/deb.sh "$E2E_DIR/options" -B \
  >"$E2E_DIR/options.log" 2>&1 &
options=$!
# A check that fails meanwhile lets them end before their folder goes.
trap 'wait; tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR"' EXIT

# The source package of this work tree, build folders and node_modules/ present as make test
# leaves them: git's files and nothing else (dpkg-source leaves .gitignore out itself), and
# lintian has nothing to say of it.
mkdir "$E2E_DIR/source"
(cd "$E2E_DIR/source" && dpkg-source -b "$OLDPWD" >/dev/null) || fail "dpkg-source -b failed"
tar -tf "$E2E_DIR/source/postmachine_$version.tar.xz" | sed 's|^[^/]*/||; /\/$/d; /^$/d' | sort \
  >"$E2E_DIR/source/list"
git ls-files -z --cached --others --exclude-standard | tr '\0' '\n' |
  while IFS= read -r file; do [ -e "$file" ] && printf '%s\n' "$file"; done | sort >"$E2E_DIR/source/git"
extra=$(comm -23 "$E2E_DIR/source/list" "$E2E_DIR/source/git")
[ -z "$extra" ] || fail "the source package holds files git does not: $(head -n 5 <<<"$extra")"
missing=$(git ls-files --cached | grep -vx '.gitignore' |
  while IFS= read -r file; do [ -e "$file" ] && printf '%s\n' "$file"; done | sort |
  comm -23 - "$E2E_DIR/source/list")
[ -z "$missing" ] || fail "the source package lacks: $(head -n 5 <<<"$missing")"
lintian --pedantic --fail-on error,warning "$E2E_DIR/source/postmachine_$version.dsc" >/dev/null 2>&1 ||
  fail "lintian on the source package: $(lintian --pedantic "$E2E_DIR/source/postmachine_$version.dsc" 2>&1)"

wait "$again" || fail "the build under umask 027 failed: $(tail -n 20 "$E2E_DIR/again.log")"
for package in "$program" "$web" "$dbgsym"; do
  cmp -s "$package" "$E2E_DIR/again/${package##*/}" || fail "${package##*/} differs when built elsewhere"
done

wait "$options" ||
  fail "the build with nocheck nostrip noopt failed: $(tail -n 20 "$E2E_DIR/options.log")"
! grep -q 'tests passed' "$E2E_DIR/options/build.log" || fail "nocheck ran the tests"
[ ! -e "$E2E_DIR/options/${dbgsym##*/}" ] || fail "nostrip still made a -dbgsym package"
dpkg -x "$E2E_DIR/options/${program##*/}" "$E2E_DIR/options/root"
binary="$E2E_DIR/options/root/usr/bin/postmachine"
grep -q '\.symtab' <<<"$(readelf -S "$binary")" || fail "nostrip stripped the binary"
readelf --debug-dump=info "$binary" >"$E2E_DIR/options/info"
producer=$(grep -m1 DW_AT_producer "$E2E_DIR/options/info")
grep -q -- ' -O0' <<<"$producer" || fail "noopt optimised: $producer"
! grep -q -- ' -O[123s]' <<<"$producer" || fail "noopt optimised: $producer"
echo "1 passed, 0 failed"
