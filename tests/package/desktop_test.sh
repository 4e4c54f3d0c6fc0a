#!/usr/bin/env bash
# The desktop's files as the build installs them (cmake --install into a scratch root): the
# desktop entry valid and opening catalogue files in a terminal, the MIME package giving
# *.pmc and the catalogues' first line that type, a text one, and the AppStream metainfo
# valid, pedantic issues included, against the installed tree (its desktop entry, its icon).
# Exit 77 (skipped) when a validator is missing.
#   desktop_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*" >&2; exit 1; }
missing=()
command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
command -v appstreamcli >/dev/null || missing+=(appstream)
command -v update-mime-database >/dev/null || missing+=(shared-mime-info)
if [ ${#missing[@]} -gt 0 ]; then
  echo "${missing[*]} not installed: the desktop's files are not validated"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"
readonly kType=application/x-postmachine-catalogue

entry="$share/applications/postmachine.desktop"
[ -f "$entry" ] || fail "no desktop entry installed"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = "postmachine %f" ] || fail "the desktop entry runs: $(value Exec)"
[ "$(value Terminal)" = true ] || fail "the desktop entry does not open a terminal"
[ "$(value MimeType)" = "$kType;" ] || fail "the desktop entry opens: $(value MimeType)"
update-desktop-database "$share/applications"
grep -qx "$kType=postmachine.desktop;" "$share/applications/mimeinfo.cache" ||
  fail "the desktop's cache opens no catalogue with postmachine: $(cat "$share/applications/mimeinfo.cache")"

[ -f "$share/mime/packages/postmachine.xml" ] || fail "no MIME package installed"
# With the folder in the search path, so that it does not say it is not.
XDG_DATA_HOME="$share" XDG_DATA_DIRS="$share" update-mime-database "$share/mime" >"$work/mime.log" 2>&1 ||
  fail "update-mime-database: $(cat "$work/mime.log")"
[ ! -s "$work/mime.log" ] || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx "50:$kType:\*\.pmc" "$share/mime/globs2" || fail "no *.pmc glob: $(cat "$share/mime/globs2")"
grep -qx "$kType text/plain" "$share/mime/subclasses" || fail "catalogues are not text"
# The catalogues' first line, as the program writes it, is the type's magic.
magic=$(head -c 22 examples/tasks.pmc)
[ "$magic" = "postmachine catalogue " ] || fail "the sample catalogue begins: $magic"
grep -qa "$magic" "$share/mime/magic" || fail "no magic for the catalogues' first line"
grep -q "<comment xml:lang=\"ru\">" "$share/mime/$kType.xml" || fail "the type has no Russian comment"

metainfo="$share/metainfo/org.example.postmachine.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metainfo installed"
grep -q "<mediatype>$kType</mediatype>" "$metainfo" || fail "the metainfo does not give the type"
report=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1) || fail "appstreamcli: $report"
! grep -q '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli: $report"
report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "appstreamcli: $report"
! grep -q '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli: $report"
echo "1 passed, 0 failed"
