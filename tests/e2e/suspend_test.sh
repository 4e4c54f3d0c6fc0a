#!/usr/bin/env bash
# Ctrl+Z from an interactive shell with job control: the shell gets its terminal back in its
# own colours, and `fg` brings the program back with its whole screen, under TERM=screen and
# TERM=linux (which has no alternate screen).
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")

for term in screen linux; do
  new_server
  tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
    "env -u LANG -u LC_ALL -u LC_CTYPE PS1='$ ' bash --norc --noprofile -i"
  wait_for '$'
  send -l "TERM=$term '$bin'"
  send Enter
  wait_for "Для начала pаботы нажмите ESC."
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  send Down
  expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"

  send C-z
  wait_for "Stopped"
  send -l "echo 'the shell while stopped'"
  send Enter
  wait_for "the shell while stopped"
  expect_shell_text_plain "the shell while stopped"

  send -l "fg"
  send Enter
  expect_row 6 "                   ┌───────────────────────────────────────┐"
  expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"
  expect_row 20 "                                 F1-помощь"
  send Up
  expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"
  send Escape
  wait_for "G O O D   B Y E"
  wait_foreground bash
  send -l 'echo "exit code $?"'
  send Enter
  wait_for "exit code 0"
  tm kill-server
done
echo "1 passed, 0 failed"
