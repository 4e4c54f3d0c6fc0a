#!/usr/bin/env bash
# The console's own answers to the terminal: break keys, signals, a window too small.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")

# Not a terminal: one line on stderr and exit code 2.
set +e
err=$("$bin" </dev/null 2>&1 >/dev/null)
code=$?
set -e
[ "$code" = 2 ] || fail "stdin not a terminal gave exit code $code"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "expected one line of error, got: $err"

# run_until_signal HOW CODE TERM: start at the main menu (yellow on blue) under TERM, end it
# by HOW, expect CODE, the terminal's modes as before, and the shell's next line in the
# terminal's own colours. TERM=linux has no alternate screen to hide what was left.
run_until_signal() {
  PROGRAM_ENV="TERM=$3" SHELL_TEXT="the shell after $1" start_at_main_menu "$bin"
  case $1 in
    ctrl-c) send C-c ;;
    *) kill "-$1" "$(program_pid)" ;;
  esac
  code=$(wait_exit)
  [ "$code" = "$2" ] || fail "$1 gave exit code $code, expected $2"
  expect_terminal_restored
  expect_shell_text_plain "the shell after $1"
  tm kill-server
}
for term in screen linux; do
  run_until_signal ctrl-c 130 $term
  run_until_signal TERM 143 $term
  run_until_signal HUP 129 $term
  run_until_signal QUIT 131 $term
done

# A window below 80x25 asks to be made larger; back at 80x25 the screen is intact.
start_at_main_menu "$bin"
tm resize-window -x 60 -y 20
wait_for "Enlarge the terminal window to 80x25"
tm resize-window -x 80 -y 25
expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"
expect_row 20 "                                 F1-помощь"

# A burst of 100 resizes in about two seconds, many of them too small.
sizes=("40 10" "79 25" "80 24" "120 40" "100 30" "20 5" "81 26" "80 25")
for i in $(seq 100); do
  read -r x y <<<"${sizes[i % ${#sizes[@]}]}"
  tm resize-window -x "$x" -y "$y"
  sleep 0.02
done
tm resize-window -x 80 -y 25
kill -0 "$(program_pid)" || fail "the program died in the resize burst"
expect_row 6 "                   ┌───────────────────────────────────────┐"
expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"
expect_row 15 "                   └───────────────────────────────────────┘"
expect_row 20 "                                 F1-помощь"
send Down
expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"
send Escape
[ "$(wait_exit)" = 0 ] || fail "no clean end after the resizes"
expect_terminal_restored
echo "1 passed, 0 failed"
