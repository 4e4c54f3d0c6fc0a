#!/usr/bin/env bash
# A class graded on one thread and on eight: slow files (programs that run to the step limit)
# first, fast ones after them, files that cannot be read among them. Whatever finishes first,
# the report, the grade sheet, the workbook's sheets, stderr, the exit code and the folder of
# reports for each student are the same byte for byte. Then the folder of reports as a
# teacher meets it: a second run refused while the reports are there, --force, two files of
# one name from two folders.
#   check_jobs_test.sh PROGRAM
. "$(dirname "$0")/check_lib.sh" "$1"
# The files in the order of their bytes.
export LC_ALL=C
here=$(cd "$(dirname "$0")/../check_class" && pwd)

cp -r "$here/class" "$here/tasks.pmc" "$work/"
# A binary counter under the tasks' first name: it never stops and never repeats a state.
slow='program "прибавить единицу"
1 3 5,2
2 5 3
3 1 4
4 1 1
5 4 6
6 2 7
7 3 8,9
8 4 9
9 2 10
10 2 11
11 3 12,9
12 1 13
13 1 14
14 1 1'
for n in 1 2 3; do printf 'postmachine catalogue 2\n%s\n' "$slow" > "$work/class/slow$n.pmc"; done
cd "$work/class"
files=(slow1.pmc slow2.pmc good.pmc missing.pmc =1+1.pmc draft.pmc slow3.pmc near.pmc
  own-check-typo.pmc thirty-one.pmc two.pmc unreadable.pmc wrong.pmc)

# graded NAME JOBS ARGS...: stdout into NAME.JOBS, stderr into NAME.JOBS.err, the exit code
# into NAME.JOBS.code.
graded() {
  local name=$1 jobs=$2
  shift 2
  "$program" --check --jobs "$jobs" --steps 2000000 --tasks ../tasks.pmc "$@" \
    > "$work/$name.$jobs" 2> "$work/$name.$jobs.err" < /dev/null
  echo $? > "$work/$name.$jobs.code"
}

workbook=false
"$program" --check --xlsx="$work/probe.xlsx" good.pmc > /dev/null 2>&1
[ -s "$work/probe.xlsx" ] && workbook=true
for jobs in 1 8; do
  graded report "$jobs" --feedback "$work/reports.$jobs" "${files[@]}"
  graded csv "$jobs" --csv "${files[@]}"
  if $workbook; then
    graded workbook "$jobs" --xlsx="$work/book.$jobs.xlsx" "${files[@]}"
    # The sheets and the archive's other parts; the time it was made aside.
    python3 - "$work/book.$jobs.xlsx" > "$work/book.$jobs.parts" << 'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as book:
    for name in sorted(book.namelist()):
        if name != "docProps/core.xml":
            print(name)
            print(book.read(name).decode("utf-8"))
EOF
  fi
done
for kind in report csv; do
  for end in "" .err .code; do
    cmp -s "$work/$kind.1$end" "$work/$kind.8$end" || fail "$kind$end differs between 1 and 8 jobs"
  done
done
if $workbook; then
  cmp -s "$work/book.1.parts" "$work/book.8.parts" || fail "the workbooks differ"
  for end in "" .err .code; do
    cmp -s "$work/workbook.1$end" "$work/report.1$end" || fail "the workbook run's $end"
  done
fi
diff -r "$work/reports.1" "$work/reports.8" > /dev/null || fail "the reports' folders differ"
[ "$(cat "$work/report.1.code")" = 2 ] || fail "exit code $(cat "$work/report.1.code"), not 2"
# The files in the order named.
order=$(grep -o -E '^[^ :]+\.pmc[: ]' "$work/report.8" | tr -d ': ' | tr '\n' ' ')
[ "$order" = "${files[*]} " ] || fail "the report's order: $order"
[ "$(cat "$work/report.8.err")" = "postmachine: missing.pmc: No such file or directory
postmachine: unreadable.pmc:1: not a postmachine catalogue: the first line must be \"postmachine catalogue 1\"" ] ||
  fail "stderr: $(cat "$work/report.8.err")"

# A report for each file, each its part of the class's report and its own count; a student's
# report names no other student's file, so the class report's "the same program as in" lines
# are not in it.
reports="$work/reports.8"
[ "$(ls "$reports" | tr '\n' ' ')" = "=1+1.txt draft.txt good.txt missing.txt near.txt own-check-typo.txt slow1.txt slow2.txt slow3.txt thirty-one.txt two.txt unreadable.txt wrong.txt " ] ||
  fail "the reports: $(ls -A "$reports")"
for file in "${files[@]}"; do
  report="$reports/${file%.pmc}.txt"
  part=$(head -n -1 "$report")
  grep -q -F -x -- "$(head -n 1 "$report")" "$work/report.8" || fail "$report's first line"
  grep -q "the same program as in" "$report" && fail "$report names other students' files"
  case "$(grep -v "the same program as in" "$work/report.8")" in
    *"$part"*) ;;
    *) fail "$report is not the class report's part: $(cat "$report")" ;;
  esac
  tail -n 1 "$report" | grep -q -E '^1 file, [0-9]+ of [0-9]+ checks? passed' || fail "$report's count"
done
grep -q -x "1 file, 0 of 7 checks passed; 1 file could not be read" "$reports/missing.txt" ||
  fail "the missing file's report: $(cat "$reports/missing.txt")"

# Run again: refused while the reports are there, nothing written, the reports named.
before=$(cd "$reports" && ls -A --full-time && sha256sum ./*)
"$program" --check --tasks ../tasks.pmc --feedback "$reports" good.pmc wrong.pmc new.pmc \
  > "$work/again" 2> "$work/again.err" < /dev/null
code=$?
[ "$code" = 2 ] || fail "a second run exited $code"
[ -s "$work/again" ] && fail "a refused run reported: $(cat "$work/again")"
[ "$(cat "$work/again.err")" = "postmachine: $reports/good.txt: is there already (--force replaces it)
postmachine: $reports/wrong.txt: is there already (--force replaces it)" ] ||
  fail "the refusal: $(cat "$work/again.err")"
[ "$(cd "$reports" && ls -A --full-time && sha256sum ./*)" = "$before" ] || fail "a report changed"
# With --force they are replaced: good.pmc now graded on its own checks.
"$program" --check --feedback "$reports" --force good.pmc > /dev/null 2>&1 < /dev/null
grep -q -x "good.pmc: no checks at all" "$reports/good.txt" || fail "--force: $(cat "$reports/good.txt")"
ls -A "$reports" | grep -q '^\.' && fail "a temporary file left: $(ls -A "$reports")"

# Two files of one name in two folders: refused, the folder not even made.
mkdir ../other && cp good.pmc ../other/good.pmc
"$program" --check --feedback "$work/new" good.pmc wrong.pmc ../other/good.pmc \
  > "$work/twice" 2> "$work/twice.err" < /dev/null
code=$?
[ "$code" = 2 ] || fail "two of one name exited $code"
[ "$(cat "$work/twice.err")" = "postmachine: ../other/good.pmc: its report would be $work/new/good.txt, as that of good.pmc" ] ||
  fail "two of one name: $(cat "$work/twice.err")"
[ -e "$work/new" ] && fail "the folder was made for a refused run"

finish
