# What the check mode's end-to-end scripts share, sourced after their own comment:
#   . "$(dirname "$0")/check_lib.sh" PROGRAM
# gives `program` (the binary, whole path), `examples` (the sample tasks' folder), `work` and
# `said` (fresh folders removed at the end), `fail MESSAGE` (counts a failure) and `finish`
# (the script's end: "ok", or exit 1 when anything failed). The messages are the English ones,
# whatever the locale of whoever runs the test.
set -u
unset LANGUAGE LC_ALL LC_MESSAGES LANG
program=$(realpath "$1")
examples=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
work=$(mktemp -d)
said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ "$failures" = 0 ] && echo "ok" || exit 1
}
