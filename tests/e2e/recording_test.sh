#!/usr/bin/env bash
# Recordings end to end: a session recorded through the real binary (a help page, a program
# typed in and run into a fault, the built-in program run slowly with a key pressed during a
# pause and fast with a key stopping it), replayed to the same screens at every key wait and
# to the same last screen, on an idle and on a loaded machine; asciinema plays it; an edited
# recording is told where it parts; a recording cut short replays up to its end; a file that
# cannot be written stops nothing and is told at the end; a file that is no recording of the
# program's is never recorded over.
. "$(dirname "$0")/tmux_lib.sh"
binary=$(realpath "$1")
cast=$E2E_DIR/lesson.cast
passed=0

# The last screen the program left, trailing blanks aside.
last_screen() { screen_text | sed 's/[[:space:]]*$//'; }

# speed_box_choose KEY: from the modes menu through the run modes to the speed box, where KEY
# and Enter choose the speed (Up: fast, Down: slow, nothing: the first).
speed_box_choose() {
  send Enter
  wait_for "Автоматический"
  send Enter
  wait_for "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"
  send "$@" Enter
}

# expect_cut_short FILE: FILE replays to where it ends and says it was cut short, exit 0.
expect_cut_short() {
  replay "$1"
  [ "$code" = 0 ] || fail "the replay of $1 ended with $code"
  [ "$(program_stderr)" = "postmachine: $1: the recording ends here: it was cut short" ] ||
    fail "the replay of $1 said: $(program_stderr)"
}

# --- the recording
PROGRAM_ARGS="--record=$cast"
start_at_main_menu "$binary"
send F1
wait_for "Для продолжения подсказки"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
give_name "ошибка"
wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
# Mark, mark the marked cell again: a fault.
send 4 Enter 2 Enter 4 Enter 3 Enter 6 Enter
wait_for "6 - стоп"
send Space
wait_for " РЕЖИМЫ РАБОТЫ:"
speed_box_choose
wait_for "ОШИБКА"
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
# The built-in program with three marks, slowly, stopped by a key in one of its pauses;
# then with the marks set again, fast, to its end.
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
for speed in slow fast; do
  send Down Enter
  wait_for "Поставить метку"
  send Down Right Down Right Down
  send Escape
  wait_for " РЕЖИМЫ РАБОТЫ:"
  if [ $speed = slow ]; then
    speed_box_choose Down
  else
    speed_box_choose Up
  fi
  wait_for "Номеp адpеса пеpехода"
  # Into a pause of the slow run; into the fast run's steps.
  sleep 1.3
  send Space
  wait_for " РЕЖИМЫ РАБОТЫ:" 30
done
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
send Escape
code=$(wait_exit)
[ "$code" = 0 ] || fail "the recorded session ended with $code: $(program_stderr)"
[ -z "$(program_stderr)" ] || fail "the recorded session said: $(program_stderr)"
recorded_screen=$(last_screen)
[ -n "${KEEP_CAST:-}" ] && cp "$cast" "$KEEP_CAST"
head -n 1 "$cast" | grep -q '"version": 2, "width": 80, "height": 25' || fail "header: $(head -n 1 "$cast")"
head -n 1 "$cast" | grep -q '"title": "postmachine ' || fail "no title"
head -n 1 "$cast" | grep -q '"palette": "#000000:#aa0000:' || fail "no palette"
for marker in introduction "main menu" help entry "run modes" editor run; do
  grep -qF "\"m\", \"$marker\"]" "$cast" || fail "no marker $marker"
done
# Three runs, each marked where its screen first shows, though only the faulty one waits for a
# key.
[ "$(grep -cF '"m", "run"]' "$cast")" = 3 ] || fail "not three run markers"
grep -q '"pm-key", "[0-9]* 32"\]' "$cast" || fail "no Space among the keys"
tail -n 1 "$cast" | grep -q '"pm-end", "0 [0-9]*"' || fail "the end is not recorded: $(tail -n 1 "$cast")"
passed=$((passed + 1))

# replay FILE: the replay of FILE to its end, its exit code in $code. Not in a subshell: the
# pane to look at afterwards is the one it started.
replay() {
  PROGRAM_ARGS="--replay=$1"
  start_program "$binary"
  code=$(E2E_WAIT_SECONDS=60 wait_exit)
}

# --- the replay: every key wait's screen is compared by the replay itself, the last here
replay "$cast"
[ "$code" = 0 ] || fail "the replay ended with $code: $(program_stderr)"
[ -z "$(program_stderr)" ] || fail "the replay said: $(program_stderr)"
[ "$(last_screen)" = "$recorded_screen" ] || fail "the replay's last screen differs"
passed=$((passed + 1))

# --- the same on a loaded machine: the replay shares its processor with busy loops, so it
# gets a fraction of it and its pauses end late; and sixteen times as fast, so that no key
# could come where it came by the clock
hogs=()
for _ in 1 2 3; do
  taskset -c 0 sh -c 'while :; do :; done' &
  hogs+=($!)
done
PROGRAM_WRAPPER="taskset -c 0"
PROGRAM_ARGS="--replay=$cast"
start_program "$binary"
send + + + +
code=$(E2E_WAIT_SECONDS=60 wait_exit)
PROGRAM_WRAPPER=
for hog in "${hogs[@]}"; do kill "$hog"; done
[ "$code" = 0 ] || fail "the loaded replay ended with $code: $(program_stderr)"
[ "$(last_screen)" = "$recorded_screen" ] || fail "the loaded replay's last screen differs"
passed=$((passed + 1))

# --- the replay's keys: paused at the start, on to the next key, jumps forward over markers
# (twice at once: from where the first goes), back to the marker before, ESC to end
PROGRAM_ARGS="--replay=$cast"
start_program "$binary"
send Space
send Right
wait_for "ВАРИАНТЫ РАБОТЫ:"
send ']'
wait_for "Для продолжения подсказки"
send ']' ']'
wait_for "Введите имя новой программы:"
send '['
wait_for "ВАРИАНТЫ РАБОТЫ:"
send Right
wait_for "Введите имя новой программы:"
send ']' ']' ']'
wait_for "Номеp адpеса пеpехода"
send Escape
code=$(wait_exit)
[ "$code" = 0 ] || fail "the steered replay ended with $code: $(program_stderr)"
[ -z "$(program_stderr)" ] || fail "the steered replay said: $(program_stderr)"
screen_text | grep -qF "Номеp адpеса пеpехода" || fail "ESC did not leave the screen as it was"
passed=$((passed + 1))

# --- edited recordings, told at the first key wait whose screen differs: the name's first
# letter "о" made an "а" (the same keys and turns, another screen), and the fault's second
# mark (the second "4" typed into the grid) made a "3" (another program)
edited=$E2E_DIR/edited.cast
for edit in '"pm-key", "[0-9]* 174"\]| 174"\]| 160"]' '"pm-key", "[0-9]* 52"\]| 52"\]| 51"]'; do
  IFS='|' read -r pattern from to <<<"$edit"
  line=$(grep -n "$pattern" "$cast" | sed -n 1p | cut -d: -f1)
  [ "$to" = ' 51"]' ] && line=$(grep -n "$pattern" "$cast" | sed -n 2p | cut -d: -f1)
  [ -n "$line" ] || fail "no key $pattern"
  sed "${line}s/$from/$to/" "$cast" > "$edited"
  cmp -s "$cast" "$edited" && fail "the edit $edit changed nothing"
  replay "$edited"
  [ "$code" = 1 ] || fail "the replay edited by $edit ended with $code"
  program_stderr | grep -q "^postmachine: $edited:[0-9]*: the replay parts from the recording here" ||
    fail "the replay edited by $edit said: $(program_stderr)"
  # A key wait after the edited key; for the letter, the very next one, which shows it.
  told=$(program_stderr | cut -d: -f3)
  [ "$told" -gt "$line" ] && sed -n "${told}p" "$edited" | grep -q '"pm-wait"' ||
    fail "the replay edited by $edit was told at line $told, the key is at $line"
  if [ "$to" = ' 160"]' ]; then
    [ "$told" = "$(awk -v from="$line" 'NR > from && /"pm-wait"/ { print NR; exit }' "$cast")" ] ||
      fail "the changed letter was told at line $told, not at the key wait after it"
  fi
done
passed=$((passed + 1))

# --- a recording cut short in the middle of a line, as a crash leaves it
cut=$E2E_DIR/cut.cast
head -c $(($(stat -c %s "$cast") * 2 / 3)) "$cast" > "$cut"
expect_cut_short "$cut"
passed=$((passed + 1))

# --- a recording whose program was killed at the main menu: what it had flushed replays
crashed=$E2E_DIR/crashed.cast
PROGRAM_ARGS="--record=$crashed"
start_at_main_menu "$binary"
send Down Enter
wait_for "Введите имя новой программы:"
kill -KILL "$(program_pid)"
wait_exit >/dev/null
grep -q '"pm-key", "[0-9]* 13"\]' "$crashed" || fail "the keys before the crash were not flushed"
expect_cut_short "$crashed"
screen_text | grep -qF "Введите имя новой программы:" || fail "the crashed replay stopped short"
passed=$((passed + 1))

# --- a lesson ended by Ctrl+C in the middle of a slow run: the replay goes as far as the
# recording and says where it ends, rather than running on or waiting for keys that never come
interrupted=$E2E_DIR/interrupted.cast
PROGRAM_ARGS="--record=$interrupted"
start_at_main_menu "$binary"
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Down Enter
wait_for "Поставить метку"
send Down Escape
wait_for " РЕЖИМЫ РАБОТЫ:"
speed_box_choose Down
wait_for "Номеp адpеса пеpехода"
sleep 1.3
send C-c
code=$(wait_exit)
[ "$code" = 130 ] || fail "Ctrl+C ended the recorded lesson with $code"
tail -n 1 "$interrupted" | grep -q '"pm-end", "130 [0-9]*"' ||
  fail "the interrupted end is not recorded: $(tail -n 1 "$interrupted")"
expect_cut_short "$interrupted"
screen_text | grep -qF "Номеp адpеса пеpехода" || fail "the interrupted replay left the run"
passed=$((passed + 1))

# --- a recording that cannot be written: the lesson goes on, the end tells it
PROGRAM_ARGS="--record=/dev/full"
start_at_main_menu "$binary"
send Escape
code=$(wait_exit)
[ "$code" = 1 ] || fail "a failed recording ended with $code"
[ "$(program_stderr)" = "postmachine: /dev/full: the recording failed: No space left on device" ] ||
  fail "a failed recording said: $(program_stderr)"
passed=$((passed + 1))

# --- what is there already: a file that is no recording of ours is refused before the first
# screen and left as it was (through a link too); an empty file and an earlier recording are
# recorded into
foreign=$E2E_DIR/foreign
mkdir -p "$foreign"
cp "$(dirname "$0")/../../examples/tasks.pmc" "$foreign/tasks.pmc"
printf '{"version": 2, "width": 80, "height": 25}\n[0.5, "o", "hello"]\n' > "$foreign/theirs.cast"
printf '\x7fELF\x02\x01\x01' > "$foreign/binary"
ln -sf tasks.pmc "$foreign/link.cast"
for file in tasks.pmc theirs.cast binary link.cast; do
  cp -P "$foreign/$file" "$foreign/$file.before"
  got=0
  "$binary" --record="$foreign/$file" < /dev/null > /dev/null 2> "$foreign/stderr" || got=$?
  [ "$got" = 2 ] || fail "recording over $file ended with $got"
  [ "$(cat "$foreign/stderr")" = \
    "postmachine: $foreign/$file: not replaced: it is not a recording of postmachine" ] ||
    fail "recording over $file said: $(cat "$foreign/stderr")"
  cmp -s "$foreign/$file" "$foreign/$file.before" || fail "$file was changed"
done
: > "$foreign/empty.cast"
for file in "$foreign/empty.cast" "$crashed"; do
  PROGRAM_ARGS="--record=$file"
  start_at_main_menu "$binary"
  send Escape
  code=$(wait_exit)
  [ "$code" = 0 ] || fail "recording into $file ended with $code: $(program_stderr)"
  ! grep -q '"pm-key", "[0-9]* 13"\]' "$file" || fail "the earlier recording's keys stayed in $file"
  tail -n 1 "$file" | grep -q '"pm-end", "0 [0-9]*"' || fail "$file holds no whole recording"
done
passed=$((passed + 1))

# --- a FIFO nobody reads: the lesson goes on, the end tells it
mkfifo "$foreign/fifo"
PROGRAM_ARGS="--record=$foreign/fifo"
start_at_main_menu "$binary"
send Escape
code=$(wait_exit)
[ "$code" = 1 ] || fail "a recording into an unread FIFO ended with $code"
program_stderr | grep -q "^postmachine: $foreign/fifo: the recording failed: " ||
  fail "a recording into an unread FIFO said: $(program_stderr)"
passed=$((passed + 1))

# --- asciinema reads it (cat and play, headless in a pane of their own)
if command -v asciinema >/dev/null; then
  for how in "cat" "play -s 50 -i 0.05"; do
    new_server
    rm -f "$E2E_DIR/asciinema.exit"
    tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
      "asciinema $how '$cast' > '$E2E_DIR/asciinema.out' 2>'$E2E_DIR/asciinema.err';
       echo \$? > '$E2E_DIR/asciinema.exit'; sleep 60"
    for _ in $(seq 600); do [ -s "$E2E_DIR/asciinema.exit" ] && break; sleep 0.1; done
    [ "$(cat "$E2E_DIR/asciinema.exit" 2>/dev/null)" = 0 ] ||
      fail "asciinema $how failed: $(cat "$E2E_DIR/asciinema.err")"
    grep -q "ВАРИАНТЫ РАБОТЫ:" "$E2E_DIR/asciinema.out" || fail "asciinema $how showed no menu"
  done
  passed=$((passed + 1))
else
  echo "SKIP: asciinema is not installed (scripts/deps.sh test brings it)"
fi
echo "$passed passed, 0 failed"
