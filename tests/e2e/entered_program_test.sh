#!/usr/bin/env bash
# A typed program end to end: named, entered (mark, step right, stop), run step by step,
# then found again by its name and restored.
. "$(dirname "$0")/tmux_lib.sh"

start_at_main_menu "$(realpath "$1")"
give_name "шаг"
wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
expect_row 18 " │                                     │    │ шаг                            │"
send 4 Enter 2 Enter 2 Enter 3 Enter 6 Enter
expect_row 11 " │   3        6            -           │    │       6 - стоп              │"
send Space
wait_for " РЕЖИМЫ РАБОТЫ:"

send Enter
wait_for "Шаговый"
send Down Enter
wait_for "Номеp адpеса пеpехода"
expect_row 13 "│   4                                         0                                │"
# A key waiting at the start of a step ends the run: each key only once the pointer has
# moved on to the next command (row 9 + its number).
for next_row in 11 12; do
  send Enter
  wait_row_has "$next_row" "►"
done
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"

give_name "шаг"
wait_for "удалить(d),восстановить(u)"
send u
wait_for "Для запуска пpогpаммы нажмите любую клавишу..."
expect_row 3 "Программа шаг                                      ПОДСКАЗКА:"
expect_row 9 " │   1        4            2           │    │       4 - поставить метку   │"
expect_row 10 " │   2        2            3           │    │       5 - стеpеть метку     │"
expect_row 12 " │                                     │    │   ENTER - ввод              │"
send Enter
[ "$(quit_from_modes_menu)" = 0 ] || fail "no clean end"
echo "1 passed, 0 failed"
