#!/usr/bin/env bash
# postmachine --check --xlsx as a teacher's script runs it: the workbook written beside the
# report or the CSV on stdout, a student's file named like a formula kept as text, and a file
# that is not a workbook (or a FIFO) refused with exit 2 and left as it was.
. "$(dirname "$0")/check_lib.sh" "$1"
reader=$(realpath "$(dirname "$0")/../support/read_workbook.py")

if ! "$program" --help | grep -q -- "--xlsx"; then
  fail "--help does not tell of --xlsx"
fi
cd "$work"
cp "$examples/tasks.pmc" tasks.pmc
printf 'postmachine catalogue 1\nprogram "прибавить единицу"\n1 4 2\n2 6\n' > "=2+3.pmc"
probe=$("$program" --check --xlsx probe.xlsx tasks.pmc 2>&1 >/dev/null)
if [[ "$probe" == *"without workbook support"* ]]; then
  echo "skipped: this postmachine was built without libxlsxwriter"
  exit 0
fi

# run EXPECTED ARGS...: the check mode without a terminal or input, stdout and stderr kept.
run() {
  local expected=$1
  shift
  timeout 60 "$program" "$@" < /dev/null > out 2> err
  local got=$?
  [ "$got" = "$expected" ] || fail "$* exited $got, not $expected: $(cat err)"
}

run 1 --check --tasks tasks.pmc --csv --xlsx=grades.xlsx "=2+3.pmc"
head -c 3 out | od -An -tx1 | grep -q "ef bb bf" || fail "the CSV did not go to stdout with --xlsx"
[ "$(head -c 4 grades.xlsx | od -An -c | tr -d ' ')" = "PK003004" ] || fail "grades.xlsx is no zip"
[ -s err ] && fail "a written workbook said something: $(cat err)"
run 1 --check --tasks tasks.pmc --xlsx grades.xlsx "=2+3.pmc"
grep -q '"прибавить единицу": 0/4' out || fail "the report did not go to stdout with --xlsx"

python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import openpyxl' 2>/dev/null; then python=$candidate; break; fi
done
if [ -n "$python" ]; then
  "$python" "$reader" grades.xlsx > read || fail "the workbook could not be read back"
  grep -qx '\["sheets", \["grades", "checks"\]\]' read || fail "the sheets: $(head -1 read)"
  grep -qx '\["cell", 0, 2, 1, "s", "=2+3.pmc"\]' read || fail "the formula-like name: $(cat read)"
  grep -qx '\["cell", 0, 2, 2, "n", 0\]' read || fail "the grade as a number: $(cat read)"
else
  echo "the workbook is not read back: no python3 with openpyxl"
fi

# What is not a workbook stays as it is, and the report still comes.
printf 'my notes\n' > notes.txt
mkfifo fifo
for target in notes.txt fifo; do
  run 2 --check --tasks tasks.pmc --xlsx "$target" "=2+3.pmc"
  grep -q "^postmachine: $target: " err || fail "the refusal of $target: $(cat err)"
  grep -q '"прибавить единицу": 0/4' out || fail "no report when $target was refused"
done
[ "$(cat notes.txt)" = "my notes" ] || fail "notes.txt changed"
[ -p fifo ] || fail "the FIFO was replaced"
run 2 --check --xlsx "" tasks.pmc
grep -q "usage:" err || fail "an empty --xlsx shows the usage"
leftovers=$(ls -A | grep '^\.postmachine-')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

finish
