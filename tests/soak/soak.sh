#!/usr/bin/env bash
# A bounded random key storm on the real program in tmux: soak.sh PROGRAM [KEYS].
# The program is restarted whenever it ends; every 10000 keys it is led back to the main
# menu with ESC, and the menu must be drawn intact. Reports keys sent, restarts and crashes.
. "$(dirname "$0")/../e2e/tmux_lib.sh"
bin=$(realpath "$1")
total=${2:-100000}
codes="$E2E_DIR/codes"
: >"$codes"

tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
  "while :; do env -u LANG '$bin'; echo \$? >> '$codes'; done"

# Keys a student may press; Ctrl+C, Ctrl+Z and Ctrl+\\ are left out, since they end or
# suspend the program on purpose.
storm_keys=(Escape Escape Escape Enter Enter Space BSpace Tab Up Down Down Left Right F1 F2 F10 Home End
  PageUp PageDown IC DC a d u x H P K M '\;' 1 2 3 4 5 6 7 0 - + '$' v C-a C-h C-j z)
cyrillic=(а б в ж щ Ж Я ё)

menu_intact() {
  [ "$(row 8 | sed 's/[[:space:]]*$//')" = "                   │           ВАРИАНТЫ РАБОТЫ:            │" ] &&
    [ "$(row 18 | sed 's/[[:space:]]*$//')" = "                               ESC-выход в DOS" ] &&
    [ "$(row 15 | sed 's/[[:space:]]*$//')" = "                   └───────────────────────────────────────┘" ]
}

# Waits (at most SECONDS) until the screen has stopped changing and shows none of the
# messages the program pauses on: keys typed meanwhile would wait, and in a storm they would
# pile up without end (a refused edit holds the editor for over a second).
transient='^ ERROR |ОШИБКА|см.подсказку|ПРОГРАММА УДАЛЕНА|НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ|НЕТ МЕСТА|G O O D'
settle() {  # settle MAX_SECONDS [STABLE_TENTHS]
  local before after stable=0
  before=$(screen_text)
  for _ in $(seq $(($1 * 10))); do
    sleep 0.1
    after=$(screen_text)
    if [ "$after" = "$before" ] && ! grep -qE "$transient" <<<"$after"; then
      stable=$((stable + 1))
      [ "$stable" -ge "${2:-1}" ] && return 0
    else
      stable=0
    fi
    before=$after
  done
}

# ESC leads one level back everywhere; the name prompt needs a name before ESC can abandon,
# and a program that is saying goodbye is let restart.
back_to_main_menu() {
  settle 300 30  # the keys typed ahead are all handled once nothing moves for 3 s
  for _ in $(seq 40); do
    settle 10 3
    menu_intact && return 0
    local screen
    screen=$(screen_text)
    if grep -qF "G O O D   B Y E" <<<"$screen"; then
      sleep 0.5
    elif grep -qF "Введите имя новой программы:" <<<"$screen"; then
      send -l "soak"
      send Enter
    elif grep -qF "удалить(d),восстановить(u)" <<<"$screen"; then
      send x
    else
      send Escape
    fi
  done
  return 1
}

sent=0
checkpoints=0
while [ "$sent" -lt "$total" ]; do
  batch=()
  for _ in $(seq 50); do
    if ((RANDOM % 20 == 0)); then
      batch+=("${cyrillic[RANDOM % ${#cyrillic[@]}]}")
    else
      batch+=("${storm_keys[RANDOM % ${#storm_keys[@]}]}")
    fi
  done
  tm send-keys "${batch[@]}" || fail "tmux went away"
  sent=$((sent + 50))
  settle 5
  # SOAK_TRACE=1 shows where the storm is: the first line with text, after every batch.
  [ -z "${SOAK_TRACE:-}" ] || screen_text | grep -m1 -v '^ *$' | cut -c1-70 || true
  if ((sent % 10000 == 0)); then
    back_to_main_menu || {
      echo "exit codes so far: $(sort "$codes" | uniq -c | tr -s " \n" " ")"
      ps -o pid,stat,time,args --ppid "$(tm display-message -p '#{pane_pid}')" || true
      fail "no way back to an intact main menu after $sent keys"
    }
    checkpoints=$((checkpoints + 1))
    echo "$sent keys: main menu intact"
  fi
done

restarts=$(wc -l <"$codes")
crashes=$(grep -cv '^0$' "$codes" || true)
echo "keys sent: $sent, restarts: $restarts, crashes: $crashes, checkpoints: $checkpoints"
echo "exit codes: $(sort "$codes" | uniq -c | tr -s " \n" " ")"
[ "$crashes" -eq 0 ]
