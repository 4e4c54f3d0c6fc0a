#!/usr/bin/env bash
# The terminal build end to end: introduction, main menu, its help, the farewell, exit 0.
. "$(dirname "$0")/tmux_lib.sh"

start_program "$(realpath "$1")"

wait_for "Для начала pаботы нажмите ESC."
expect_row 1 "         Пpограмма  является моделью  абстрактной  вычислительной"
expect_row 19 "    ┌────────────────┬──────────────┬──────────────────────────┐"
expect_row 24 "                   Для начала pаботы нажмите ESC."

send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
expect_row 6 "                   ┌───────────────────────────────────────┐"
expect_row 8 "                   │           ВАРИАНТЫ РАБОТЫ:            │"
expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"
expect_row 12 "                   │           Ввод пpогpаммы              │"
expect_row 15 "                   └───────────────────────────────────────┘"
expect_row 18 "                               ESC-выход в DOS"
expect_row 20 "                                 F1-помощь"
# Yellow on blue over the whole screen: under TERM=screen bright yellow is bold yellow, and
# capture-pane writes the colours once where they begin.
[ "$(tm capture-pane -p -e | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')" = \
  $'\e[1m\e[33m\e[44m' ] || fail "the menu is not yellow on blue throughout"

send Down
expect_row 10 "                   │           Готовая пpогpамма           │"
expect_row 12 "                   │    ►      Ввод пpогpаммы       ◄      │"

send F1
wait_for "В данном меню Вам предлагается выбрать один из двух ва-"
expect_row 19 "                     Для пpодолжение pаботы - ESC"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
expect_row 10 "                   │    ►      Готовая пpогpамма    ◄      │"

send Escape
wait_for "G O O D   B Y E"
expect_row 13 "                             G O O D   B Y E"
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
# The farewell stays in the terminal after the program has ended.
screen_text | grep -qF "G O O D   B Y E" || fail "the farewell did not stay on the screen"
echo "1 passed, 0 failed"
