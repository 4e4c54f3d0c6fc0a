#!/usr/bin/env bash
# Ctrl+Z from an interactive shell with job control: the shell gets its terminal back in its
# own colours, and `fg` brings the program back with its whole screen; a stopped program that
# is continued in the background stops again without touching the terminal, and `kill %1`
# ends it at once. Under TERM=screen and TERM=linux (which has no alternate screen).
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")

# to_main_menu_and_stop TERM: the program started from the shell, at the main menu with the
# pointer moved, then stopped with Ctrl+Z.
to_main_menu_and_stop() {
  type_line "TERM=$1 '$bin'"
  wait_for "Для начала pаботы нажмите ESC."
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  send Down
  expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"
  send C-z
  wait_for "Stopped"
}

# job_pid: the pid of the one job of the pane's shell.
job_pid() {
  local shell job
  shell=$(tm display-message -p '#{pane_pid}')
  read -r job _ <"/proc/$shell/task/$shell/children"
  [ -n "$job" ] || fail "the shell has no job"
  echo "$job"
}

# wait_process_ended PID: until PID has ended (gone, or a zombie for the shell to reap).
wait_process_ended() {
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    [ -e "/proc/$1" ] || return 0
    [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" = Z ] && return 0
    sleep 0.1
  done
  fail "the job $1 did not end"
}

for term in screen linux; do
  start_interactive_bash
  to_main_menu_and_stop $term
  type_line "echo 'the shell while stopped'"
  wait_for "the shell while stopped"
  expect_shell_text_plain "the shell while stopped"

  type_line "fg"
  expect_row 6 "                   ┌───────────────────────────────────────┐"
  expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"
  expect_row 20 "                                 F1-помощь"
  send Up
  expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"
  send Escape
  wait_for "G O O D   B Y E"
  wait_foreground bash
  type_line 'echo "exit code $?"'
  wait_for "exit code 0"
  tm kill-server

  # `wait` returns when the job changes: 128 and the signal that stopped or ended it. Taking
  # the terminal back from the background would stop it by SIGTTOU (150), not SIGTSTP (148).
  start_interactive_bash
  keep_shell_modes
  to_main_menu_and_stop $term
  type_line 'bg; wait %1; echo "after bg: $?"'
  wait_for "after bg: 148"
  # The shell's `wait` right after `kill` can still find the job stopped and return at once:
  # the program's end is waited for first.
  pid=$(job_pid)
  type_line 'kill %1'
  wait_process_ended "$pid"
  type_line 'wait %1; echo "after kill: $?"'
  wait_for "after kill: 143"
  expect_shell_modes_kept
  tm kill-server
done
echo "1 passed, 0 failed"
