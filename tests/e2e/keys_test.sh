#!/usr/bin/env bash
# Keys as real terminals send them, written into the terminal as raw bytes: both forms of
# the arrows under two TERMs, a program's codes and addresses typed on the keypad in
# application mode, and pasted text with a glyph that would otherwise act as ESC.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")

readonly kPointerOnFirst="                   │    ►      Готовая пpогpамма    ◄      │"
readonly kPointerOnSecond="                   │    ►      Ввод пpогpаммы       ◄      │"

for term in xterm-256color linux; do
  PROGRAM_ENV="TERM=$term" start_at_main_menu "$bin"
  send_bytes 1b 5b 42 # Down, ESC [ B
  expect_row 12 "$kPointerOnSecond"
  send_bytes 1b 4f 41 # Up, ESC O A
  expect_row 10 "$kPointerOnFirst"
  send_bytes 1b 4f 42 # Down, ESC O B
  expect_row 12 "$kPointerOnSecond"
  send_bytes 1b 5b 31 3b 32 41 # Shift+Up, ESC [ 1 ; 2 A
  expect_row 10 "$kPointerOnFirst"
  send_bytes 1b 4f 32 50 # Shift+F1, ESC O 2 P: no key here, and no stray "P" (Down)
  send_bytes 1b 5b 5b 42 # F2 of the Linux console: no key here, and no stray "B"
  # One Down after them moves the pointer to the second item: a stray Down before it would
  # have brought it back to the first.
  send_bytes 1b 5b 42
  expect_row 12 "$kPointerOnSecond"
  send Escape
  [ "$(wait_exit)" = 0 ] || fail "no clean end under TERM=$term"
  tm kill-server
done

# keypad DIGIT...: the digits on the keypad in application mode (ESC O p is 0), then its
# Enter (ESC O M).
keypad() {
  local digit
  for digit in "$@"; do send_bytes 1b 4f "$(printf '%x' $((0x70 + digit)))"; done
  send_bytes 1b 4f 4d
}

start_at_main_menu "$bin"
give_name "a←x"
wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
expect_row 18 " │                                     │    │ ax                             │"
keypad 4
keypad 2
keypad 2
keypad 3
send -l "7←" # not a code: the hint, and the entry goes on
send Enter
wait_for "см.подсказку"
wait_gone "см.подсказку"
keypad 6
expect_row 9 " │   1        4            2           │    │       4 - поставить метку   │"
expect_row 10 " │   2        2            3           │    │       5 - стеpеть метку     │"
expect_row 11 " │   3        6            -           │    │       6 - стоп              │"
send Space
[ "$(quit_from_modes_menu)" = 0 ] || fail "no clean end"
echo "1 passed, 0 failed"
