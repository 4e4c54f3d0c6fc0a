#!/usr/bin/env bash
# stage.sh NAME COMMAND...: runs one stage of `make test` and says how long it took, so a
# slow stage shows in a log. With STAGE_LOG set, the stage's name and seconds are added to
# that file too, for the summary (`stage.sh --summary`).
set -uo pipefail

if [ "${1:-}" = --summary ]; then
  [ -n "${STAGE_LOG:-}" ] && [ -f "$STAGE_LOG" ] || exit 0
  echo "== time of each stage (s), on $(nproc) cores"
  awk '{ total += $2; printf "  %-24s %6d\n", $1, $2 } END { printf "  %-24s %6d\n", "all", total }' \
    "$STAGE_LOG"
  exit 0
fi

name=$1
shift
echo "== stage $name"
start=$(date +%s)
"$@"
status=$?
seconds=$(($(date +%s) - start))
if [ "$status" -ne 0 ]; then
  echo "== stage $name failed after $seconds s"
  exit "$status"
fi
echo "== stage $name: $seconds s"
[ -n "${STAGE_LOG:-}" ] && echo "$name $seconds" >>"$STAGE_LOG"
exit 0
