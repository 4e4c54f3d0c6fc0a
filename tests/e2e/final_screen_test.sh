#!/usr/bin/env bash
# Blinking and the screen left at the end, under TERM=screen (colours) and TERM=vt100 (none):
# the introduction's prompts blink by the terminal's blink attribute, which both entries
# have, unless POSTMACHINE_BLINK=draw asks for the program's own blink (where there are
# colours to draw it with); the farewell stays on the row it was shown on.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")
farewell="                             G O O D   B Y E"

# check TERM BLINKING_ROWS [SETTING]: the rows (numbers followed by a blank) shown with the blink
# attribute on the introduction's first page, then the farewell before and after the end.
check() {
  PROGRAM_ENV="TERM=$1 ${3:-}" start_program "$bin"
  wait_for "Для начала pаботы нажмите ESC."
  local blinking
  blinking=$(tm capture-pane -p -e | { grep -n $'\e\\[[0-9;]*5[;m]' || true; } |
    cut -d: -f1 | tr '\n' ' ')
  [ "$blinking" = "$2" ] || fail "TERM=$1: blinking rows '$blinking', expected '$2'"
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  send Escape
  wait_for "G O O D   B Y E"
  expect_row 13 "$farewell"
  local code
  code=$(wait_exit)
  [ "$code" = 0 ] || fail "TERM=$1: exit code $code"
  expect_row 13 "$farewell"
  expect_row 1 ""
  tm kill-server
}
check screen "23 24 "
check screen "" POSTMACHINE_BLINK=draw
check vt100 "23 24 "
check vt100 "23 24 " POSTMACHINE_BLINK=draw
echo "4 passed, 0 failed"
