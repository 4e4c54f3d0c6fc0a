#!/usr/bin/env bash
# Ctrl+C ends the program by SIGINT itself, so a shell loop over it stops there as it stops
# at any program that Ctrl+C kills; an exit code of 130 would let the loop go on to the next
# run. Under TERM=xterm-256color and TERM=linux.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")

for term in xterm-256color linux; do
  start_interactive_bash
  keep_shell_modes
  type_line "for i in 1 2; do TERM=$term '$bin'; echo \"run \$i went on\"; done"
  wait_for "Для начала pаботы нажмите ESC."
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  send C-c
  wait_foreground bash
  type_line 'echo "the loop ended: $?"'
  wait_for "the loop ended: 130"
  screen_text | grep -qF "run 1 went on" && fail "the loop went on after Ctrl+C"
  expect_shell_modes_kept
  tm kill-server
done
echo "1 passed, 0 failed"
