#!/usr/bin/env bash
# The messages outside the screens in the user's language: each case's lines under a Russian
# locale and in the C locale, and the language chosen as gettext chooses it.
. "$(dirname "$0")/tmux_lib.sh"
bin=$(realpath "$1")
work="$E2E_DIR/work"
mkdir -p "$work"

# A Russian locale of the test's own, so that none need be installed.
locales="$E2E_DIR/locales"
mkdir -p "$locales"
localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" 2>/dev/null ||
  [ -e "$locales/ru_RU.UTF-8/LC_CTYPE" ] || fail "localedef made no Russian locale"
readonly russian="LOCPATH=$locales LC_ALL=ru_RU.UTF-8"
# gettext ignores LANGUAGE while the locale is C: the English stays.
readonly english="LC_ALL=C LANGUAGE=ru"

failures=0
mismatch() {
  echo "FAIL: $1"
  echo "  want: $2"
  echo "  got:  $3"
  failures=$((failures + 1))
}

# said SETTINGS STREAM ARGS...: line 1 of what the program writes on STREAM (out or err)
# with SETTINGS in its environment, without a terminal, whatever its exit code.
said() {
  local settings=$1 stream=$2
  shift 2
  if [ "$stream" = out ]; then
    env $settings "$bin" "$@" </dev/null 2>/dev/null | head -n 1 || true
  else
    env $settings "$bin" "$@" </dev/null 2>&1 >/dev/null | head -n 1 || true
  fi
}

printf 'postmachine catalogue 1\nprogram "x"\n1 7\n' >"$work/code.pmc"
printf 'postmachine catalogue 1\nprogram "x"\n1 2 1,1\n' >"$work/addresses.pmc"
printf 'postmachine catalogue 1\nprogram "x"\n1 x\n' >"$work/letter.pmc"
printf 'postmachine catalogue 2\nprogram "x"\n1 6\ncheck [.] -> [.]\n' >"$work/one.pmc"
cp "$work/one.pmc" "$work/two.pmc"

# NAME|STREAM|ARGS|C LOCALE|RUSSIAN, ARGS split at blanks.
cases=(
  "usage|out|--help|usage: postmachine [--record=CAST] [--] [FILE]|использование: postmachine [--record=ЗАПИСЬ] [--] [ФАЙЛ]"
  "unknown option|err|--bogus|postmachine: unknown option --bogus|postmachine: неизвестный параметр --bogus"
  "a bad file|err|$work/code.pmc|postmachine: $work/code.pmc:3: code 7 is not one of 1 to 6|postmachine: $work/code.pmc:3: код 7 — не число от 1 до 6"
  "a word for a number|err|$work/letter.pmc|postmachine: $work/letter.pmc:3: the code is not a plain decimal number: \"x\"|postmachine: $work/letter.pmc:3: код — не простое десятичное число: «x»"
  "a plural in a bad file|err|$work/addresses.pmc|postmachine: $work/addresses.pmc:3: code 2 takes 1 address, not 2|postmachine: $work/addresses.pmc:3: у кода 2 1 адрес, а не 2"
  "a missing folder|err|$work/nowhere/tasks.pmc|postmachine: $work/nowhere/tasks.pmc: there is no folder $work/nowhere|postmachine: $work/nowhere/tasks.pmc: нет папки $work/nowhere"
  "not a terminal|err|$work/one.pmc|postmachine: standard input and output must be a terminal|postmachine: стандартный ввод и вывод должны быть терминалом"
  "a wrong check option|err|--check --steps 0 $work/one.pmc|postmachine: --steps needs a whole number from 1|postmachine: для --steps нужно целое число от 1"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name stream args c_line ru_line <<<"$row"
  # shellcheck disable=SC2086 # ARGS are words
  got=$(said "$english" "$stream" $args)
  [ "$got" = "$c_line" ] || mismatch "$name, C locale" "$c_line" "$got"
  # shellcheck disable=SC2086
  got=$(said "$russian" "$stream" $args)
  [ "$got" = "$ru_line" ] || mismatch "$name, Russian" "$ru_line" "$got"
done

# The check mode's report: the last line counts files and checks, each with its plural form.
for row in "one.pmc|1 file, 1 of 1 check passed|1 файл, пройдено 1 из 1 проверки" \
           "one.pmc two.pmc|2 files, 2 of 2 checks passed|2 файла, пройдено 2 из 2 проверок"; do
  IFS='|' read -r files c_line ru_line <<<"$row"
  # shellcheck disable=SC2086
  got=$(cd "$work" && env $english "$bin" --check $files | tail -n 1)
  [ "$got" = "$c_line" ] || mismatch "the report of $files, C locale" "$c_line" "$got"
  # shellcheck disable=SC2086
  got=$(cd "$work" && env $russian "$bin" --check $files | tail -n 1)
  [ "$got" = "$ru_line" ] || mismatch "the report of $files, Russian" "$ru_line" "$got"
done

# Which settings give which language: LC_ALL before LC_MESSAGES before LANG, LANGUAGE above
# them all but the C locale.
ru_RU="LOCPATH=$locales"
for row in "LANG=ru_RU.UTF-8|ru" "LC_MESSAGES=ru_RU.UTF-8 LANG=C|ru" \
           "LC_MESSAGES=C LANG=ru_RU.UTF-8|en" "LC_ALL=C LC_MESSAGES=ru_RU.UTF-8|en" \
           "LANGUAGE=ru LANG=C|en" "LANGUAGE=de:ru LANG=ru_RU.UTF-8|ru" \
           "LANGUAGE=en LANG=ru_RU.UTF-8|en"; do
  IFS='|' read -r settings want <<<"$row"
  got=$(said "$ru_RU $settings" err --bogus)
  case $got in
    "postmachine: unknown option --bogus") language=en ;;
    "postmachine: неизвестный параметр --bogus") language=ru ;;
    *) language="neither: $got" ;;
  esac
  [ "$language" = "$want" ] || mismatch "$settings" "$want" "$language"
done

# In a terminal: a second postmachine on a file another holds, a failed save (a file-size
# limit the first save passes and the next does not), and the request for a larger window.
for language in english russian; do
  settings=${!language}
  if [ "$language" = english ]; then
    locked="the file is open in another postmachine"
    not_saved="not saved: File too large"
    too_small="Enlarge the terminal window to 80x25"
  else
    locked="файл открыт в другом postmachine"
    not_saved="не сохранено: Файл слишком велик"
    too_small="Увеличьте окно терминала до 80×25"
  fi
  FILE="$work/$language.pmc"
  printf 'postmachine catalogue 1\n# %0600d\n' 0 >"$FILE"
  PROGRAM_ENV="$settings" PROGRAM_PREFIX='ulimit -f 1; trap "" XFSZ;' PROGRAM_ARGS="$FILE" \
    start_at_main_menu "$bin"
  got=$(said "$settings" err "$FILE")
  [ "$got" = "postmachine: $FILE: $locked" ] ||
    mismatch "a second instance, $language" "postmachine: $FILE: $locked" "$got"
  tm resize-window -x 60 -y 20
  wait_for "$too_small"
  tm resize-window -x 80 -y 25
  wait_for "ВАРИАНТЫ РАБОТЫ:"
  give_name "шаг"
  wait_for "ВВОД НОВОЙ ПРОГРАММЫ"
  send 4 Enter 2 Enter 2 Enter 3 Enter 6 Enter Space
  wait_for "КАТАЛОГ НЕ ЗАПИСАН"
  [ "$(quit_from_modes_menu)" = 1 ] || fail "a failed save did not end with exit code 1"
  [ "$(program_stderr)" = "postmachine: $FILE: $not_saved" ] ||
    mismatch "a failed save, $language" "postmachine: $FILE: $not_saved" "$(program_stderr)"
  tm kill-server
done

[ "$failures" = 0 ] || exit 1
echo "1 passed, 0 failed"
