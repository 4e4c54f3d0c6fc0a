#!/usr/bin/env bash
# A class's files graded as a teacher grades them, with every case a class brings: right and
# wrong programs, a draft, a typo in a student's own check, too many programs, two programs of
# one name, names a hair from the tasks', a file that is no catalogue, file names that a
# spreadsheet would evaluate or that are not UTF-8. The report, both grade sheets, the
# self-check and the workbook's cells are compared whole with what the teacher must see
# (tests/check_class/expected).
#   check_class_test.sh PROGRAM [--update]   (--update writes what it got as the expected)
. "$(dirname "$0")/check_lib.sh" "$1"
# The files in the order of their bytes.
export LC_ALL=C
update=${2:-}
here=$(cd "$(dirname "$0")/../check_class" && pwd)

cp -r "$here/class" "$here/tasks.pmc" "$here/self.pmc" "$work/"
# A file from a Windows zip: "Привет.pmc" in CP1251.
cp "$work/class/good.pmc" "$work/class/$(printf '\317\360\350\342\345\362.pmc')"
mkdir -p "$work/got"
cd "$work/class"

# graded NAME CODE ARGS...: stdout into NAME, stderr into NAME.err, and the exit code.
graded() {
  local name=$1 code=$2
  shift 2
  "$program" "$@" > "$work/got/$name" 2> "$work/got/$name.err" < /dev/null
  local got=$?
  [ "$got" = "$code" ] || fail "$name: exit code $got, not $code"
}

graded report.txt 2 --check --tasks ../tasks.pmc *.pmc
graded grades.csv 2 --check --tasks ../tasks.pmc --csv *.pmc
graded grades-semicolon.csv 2 --check --tasks ../tasks.pmc --csv=';' *.pmc
graded self.txt 0 --check ../self.pmc
graded report.json 2 --check --tasks ../tasks.pmc --json *.pmc
graded workbook.txt 2 --check --tasks ../tasks.pmc --xlsx="$work/grades.xlsx" *.pmc
# Beside the workbook, the report is the report.
for output in workbook.txt workbook.txt.err; do
  cmp -s "$work/got/$output" "$work/got/report${output#workbook}" || fail "$output is not the report"
  rm "$work/got/$output"
done
# The workbook as a spreadsheet program finds it: every cell with its type, the frozen header.
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import openpyxl' 2> /dev/null; then
    python=$candidate
    break
  fi
done
if [ -n "$python" ]; then
  "$python" "$here/../support/read_workbook.py" "$work/grades.xlsx" | grep -v '^\["width"' \
    > "$work/got/workbook.cells" || fail "the workbook could not be read back"
else
  echo "SKIP: the workbook is not read back: no python3 with openpyxl"
  cp "$here/expected/workbook.cells" "$work/got/"
fi

# The JSON document is what its schema says, and the schema's check is no formality: the
# document with a field gone, or of another type, is refused.
schema="$here/../../docs/check-result.schema.json"
validator="$here/../support/check_json_schema.py"
if command -v python3 > /dev/null; then
  python3 "$validator" "$schema" "$work/got/report.json" || fail "report.json is not what its schema says"
  for broken in 'del d["files"][0]["tasks"][0]["programs"][0]["checks"][0]["steps"]' \
    'd["files"][0]["tasks"][0]["step_limit"] = "10"' 'del d["same_programs"][0]["programs"][1:]'; do
    python3 -c "import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
$broken
json.dump(d, open(sys.argv[2], 'w', encoding='utf-8'))" "$work/got/report.json" "$work/broken.json"
    python3 "$validator" "$schema" "$work/broken.json" 2> /dev/null &&
      fail "the schema's check passes a document where $broken"
  done
  rm -f "$work/broken.json"
else
  echo "SKIP: report.json is not checked against its schema: no python3"
fi

# Whatever is written is UTF-8, the file names that are not among it escaped.
for file in "$work"/got/*; do
  iconv -f UTF-8 -t UTF-8 "$file" > /dev/null 2>&1 || fail "$(basename "$file") is not UTF-8"
done

if [ "$update" = --update ]; then
  mkdir -p "$here/expected"
  cp "$work"/got/* "$here/expected/"
  echo "updated $here/expected"
  exit 0
fi
for file in "$here"/expected/*; do
  name=$(basename "$file")
  cmp -s "$file" "$work/got/$name" ||
    fail "$name differs from the expected:$(diff -u "$file" "$work/got/$name" | head -60)"
done
finish
