#!/usr/bin/env bash
# The built-in program end to end: three marks set in the editor, a fast run to the stop,
# the result of four marks aligned under the head, a key back to the modes menu.
. "$(dirname "$0")/tmux_lib.sh"

start_at_main_menu "$(realpath "$1")"
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Enter
wait_for "ОШИБКА : НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ"
wait_for " РЕЖИМЫ РАБОТЫ:"

send Down Enter
wait_for "Поставить метку"
send Down Right Down Right Down
expect_row 3 "│    │    │    │    │    │ v  │ v  │ v  │    │    │    │    │    │    │    │   │"
send Escape
wait_for " РЕЖИМЫ РАБОТЫ:"

send Enter
wait_for "Автоматический"
send Enter
wait_for "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"
send Enter
wait_for "Номеp адpеса пеpехода"
# Ten commands at 500 ms each, then the slide of the result under the head.
wait_for "│    │    │    │    │    │    │    │ v  │ v  │ v  │ v  │    │    │    │    │   │" 30
expect_row 20 "│  23    ►       стоп                         6                  -     ◄       │"

send Space
wait_for " РЕЖИМЫ РАБОТЫ:"
send Escape
wait_for "ВАРИАНТЫ РАБОТЫ:"
send Escape
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
echo "1 passed, 0 failed"
