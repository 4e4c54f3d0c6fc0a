#!/usr/bin/env bash
# Writes the fuzzer's starting inputs: one key stream per screen, as pairs of (gap, key byte).
# A gap counts 40 ms of virtual time. Run it again after changing the streams below.
set -euo pipefail
out="$(dirname "$0")/corpus"
rm -rf "$out"
mkdir -p "$out"

gap=1
bytes=""
pair() { bytes+=$(printf '\\x%02x\\x%02x' "$gap" "$1"); gap=1; }
# keys WORD...: ESC ENTER SPACE BS UP DOWN LEFT RIGHT F1, WAIT:n (the next gap), or "=text".
keys() {
  for word in "$@"; do
    case $word in
      ESC) pair 27 ;;
      ENTER) pair 13 ;;
      SPACE) pair 32 ;;
      BS) pair 8 ;;
      F1) pair 0; gap=0; pair 59 ;;
      UP) pair 0; gap=0; pair 72 ;;
      DOWN) pair 0; gap=0; pair 80 ;;
      LEFT) pair 0; gap=0; pair 75 ;;
      RIGHT) pair 0; gap=0; pair 77 ;;
      WAIT:*) gap=${word#WAIT:} ;;
      =*) text=${word#=}; for ((i = 0; i < ${#text}; i++)); do pair "$(printf '%d' "'${text:i:1}")"; done ;;
      *) echo "unknown key word $word" >&2; exit 1 ;;
    esac
  done
}
stream() {
  local name=$1
  shift
  bytes=""
  gap=1
  keys "$@"
  printf '%b' "$bytes" >"$out/$name"
}

stream intro_both_pages =x =y ESC
stream main_menu_help ESC F1 =a ESC F1 ESC DOWN UP ESC
stream modes_menu_and_help ESC ENTER F1 ESC DOWN ENTER ESC ESC ESC
stream refused_without_data ESC ENTER ENTER WAIT:50 ESC ESC
stream editor_marks_and_refusal ESC ENTER DOWN ENTER DOWN DOWN RIGHT DOWN LEFT UP UP F1 ESC ESC ESC ESC
stream run_modes_and_speed_help ESC ENTER DOWN ENTER DOWN ESC ENTER F1 ESC ENTER F1 ESC DOWN ESC ESC ESC ESC
stream fast_run_aligned ESC ENTER DOWN ENTER DOWN RIGHT DOWN RIGHT DOWN ESC ENTER ENTER ENTER \
  WAIT:200 =k ESC ESC
stream slow_run_stopped ESC ENTER DOWN ENTER DOWN ESC ENTER ENTER DOWN ENTER WAIT:250 =k ESC ESC
stream step_run ESC ENTER DOWN ENTER DOWN ESC ENTER DOWN ENTER WAIT:5 ENTER WAIT:5 RIGHT WAIT:5 ESC ESC
stream entry_new_program ESC DOWN ENTER =prog ENTER =4 ENTER =2 ENTER =2 ENTER =3 ENTER =6 ENTER SPACE \
  ENTER DOWN ENTER WAIT:5 ENTER WAIT:5 ENTER WAIT:5 ENTER ESC ESC
stream entry_field_errors ESC DOWN ENTER =e ENTER ENTER WAIT:30 =12a ENTER WAIT:30 =7 ENTER WAIT:30 \
  =\$1F ENTER =-0 ENTER ESC
stream entry_check_fails ESC DOWN ENTER =f ENTER =3 ENTER =2 ENTER =5 ENTER =6 ENTER SPACE =k ESC DOWN ENTER \
  =f ENTER ESC
stream entry_restore_and_delete ESC DOWN ENTER =r ENTER =6 ENTER SPACE ESC DOWN ENTER =r ENTER =u ENTER ESC \
  DOWN ENTER =r ENTER =x =d WAIT:50 =s ENTER ESC ESC
stream entry_jump_and_abandon ESC DOWN ENTER =j ENTER =3 ENTER =1 ENTER =1 ENTER =5 ENTER =1 ENTER ESC ESC
stream user_fault ESC DOWN ENTER =u ENTER =5 ENTER =1 ENTER SPACE ENTER ENTER ENTER WAIT:100 =k ESC ESC
stream farewell ESC ESC
