#!/usr/bin/env bash
# The catalogue file end to end: a program typed under FILE is in FILE at once, a new run
# finds, restores and runs it, a deletion takes it out; a run without FILE touches no file;
# bad, odd and locked files stop the start; failed saves are shown and reported; a FILE that
# another program took over is never overwritten; read-only files are told and take no lock,
# and a new FILE where none can be made is refused.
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
readonly kLocked="the file is open in another postmachine"
expect_refused "postmachine: $work/tasks.pmc: $kLocked" "$bin" "$work/tasks.pmc"
# The lock is on the file: by any other name, from another mount or network namespace.
ln "$work/tasks.pmc" "$work/hard.pmc"
ln -s tasks.pmc "$work/symbolic.pmc"
for other in hard.pmc symbolic.pmc; do
  expect_refused "postmachine: $work/$other: $kLocked" "$bin" "$work/$other"
done
# Each only where the system allows it: a container's root or a chroot may refuse them.
if unshare -n true 2>/dev/null; then
  expect_refused "postmachine: $work/tasks.pmc: $kLocked" unshare -n "$bin" "$work/tasks.pmc"
else
  echo "skipped: another network namespace (unshare -n is refused here)"
fi
mkdir "$work/mounted"
if unshare -m sh -c 'mount --bind "$1" "$2"' - "$work" "$work/mounted" 2>/dev/null; then
  expect_refused "postmachine: $work/mounted/tasks.pmc: $kLocked" unshare -m sh -c \
    'mount --bind "$1" "$2" && exec "$3" "$2/tasks.pmc"' - "$work" "$work/mounted" "$bin"
else
  echo "skipped: a bind mount (unshare -m and mount --bind are refused here)"
fi
rmdir "$work/mounted"
rm "$work/hard.pmc" "$work/symbolic.pmc"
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

# A FILE that does not exist yet is there, locked, while the program runs, and gone again
# after a run that stored nothing in it.
PROGRAM_ARGS="$work/new.pmc" start_at_main_menu "$bin"
[ -f "$work/new.pmc" ] || fail "a new FILE was not created at the start"
expect_refused "postmachine: $work/new.pmc: $kLocked" "$bin" "$work/new.pmc"
send Escape
[ "$(wait_exit)" = 0 ] || fail "no clean end with a new file"
[ ! -e "$work/new.pmc" ] || fail "a new FILE that stored nothing was left behind"
tm kill-server

# A bad file stops the start with its line, before any screen; what it quotes from the file,
# and the file's name, with their control characters escaped.
printf 'postmachine catalogue 1\nprogram "p"\n1 2 2\n' > "$work/bad.pmc"
expect_refused "postmachine: $work/bad.pmc:3: address 2 names no command of the program (1 to 1)" \
  "$bin" "$work/bad.pmc"
printf 'postmachine catalogue 1\nprogram "p"\n1 2 \033]0;owned\a\n' > "$work/"$'\e[2J'".pmc"
expect_refused "postmachine: $work/\\e[2J.pmc:3: an address is not a plain decimal number: \"\\e]0;owned\\x07\"" \
  "$bin" "$work/"$'\e[2J'".pmc"

# Only a regular file in a folder that is there: anything else is refused at once.
mkfifo "$work/fifo.pmc"
mkdir "$work/folder.pmc"
for case in "$work/fifo.pmc|not a regular file (a FIFO)" \
  "/dev/null|not a regular file (a character device)" \
  "$work/folder.pmc|not a regular file (a folder)" \
  "$work/none/tasks.pmc|there is no folder $work/none"; do
  expect_refused "postmachine: ${case%%|*}: ${case#*|}" "$bin" "${case%%|*}"
done
expect_refused "postmachine: the catalogue file's name is empty
$("$bin" --help)" "$bin" ""
rm -r "$work/fifo.pmc" "$work/folder.pmc"

# Root saving another user's file leaves it theirs.
printf 'postmachine catalogue 1\n' > "$work/theirs.pmc"
if [ "$(id -u)" = 0 ] && chown 65534:65534 "$work/theirs.pmc" 2>/dev/null; then
  PROGRAM_ARGS="$work/theirs.pmc" start_at_main_menu "$bin"
  type_program "шаг"
  [ "$(quit_from_modes_menu)" = 0 ] || fail "no clean end with another user's file"
  grep -qF 'program "шаг"' "$work/theirs.pmc" || fail "the program was not saved: $(cat "$work/theirs.pmc")"
  [ "$(stat -c %u:%g "$work/theirs.pmc")" = 65534:65534 ] ||
    fail "the save gave the file to $(stat -c %U:%G "$work/theirs.pmc")"
  tm kill-server
else
  echo "skipped: giving a file to another user needs root and chown (refused here)"
fi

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

# Another program took FILE over while it was open: nothing of it is overwritten, the
# catalogue goes beside it under a name that says why, the entry screen names both files
# until a key, and the end names them again with exit code 1.
for case in 'cp "$work/teacher.pmc" "$FILE"|.pm-changed-1|another program changed the file|teacher|изменила' \
  'mv "$FILE" "$work/collected.pmc"|.pm-removed-1|another program removed or moved the file||удалила или переместила' \
  'rm "$FILE"; mkdir "$FILE"|.pm-replaced-1|another program replaced the file||заменила'; do
  IFS='|' read -r change suffix reason left said <<< "$case"
  rm -rf "$work/sub" "$work/collected.pmc"; mkdir -p "$work/sub"
  printf 'postmachine catalogue 1\n' > "$FILE"
  printf 'postmachine catalogue 1\n# teacher\n' > "$work/teacher.pmc"
  PROGRAM_ARGS="$FILE" start_at_main_menu "$bin"
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  eval "$change"
  type_program "шаг"
  wait_for "Другая программа $said файл каталога:"
  wait_for "sub/tasks.pmc$suffix"
  send x
  wait_gone "Каталог записан в файл:"
  [ "$(quit_from_modes_menu)" = 1 ] || fail "$reason: no exit code 1"
  [ "$(program_stderr)" = "postmachine: $FILE: $reason; the catalogue was saved in $FILE$suffix" ] ||
    fail "$reason: stderr: $(program_stderr)"
  grep -qF 'program "шаг"' "$FILE$suffix" || fail "$reason: not kept: $(cat "$FILE$suffix")"
  if [ -n "$left" ]; then
    grep -qF "# $left" "$FILE" || fail "$reason: FILE overwritten: $(cat "$FILE")"
  fi
  tm kill-server
done
rm -rf "$work/sub" "$work/collected.pmc" "$work/teacher.pmc"; mkdir -p "$work/sub"
# A full disk: a file-size limit of 512 bytes, which a file of 600 bytes of notes passes,
# and the line on stderr does not.
rm -rf "$FILE"
printf 'postmachine catalogue 1\n# %0600d\n' 0 > "$FILE"
PROGRAM_PREFIX='ulimit -f 1; trap "" XFSZ;' PROGRAM_ARGS="$FILE" start_at_main_menu "$bin"
save_fails ':' "File too large"

# Read-only when a save cannot work (the file, or the folder a save needs): told at the first
# change, the reason at the end, exit code 0. A read-only open takes no lock: the file's
# writer (root) gets past it to the terminal check.
if setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin"; then
  chmod 755 "$E2E_DIR" "$work" "$work/sub"
  for case in "644|the file cannot be written" "666|its folder cannot be written into"; do
    printf 'postmachine catalogue 1\n' > "$FILE"
    chmod "${case%%|*}" "$FILE"
    PROGRAM_WRAPPER="setpriv --reuid=65534 --regid=65534 --clear-groups" PROGRAM_ARGS="$FILE" \
      start_at_main_menu "$bin"
    expect_refused "postmachine: standard input and output must be a terminal" "$bin" "$FILE"
    type_program "шаг"
    wait_for "КАТАЛОГ ТОЛЬКО ДЛЯ ЧТЕНИЯ"
    [ "$(quit_from_modes_menu)" = 0 ] || fail "a read-only file did not end with exit code 0"
    [ "$(program_stderr)" = "postmachine: $FILE: ${case#*|}; the changes were not saved" ] ||
      fail "stderr: $(program_stderr)"
    [ "$(cat "$FILE")" = "postmachine catalogue 1" ] || fail "the read-only file was changed"
    tm kill-server
  done
  # Nothing to read and nothing could be kept: refused at the start.
  expect_refused "postmachine: $work/sub/new.pmc: cannot be created: its folder cannot be written into" \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$bin" "$work/sub/new.pmc"
else
  echo "skipped: the binary cannot be run as nobody here; the read-only cases are left to the unit tests"
fi
echo "1 passed, 0 failed"
