#!/usr/bin/env bash
# The messages' template and translations keep up with the sources: po/postmachine.pot is what
# xgettext makes of them now (the build's TEMPLATE), and every language of po/LINGUAS
# translates each of its messages, none fuzzy, and no message the sources no longer have.
# `make po` brings both up to date.
#   translations_test.sh TEMPLATE PO_DIR
set -u
template=$1
po=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The header's date is the moment xgettext ran.
without_date() { grep -v '^"POT-Creation-Date: ' "$1"; }
if ! diff -u <(without_date "$po/postmachine.pot") <(without_date "$template") >/dev/null; then
  fail "po/postmachine.pot is out of date with the sources (make po):"
  diff -u <(without_date "$po/postmachine.pot") <(without_date "$template") | head -40
fi

while read -r language; do
  case $language in '' | '#'*) continue ;; esac
  # Every message of the sources, translated and not fuzzy...
  msgcmp "$po/$language.po" "$template" 2>&1 || fail "$language.po lacks translations (make po)"
  # ...and none but those.
  msgcmp --use-untranslated --use-fuzzy "$template" "$po/$language.po" 2>&1 ||
    fail "$language.po has messages the sources no longer have (make po)"
  msgfmt --check --output-file=/dev/null "$po/$language.po" || fail "msgfmt --check $language.po"
done <"$po/LINGUAS"

[ "$failures" = 0 ] || exit 1
echo "1 passed, 0 failed"
