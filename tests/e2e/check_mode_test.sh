#!/usr/bin/env bash
# postmachine --check as a script runs it: no terminal, the report on stdout, the unreadable
# files on stderr, the exit codes, and the files left exactly as they were.
. "$(dirname "$0")/check_lib.sh" "$1"

# code EXPECTED ARGS...: runs the check mode without a terminal, keeps stdout and stderr.
code() {
  local expected=$1
  shift
  "$program" "$@" < /dev/null > "$said/out" 2> "$said/err"
  local got=$?
  [ "$got" = "$expected" ] || fail "$* exited $got, not $expected: $(cat "$said/err")"
}

cp "$examples/tasks.pmc" "$work/tasks.pmc"
printf 'postmachine catalogue 1\nprogram "прибавить единицу"\n1 4 2\n2 6\n' > "$work/student.pmc"
printf 'postmachine catalog 2\nprogram "p"\n1 7\n' > "$work/bad.pmc"
# A draft that cannot be read beside a program that can: the draft costs its own column only.
printf 'postmachine catalogue 2\nprogram "p"\n1 7\ncheck [v] -> [v]\nprogram "q"\n1 6\ncheck [v] -> [v]\n' \
  > "$work/draft.pmc"
chmod a-w "$work/tasks.pmc"
before=$(cd "$work" && ls -A && stat -c '%n %s %y %z' . ./* && sha256sum ./*.pmc)

code 0 --check "$work/tasks.pmc"
grep -q "20 of 20 checks passed" "$said/out" || fail "the report of the example tasks: $(cat "$said/out")"
code 1 --check --tasks "$work/tasks.pmc" "$work/student.pmc"
grep -q '"прибавить единицу": 0/4' "$said/out" || fail "the student's report: $(cat "$said/out")"
grep -q 'no program of this name; the file has: "прибавить единицу"' "$said/out" ||
  fail "the missing programs: $(cat "$said/out")"
code 2 --check "$work/student.pmc" "$work/bad.pmc"
grep -q "bad.pmc:1: not a postmachine catalogue" "$said/err" ||
  fail "the bad file on stderr: $(cat "$said/err")"
grep -q "student.pmc: no checks at all" "$said/out" || fail "the good file still reported"
code 1 --check "$work/draft.pmc"
grep -q "draft.pmc:3: code 7" "$said/out" || fail "the draft's fault: $(cat "$said/out")"
grep -q '"q": 1/1' "$said/out" || fail "the program beside the draft: $(cat "$said/out")"
[ -s "$said/err" ] && fail "a draft is no unreadable file: $(cat "$said/err")"
code 2 --check --tasks "$work/tasks.pmc" --csv "$work/none.pmc"
head -c 3 "$said/out" | od -An -tx1 | grep -q "ef bb bf" || fail "the grade sheet has no byte-order mark"
code 2 --check --steps 0 "$work/tasks.pmc"
grep -q "usage:" "$said/err" || fail "wrong use shows the usage"
code 0 --help
grep -q -- "--tasks" "$said/out" || fail "--help tells of --tasks"

after=$(cd "$work" && ls -A && stat -c '%n %s %y %z' . ./* && sha256sum ./*.pmc)
[ "$before" = "$after" ] || fail "the folder changed: $before / $after"
finish
