#!/usr/bin/env bash
# The Debian package built by `make deb` and the layout of `make install`: the package's
# computed dependencies and contents, its manual pages without warnings, its binary unpacked
# and run in tmux to the main menu and out with exit code 0. (`make install`:
# install_test.sh.)
#   deb_test.sh DEB_FOLDER
. "$(dirname "$0")/../e2e/tmux_lib.sh"
cd "$(dirname "$0")/../.."
package=$(ls "$1"/postmachine_*.deb)

depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libncursesw6 libtinfo6 libasound2; do
  grep -q "$library (>=" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$package" Version)" = "$(sed -n 's/^project(postmachine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-1" ] ||
  fail "the package's version is not the project's"

readonly kFiles="usr/bin/postmachine
usr/share/applications/postmachine.desktop
usr/share/doc/postmachine/README.md
usr/share/doc/postmachine/changelog.Debian.gz
usr/share/doc/postmachine/copyright
usr/share/doc/postmachine/tasks.pmc
usr/share/icons/hicolor/scalable/apps/postmachine.svg
usr/share/man/man1/postmachine.1.gz
usr/share/man/ru/man1/postmachine.1.gz
usr/share/postmachine/web/postmachine.html"
files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
[ "$files" = "$kFiles" ] || fail "the package holds: $files"

root="$E2E_DIR/root"
dpkg -x "$package" "$root"
for page in man1 ru/man1; do
  warnings=$(LANG=C.UTF-8 man --warnings -l "$root/usr/share/man/$page/postmachine.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page $page warns: $warnings"
done
! readelf -S "$root/usr/bin/postmachine" | grep -q '\.symtab' || fail "the binary is not stripped"
"$root/usr/bin/postmachine" --version | grep -qx "postmachine [0-9.]*" || fail "no version"

start_at_main_menu "$root/usr/bin/postmachine"
send Escape
[ "$(wait_exit)" = 0 ] || fail "the unpacked binary did not end with exit code 0"
tm kill-server

echo "1 passed, 0 failed"
