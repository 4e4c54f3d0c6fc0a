#!/usr/bin/env bash
# The configured manual pages as man shows them: without a warning from man or troff in a
# UTF-8 locale, the English page in the C locale too (where troff has no Cyrillic, so the
# Russian words it quotes must come out in Latin letters, not as blanks), and the Russian
# page under a Russian locale of the test's own. Exit 77 (skipped) without man and groff.
#   manual_pages_test.sh MAN_FOLDER     the build's man/, with postmachine.1 and ru/
set -euo pipefail
pages=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "man-db and groff-base are not installed: the manual pages are not tried"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readonly kName="прибавление единицы"
# The locale words of the caller go; each case sets its own.
unset LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LANG

# show PAGE ENV...: the page as man shows it in that environment, its warnings in
# $work/warnings.
show() {
  local page=$1
  shift
  env "$@" MANWIDTH=80 man --warnings -l "$page" 2>"$work/warnings"
}
no_warnings() {
  [ ! -s "$work/warnings" ] || fail "$1 warns: $(head -n 5 "$work/warnings")"
}

english="$pages/postmachine.1"
russian="$pages/ru/postmachine.1"
for page in "$english" "$russian"; do [ -f "$page" ] || fail "no configured manual page $page"; done

text=$(show "$english" LANG=C.UTF-8)
no_warnings "the English page under C.UTF-8"
grep -q "$kName" <<<"$text" || fail "the English page under C.UTF-8 lacks the built-in program's name"

# LANG unset: the C locale, which man shows in ASCII.
text=$(show "$english")
no_warnings "the English page in the C locale"
! LC_ALL=C grep -q '[^ -~]' <<<"$text" || fail "the English page in the C locale is not ASCII"
words=$(tr -s ' \n' '  ' <<<"$text")
grep -q 'built-in program "pribavlenie edinicy" (its Russian name in Latin letters' <<<"$words" ||
  fail "the English page in the C locale does not give the built-in program's name"
grep -q 'program "pribavlenie edinicy" 1 1 2' <<<"$words" ||
  fail "the C locale's catalogue example lacks the program's name"
grep -q 'Russian words, in Cyrillic, for no program, two programs' <<<"$words" ||
  fail "the English page in the C locale does not say what the grade sheet's words are"

show "$russian" LANG=C.UTF-8 >/dev/null
no_warnings "the Russian page under C.UTF-8"
locales="$work/locales"
mkdir -p "$locales"
if localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" 2>/dev/null ||
  [ -e "$locales/ru_RU.UTF-8/LC_CTYPE" ]; then
  text=$(show "$russian" LOCPATH="$locales" LANG=ru_RU.UTF-8)
  no_warnings "the Russian page under ru_RU.UTF-8"
  grep -q "$kName" <<<"$text" || fail "the Russian page lacks the built-in program's name"
else
  echo "no Russian locale to be made (the locales package): the Russian page tried under C.UTF-8 only"
fi
echo "1 passed, 0 failed"
