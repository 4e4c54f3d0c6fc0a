# Helpers for end-to-end tests: the real binary in a detached tmux pane of 80x25 with
# TERM=screen and no locale set, typed at with send-keys and read with capture-pane.
set -euo pipefail
# The messages the tests compare are the English ones, whatever the locale of whoever runs them.
unset LANGUAGE LC_ALL LC_MESSAGES LANG

# Each session gets a server of its own: a new session on the socket of a server just killed
# can meet that server still shutting down ("server exited unexpectedly").
new_server() { E2E_SOCKET="postmachine-e2e-$$-$RANDOM$RANDOM"; }
new_server
E2E_DIR=$(mktemp -d)
trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR"' EXIT

cat >"$E2E_DIR/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g remain-on-exit on
set -g status off
CONF

tm() { tmux -u -L "$E2E_SOCKET" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p >&2 || true
  exit 1
}

# start_program BINARY: runs it with LANG, LC_ALL, LC_CTYPE, LC_MESSAGES and LANGUAGE unset and PROGRAM_ENV's
# words (env's -u NAME options first, then NAME=value settings). Its pid, its exit code
# and the terminal modes before and after it are kept; the pane lives on after it, so the
# terminal it left can be looked at. With SHELL_TEXT set, the shell prints that line after
# the program has ended (see expect_shell_text_plain). PROGRAM_ARGS are its arguments,
# PROGRAM_PREFIX shell commands run before it (ulimit, trap), PROGRAM_WRAPPER a command it
# runs under (setpriv); its stderr is kept (program_stderr). Ctrl+C reaches the whole pane,
# this shell too: it catches it (its children start with the default action), so it lives
# on to note the end of a program that Ctrl+C killed.
start_program() {
  new_server
  rm -f "$E2E_DIR/exit" "$E2E_DIR/pid"
  local after=:
  [ -n "${SHELL_TEXT:-}" ] && after="printf '\\n%s\\n' '$SHELL_TEXT'"
  tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
    "trap : INT; stty -g > '$E2E_DIR/stty.before';
     sh -c 'echo \$\$ > \"$E2E_DIR/pid\"; ${PROGRAM_PREFIX:-} exec ${PROGRAM_WRAPPER:-} env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE ${PROGRAM_ENV:-} \"$1\" ${PROGRAM_ARGS:-} 2>\"$E2E_DIR/stderr\"';
     echo \$? > '$E2E_DIR/exit.tmp'; stty -g > '$E2E_DIR/stty.after'; $after; mv '$E2E_DIR/exit.tmp' '$E2E_DIR/exit'; sleep 60"
}

# start_interactive_bash: an interactive bash with job control and the prompt "$ ", on a
# server of its own, with LANG, LC_ALL, LC_CTYPE, LC_MESSAGES and LANGUAGE unset.
start_interactive_bash() {
  new_server
  tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
    "env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE PS1='$ ' bash --norc --noprofile -i"
  wait_for '$'
}

# type_line TEXT: TEXT typed at the shell, and Enter.
type_line() {
  send -l "$1"
  send Enter
}

# The interactive shell's terminal modes, kept for expect_shell_modes_kept.
keep_shell_modes() { type_line "stty -g > '$E2E_DIR/stty.shell'"; }

# The shell is back with the modes it had at keep_shell_modes, and its text is plain.
expect_shell_modes_kept() {
  type_line "stty -g | cmp -s - '$E2E_DIR/stty.shell' && echo 'the modes the shell left'"
  wait_for "the modes the shell left"
  expect_shell_text_plain "the modes the shell left"
}

# expect_shell_text_plain TEXT: the line where TEXT stands shows it in the terminal's own
# colours and attributes (capture-pane -e writes none for them), and the cursor is visible.
expect_shell_text_plain() {
  local line
  line=$(screen_text | grep -nF -- "$1" | tail -n 1 | cut -d: -f1)
  [ -n "$line" ] || fail "the shell's text '$1' never showed"
  local shown
  shown=$(tm capture-pane -p -e -S $((line - 1)) -E $((line - 1)) | sed 's/[[:space:]]*$//')
  [ "$shown" = "$1" ] || fail "the shell wrote in the program's colours: $(printf '%q' "$shown")"
  [ "$(tm display-message -p '#{cursor_flag}')" = 1 ] || fail "the cursor was left hidden"
}

# send_bytes HEX...: raw bytes into the terminal, as a terminal sends them for a key.
send_bytes() { tm send-keys -H "$@"; }

program_pid() { cat "$E2E_DIR/pid"; }
program_stderr() { cat "$E2E_DIR/stderr"; }

# The terminal's modes are as they were before the program started.
expect_terminal_restored() {
  cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || fail "terminal modes changed"
}

screen_text() { tm capture-pane -p; }
row() { screen_text | sed -n "${1}p"; }
send() { tm send-keys "$@"; }

# How long a wait below lasts before the test fails: many times what any of them takes on two
# busy cores, so a slow machine is never a failure.
E2E_WAIT_SECONDS=15

# wait_for TEXT [SECONDS]: until TEXT shows anywhere on the screen.
wait_for() {
  for _ in $(seq $((${2:-$E2E_WAIT_SECONDS} * 10))); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
}

# wait_gone TEXT: until TEXT no longer shows anywhere on the screen.
wait_gone() {
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still shows: $1"
}

# wait_foreground COMMAND: until COMMAND (bash, say) is the pane's foreground process again.
wait_foreground() {
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    [ "$(tm display-message -p '#{pane_current_command}')" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 never came back to the foreground"
}

# expect_row N TEXT: row N becomes TEXT, trailing blanks aside.
expect_row() {
  local got
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    got=$(row "$1" | sed 's/[[:space:]]*$//')
    [ "$got" = "$2" ] && return 0
    sleep 0.1
  done
  fail "row $1 is '$got', expected '$2'"
}

# wait_row_has N TEXT: until row N shows TEXT somewhere in it.
wait_row_has() {
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    row "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "row $1 never showed '$2': $(row "$1")"
}

# wait_exit: until the program has ended; prints its exit code.
wait_exit() {
  for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do
    [ -s "$E2E_DIR/exit" ] && { cat "$E2E_DIR/exit"; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# start_at_main_menu BINARY: starts it and leaves the introduction with ESC.
start_at_main_menu() {
  start_program "$1"
  wait_for "Для начала pаботы нажмите ESC."
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
}

# give_name NAME: from the main menu to the entry screen, NAME typed at its prompt.
give_name() {
  send Down Enter
  wait_for "Введите имя новой программы:"
  send -l "$1"
  send Enter
}

# quit_from_modes_menu: from the modes menu back to the main menu and out; prints the exit code.
quit_from_modes_menu() {
  wait_for " РЕЖИМЫ РАБОТЫ:"
  send Escape
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  send Escape
  wait_exit
}

# expect_refused MESSAGE COMMAND...: COMMAND, run off any terminal, stops with exit code 2
# and says MESSAGE.
expect_refused() {
  local want=$1 said code
  shift
  set +e
  said=$("$@" 2>&1 </dev/null)
  code=$?
  set -e
  [ "$code" = 2 ] || fail "$* gave exit code $code"
  [ "$said" = "$want" ] || fail "$* said: $said"
}
