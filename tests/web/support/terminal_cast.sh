#!/usr/bin/env bash
# The terminal's side of the browser tests of recordings, through the real binary in tmux
# (tests/e2e/tmux_lib.sh):
#   terminal_cast.sh record BINARY CAST  a short lesson recorded into CAST: the help, a
#                                        program typed in and run slowly, the main menu
#                                        left with ESC;
#   terminal_cast.sh replay BINARY CAST  CAST replayed (at 16 times its pace) to its end; prints
#                                        the exit code, then what it said on stderr;
#   terminal_cast.sh play BINARY CAST    the last screen `asciinema play CAST` leaves.
. "$(dirname "$0")/../../e2e/tmux_lib.sh"
binary=$(realpath "$2")
cast=$(realpath -m "$3")

case $1 in
  record)
    PROGRAM_ARGS="--record=$cast"
    start_at_main_menu "$binary"
    send F1
    wait_for "Для продолжения подсказки"
    send Escape
    wait_for "ВАРИАНТЫ РАБОТЫ:"
    give_name "шаг"
    wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
    send 4 Enter 2 Enter 6 Enter
    wait_for "6 - стоп"
    send Space
    wait_for " РЕЖИМЫ РАБОТЫ:"
    # Run slowly, to its end: pauses and looks for a key between the steps.
    send Enter
    wait_for "Автоматический"
    send Enter
    wait_for "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"
    send Down Enter
    wait_for " РЕЖИМЫ РАБОТЫ:"
    send Escape
    wait_for "ВАРИАНТЫ РАБОТЫ:"
    send Escape
    code=$(wait_exit)
    [ "$code" = 0 ] || fail "the recorded session ended with $code: $(program_stderr)"
    ;;
  replay)
    PROGRAM_ARGS="--replay=$cast"
    start_program "$binary"
    # The replay's own keys: four times twice as fast.
    for _ in 1 2 3 4; do send +; done
    code=$(E2E_WAIT_SECONDS=120 wait_exit)
    echo "$code"
    program_stderr
    ;;
  play)
    # asciinema wants a terminal: a pane of its own, whose last screen is printed.
    tm -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
      "asciinema play -i 0.01 -s 100 '$cast' 2>'$E2E_DIR/asciinema.err';
       echo \$? > '$E2E_DIR/asciinema.exit'; sleep 60"
    for _ in $(seq $((E2E_WAIT_SECONDS * 10))); do [ -s "$E2E_DIR/asciinema.exit" ] && break; sleep 0.1; done
    [ "$(cat "$E2E_DIR/asciinema.exit" 2>/dev/null)" = 0 ] ||
      fail "asciinema play failed: $(cat "$E2E_DIR/asciinema.err" 2>/dev/null)"
    screen_text
    ;;
  *) echo "usage: $0 record|replay|play BINARY CAST" >&2; exit 2 ;;
esac
