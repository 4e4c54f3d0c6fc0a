#!/usr/bin/env bash
# The catalogue file end to end: a program typed under FILE is in FILE at once, a new run
# finds, restores and runs it, a deletion takes it out; a run without FILE touches no file;
# bad and locked files stop the start; failed saves are shown and reported.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")
work="$E2E_DIR/work"
mkdir -p "$work"
cd "$work"

# type_program NAME: from the main menu, a new program (mark, step right, stop).
type_program() {
  give_name "$1"
  wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
  send 4 Enter 2 Enter 2 Enter 3 Enter 6 Enter Space
}

readonly kStored='postmachine catalogue 1

program "шаг"
1 4 2
2 2 3
3 6'

# Without FILE nothing is read or written, not even in the home folder.
HOME="$work" PROGRAM_ENV="HOME=$work" start_at_main_menu "$bin"
type_program "шаг"
[ "$(quit_from_modes_menu)" = 0 ] || fail "no clean end without a file"
[ -z "$(ls -A "$work")" ] || fail "a run without a file left: $(ls -A "$work")"
tm kill-server

# Typed under FILE: in FILE at once, while the program runs it.
PROGRAM_ARGS="$work/tasks.pmc" start_at_main_menu "$bin"
type_program "шаг"
wait_for " РЕЖИМЫ РАБОТЫ:"
[ "$(cat "$work/tasks.pmc")" = "$kStored" ] || fail "FILE holds: $(cat "$work/tasks.pmc")"
# A second postmachine on the same file stops at once.
expect_refused "postmachine: $work/tasks.pmc: the file is open in another postmachine" \
  "$bin" "$work/tasks.pmc"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
send Escape
[ "$(wait_exit)" = 0 ] || fail "no clean end with a file"
[ -z "$(program_stderr)" ] || fail "stderr: $(program_stderr)"
tm kill-server

# A new run finds it by name, restores and runs it, then deletes it.
PROGRAM_ARGS="$work/tasks.pmc" start_at_main_menu "$bin"
give_name "шаг"
wait_for "удалить(d),восстановить(u)"
send u
wait_for "Для запуска пpогpаммы нажмите любую клавишу..."
expect_row 9 " │   1        4            2           │    │       4 - поставить метку   │"
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Enter
wait_for "Шаговый"
send Down Enter
wait_for "Номеp адpеса пеpехода"
send Escape
wait_for " РЕЖИМЫ РАБОТЫ:"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
give_name "шаг"
wait_for "удалить(d),восстановить(u)"
send d
wait_for "ПРОГРАММА УДАЛЕНА"
[ "$(cat "$work/tasks.pmc")" = "postmachine catalogue 1" ] || fail "after the deletion FILE holds: $(cat "$work/tasks.pmc")"
wait_for "Введите имя новой программы:"
send -l "z"
send Enter
wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
send Escape
[ "$(wait_exit)" = 0 ] || fail "no clean end after the deletion"
tm kill-server

# A bad file stops the start with its line, before any screen.
printf 'postmachine catalogue 1\nprogram "p"\n1 2 2\n' > "$work/bad.pmc"
expect_refused "postmachine: $work/bad.pmc:3: address 2 names no command of the program (1 to 1)" \
  "$bin" "$work/bad.pmc"

# save_fails WHAT REASON: the entry screen says so and the end reports it with exit code 1.
save_fails() {
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  eval "$1"
  type_program "шаг"
  wait_for "КАТАЛОГ НЕ ЗАПИСАН"
  [ "$(quit_from_modes_menu)" = 1 ] || fail "a failed save ($2) did not end with exit code 1"
  [ "$(program_stderr)" = "postmachine: $FILE: not saved: $2" ] || fail "stderr: $(program_stderr)"
  tm kill-server
}

mkdir -p "$work/sub"
FILE="$work/sub/tasks.pmc"
PROGRAM_ARGS="$FILE" start_at_main_menu "$bin"
save_fails 'rm -r "$work/sub"; touch "$work/sub"' "Not a directory"
rm -f "$work/sub"; mkdir -p "$work/sub"
PROGRAM_ARGS="$FILE" start_at_main_menu "$bin"
save_fails 'rm -f "$FILE"; mkdir "$FILE"' "Is a directory"
# A full disk: a file-size limit of 512 bytes, which a file of 600 bytes of notes passes,
# and the line on stderr does not.
rm -rf "$FILE"
printf 'postmachine catalogue 1\n# %0600d\n' 0 > "$FILE"
PROGRAM_PREFIX='ulimit -f 1; trap "" XFSZ;' PROGRAM_ARGS="$FILE" start_at_main_menu "$bin"
save_fails ':' "File too large"

# A file its user cannot write: told at the first change, reported at the end, exit code 0.
if setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin"; then
  printf 'postmachine catalogue 1\n' > "$work/sub/tasks.pmc"
  chmod 755 "$E2E_DIR" "$work" "$work/sub"
  PROGRAM_WRAPPER="setpriv --reuid=65534 --regid=65534 --clear-groups" PROGRAM_ARGS="$FILE" \
    start_at_main_menu "$bin"
  type_program "шаг"
  wait_for "КАТАЛОГ ТОЛЬКО ДЛЯ ЧТЕНИЯ"
  [ "$(quit_from_modes_menu)" = 0 ] || fail "a read-only file did not end with exit code 0"
  [ "$(program_stderr)" = "postmachine: $FILE: the file cannot be written; the changes were not saved" ] ||
    fail "stderr: $(program_stderr)"
  [ "$(cat "$FILE")" = "postmachine catalogue 1" ] || fail "the read-only file was changed"
else
  echo "note: the binary cannot be run as nobody here; the read-only case is left to the unit tests"
fi
echo "1 passed, 0 failed"
