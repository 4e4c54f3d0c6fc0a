#!/usr/bin/env bash
# What the program writes to stdout without a terminal (the check mode's report and grade
# sheet, --help, --version) either arrives whole or the run fails: exit code 2 and
# "postmachine: standard output: REASON" on stderr, whatever the checks found. A full device,
# a closed stdout, a full file system and a file size limit cut the output short; a pipe
# closed by its reader ends the program by SIGPIPE (or, with SIGPIPE ignored, by EPIPE).
. "$(dirname "$0")/check_lib.sh" "$1"

tasks=$work/tasks.pmc
cp "$examples/tasks.pmc" "$tasks"
student='postmachine catalogue 1\nprogram "прибавить единицу"\n1 4 2\n2 6\n'
printf "$student" > "$work/student.pmc"
printf 'postmachine catalog 1\n' > "$work/bad.pmc"
# A class whose grade sheet (about 6 KB) and report (about 220 KB) exceed the 4 KB limits
# below, and a pipe's buffer.
mkdir "$work/class"
for i in $(seq -w 1 200); do printf "$student" > "$work/class/student_$i.pmc"; done
class=("$work"/class/*.pmc)

# NAME|CODE WHEN ALL IS WRITTEN|ARGUMENTS: the outputs that must arrive whole.
outputs=(
  "report|0|--check $tasks"
  "report of a failing student|1|--check --tasks $tasks $work/student.pmc"
  "report of a class|1|--check --tasks $tasks ${class[*]}"
  "grade sheet of a class|1|--check --tasks $tasks --csv ${class[*]}"
  "grade sheet with an unreadable file|2|--check --tasks $tasks --csv $work/student.pmc $work/bad.pmc"
  "help|0|--help"
  "version|0|--version"
)

# expect WHAT CODE REASON: the last run exited CODE; REASON ("" for none) was told of stdout.
expect() {
  local what=$1 expected=$2 reason=$3 got
  got=$(cat "$said/code")
  [ "$got" = "$expected" ] || fail "$what exited $got, not $expected: $(cat "$said/err")"
  if [ -z "$reason" ]; then
    ! grep -q "standard output" "$said/err" || fail "$what told of stdout: $(cat "$said/err")"
  else
    grep -qx "postmachine: standard output: $reason" "$said/err" ||
      fail "$what did not tell '$reason': $(cat "$said/err")"
  fi
  # The unreadable files are told whatever happened to stdout.
  case $what in *unreadable*)
    grep -q "bad.pmc:1: not a postmachine catalogue" "$said/err" || fail "$what: the bad file not told: $(cat "$said/err")"
    ;;
  esac
}

for row in "${outputs[@]}"; do
  IFS='|' read -r name code line <<< "$row"
  read -ra args <<< "$line"
  # Written to a file: all of it, the ordinary exit code, nothing told.
  "$program" "${args[@]}" < /dev/null > "$said/out" 2> "$said/err"
  echo $? > "$said/code"
  expect "$name to a file" "$code" ""
  [ -s "$said/out" ] || fail "$name to a file wrote nothing"
  cp "$said/out" "$said/whole"

  "$program" "${args[@]}" < /dev/null > /dev/full 2> "$said/err"
  echo $? > "$said/code"
  expect "$name to /dev/full" 2 "No space left on device"

  "$program" "${args[@]}" < /dev/null >&- 2> "$said/err"
  echo $? > "$said/code"
  expect "$name to a closed stdout" 2 "Bad file descriptor"
done

# partial_write WHAT FILE: the last run (of the class's grade sheet) was cut off in FILE.
partial_write() {
  local size whole
  size=$(stat -c %s "$2")
  whole=$(stat -c %s "$said/whole")
  [ "$size" -gt 0 ] && [ "$size" -lt "$whole" ] ||
    fail "$1: $size bytes of $whole written; the test needs a write cut short"
  cmp -s -n "$size" "$2" "$said/whole" || fail "$1: the part written is not the sheet's start"
}
"$program" --check --tasks "$tasks" --csv "${class[@]}" > "$said/whole" 2> /dev/null

# A file size limit of 4 KB (EFBIG, SIGXFSZ ignored): part of the sheet goes, then the
# next write fails.
(
  ulimit -f 4
  trap '' XFSZ
  "$program" --check --tasks "$tasks" --csv "${class[@]}" > "$work/limited.csv" 2> "$said/err"
  echo $? > "$said/code"
)
expect "the grade sheet past a file size limit" 2 "File too large"
partial_write "the grade sheet past a file size limit" "$work/limited.csv"

# A file system of 4 KB, in a mount namespace of its own (as an ordinary user through a
# user namespace, as root without one if a user namespace is refused).
mkdir "$work/small"
full_disk() {
  mount -t tmpfs -o size=4k tmpfs "$work/small" 2> "$said/mount" || exit 99
  "$program" --check --tasks "$tasks" --csv "${class[@]}" > "$work/small/grades.csv" 2> "$said/err"
  echo $? > "$said/code"
  cp "$work/small/grades.csv" "$work/grades.csv"
}
export -f full_disk
export program tasks work said
mounted=no
for namespace in "unshare -rm" "unshare -m"; do
  rm -f "$said/code"
  $namespace bash -c "class=(\"\$work\"/class/*.pmc); full_disk" 2> "$said/unshare"
  [ -e "$said/code" ] && mounted=yes && break
done
if [ "$mounted" = yes ]; then
  expect "the grade sheet on a full file system" 2 "No space left on device"
  partial_write "the grade sheet on a full file system" "$work/grades.csv"
else
  echo "SKIP: the grade sheet on a full file system: no tmpfs could be mounted:" \
    "$(cat "$said/unshare" "$said/mount" 2> /dev/null | head -2)"
fi

# A write that fails only when stdout is closed (the build's failing_close library, preloaded,
# makes that close fail with EIO): all the bytes arrived, and yet the run fails.
shim=${POSTMACHINE_FAILING_CLOSE:-}
if [ -n "$shim" ]; then
  for args in "--version" "--check --tasks $tasks --csv ${class[*]}"; do
    read -ra args <<< "$args"
    LD_PRELOAD=$shim "$program" "${args[@]}" > "$said/out" 2> "$said/err"
    echo $? > "$said/code"
    expect "${args[0]} with a failing close" 2 "Input/output error"
    "$program" "${args[@]}" 2> /dev/null | cmp -s - "$said/out" ||
      fail "${args[0]} with a failing close did not write all of it"
  done
else
  echo "SKIP: a failing close of stdout: POSTMACHINE_FAILING_CLOSE names no failing_close library"
fi

# A reader that has closed the pipe before the program writes: a FIFO tells the writing side
# when. With SIGPIPE as it comes the program dies of it; with SIGPIPE ignored the write fails
# with EPIPE, which is told.
for disposition in default ignored; do
  rm -f "$work/ready" "$said/code"
  mkfifo "$work/ready"
  {
    read -r _ < "$work/ready"
    [ "$disposition" = ignored ] && trap '' PIPE
    "$program" --check --tasks "$tasks" "${class[@]}" 2> "$said/err"
    echo $? > "$said/code"
  } | {
    exec 0<&-
    echo > "$work/ready"
  }
  if [ "$disposition" = default ]; then
    code=$(cat "$said/code")
    [ "$code" -gt 128 ] && [ "$(kill -l "$code")" = PIPE ] ||
      fail "the report into a closed pipe exited $code, not by SIGPIPE: $(cat "$said/err")"
  else
    expect "the report into a closed pipe, SIGPIPE ignored" 2 "Broken pipe"
  fi
done

finish
