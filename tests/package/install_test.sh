#!/usr/bin/env bash
# `make && sudo make install`, then `make uninstall`, as a user would do them, in a copy of
# the tree with a build folder and an install record of its own (never the user's): built by
# nobody, offline (unshare -n) and without node_modules, installed by root under a scratch
# PREFIX and DESTDIR; nothing in the copy may then belong to root, the installed manual pages
# and users' README name that PREFIX's paths, the pages read "80x25" to whatis and show
# without warnings (the English one in the C locale too), `make install` after `make clean`
# refuses and writes nothing, and `make uninstall` after `make clean` leaves nothing behind
# but what was there before. Without root the build and the install run as the user, online.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*" >&2; echo "0 passed, 1 failed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

copy="$work/copy"
mkdir "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar -c --null -T - | tar -x -C "$copy"

prefix=/opt/postmachine-test
dest="$work/root"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$copy"
  mkdir "$work/home" && chown nobody:nogroup "$work/home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home")
  # Offline where a network namespace can be made; a container's root may not make one.
  if unshare -n true 2>/dev/null; then
    as_user=(unshare -n "${as_user[@]}")
  else
    echo "skipped: the build offline (unshare -n is refused here)"
  fi
else
  echo "not root: the build as nobody, offline, and the install as root are not tried"
fi
user_make() { "${as_user[@]}" make -C "$copy" --no-print-directory "$@"; }

# Something already there that is not ours: the uninstall must leave it and its folders.
mkdir -p "$dest$prefix/share/applications"
echo '[Desktop Entry]' >"$dest$prefix/share/applications/other.desktop"

user_make PREFIX="$prefix" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; fail "make failed"; }
[ ! -e "$copy/node_modules" ] || fail "make installed node_modules"
make -C "$copy" --no-print-directory install PREFIX="$prefix" DESTDIR="$dest" >/dev/null
if [ "$(id -u)" -eq 0 ]; then
  owned=$(find "$copy" -user root | head -n 5)
  [ -z "$owned" ] || fail "after make install these belong to root: $owned"
fi

readonly kFiles="bin/postmachine
share/applications/other.desktop
share/applications/postmachine.desktop
share/doc/postmachine/README.md
share/doc/postmachine/tasks.pmc
share/icons/hicolor/scalable/apps/postmachine.svg
share/locale/ru/LC_MESSAGES/postmachine.mo
share/man/man1/postmachine.1.gz
share/man/ru/man1/postmachine.1.gz
share/metainfo/org.example.postmachine.metainfo.xml
share/mime/packages/postmachine.xml
share/postmachine/install-manifest
share/postmachine/web/postmachine.html"
installed=$(cd "$dest$prefix" && find . -type f -printf '%P\n' | sort)
[ "$installed" = "$kFiles" ] || fail "make install laid out: $installed"
"$dest$prefix/bin/postmachine" --version | grep -qx "postmachine [0-9.]*" || fail "no version"

for page in man1 ru/man1; do
  manual="$dest$prefix/share/man/$page/postmachine.1.gz"
  text=$(zcat "$manual")
  grep -q "$prefix/share/doc/postmachine/tasks.pmc" <<<"$text" || fail "$page names no $prefix path"
  grep -q "$prefix/share/postmachine/web/postmachine.html" <<<"$text" || fail "$page misses the page's path"
  ! grep -q '/usr/share' <<<"$text" || fail "$page names /usr/share under $prefix"
  lexgrog "$manual" | grep -q ' 80x25[ "]' || fail "whatis reads $page as: $(lexgrog "$manual")"
  warnings=$(LANG=C.UTF-8 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page $page warns: $warnings"
done
# The English page is read in the C locale too, where man shows ASCII.
warnings=$(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES \
  man --warnings -l "$dest$prefix/share/man/man1/postmachine.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page man1 warns in the C locale: $warnings"
# The users' README, not the developers', naming this installation's files.
readme="$dest$prefix/share/doc/postmachine/README.md"
grep -q "$prefix/share/doc/postmachine/tasks.pmc" "$readme" || fail "the README names no $prefix path"
grep -q "$prefix/share/postmachine/web/postmachine.html" "$readme" || fail "the README misses the page's path"
! grep -q 'make test\|/usr/share\|docs/screens' "$readme" || fail "the installed README is the developers'"

# The build is gone: the install refuses, and says what to do.
user_make clean >/dev/null
if make -C "$copy" --no-print-directory install PREFIX="$prefix" DESTDIR="$dest" >"$work/refused" 2>&1; then
  fail "make install after make clean went on"
fi
grep -q "build it first as yourself with \`make PREFIX=$prefix\`" "$work/refused" ||
  fail "make install refused without saying why: $(cat "$work/refused")"
[ -z "$(find "$copy" -user root | head -n 1)" ] || fail "the refused install left root's files"

make -C "$copy" --no-print-directory uninstall PREFIX="$prefix" DESTDIR="$dest" >/dev/null
left=$(cd "$dest" && find . -mindepth 1 -printf '%P\n' | sort)
[ "$left" = "$(printf '%s\n' opt opt/postmachine-test opt/postmachine-test/share \
  opt/postmachine-test/share/applications opt/postmachine-test/share/applications/other.desktop)" ] ||
  fail "make uninstall left: $left"
echo "1 passed, 0 failed"
