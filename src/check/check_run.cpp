#include "check/check_run.h"

#include <algorithm>
#include <stdexcept>

#include "machine/fast_machine.h"

namespace pm {

namespace {

using Ended = CheckOutcome::Ended;
using Verdict = CheckOutcome::Verdict;

// The program as the working program holds it (the commands a program has room for, the
// rest empty), then as the fast machine's table.
FastProgram Compile(const CatalogueProgram& program) {
  ProgramWords op, next, alt;
  for (std::size_t i = 0; i < program.op.size() && i < static_cast<std::size_t>(kMaxCommands);
       ++i) {
    const int p = static_cast<int>(i) + 1;
    op[p] = program.op[i];
    next[p] = program.next[i];
    alt[p] = program.alt[i];
  }
  return CompileProgram(op, next, alt);
}

// The tape before, the head over its bracketed cell. A mark beyond the tape's reach is a
// fault of the caller, as a cell outside the machine's tape is everywhere.
FastState Load(const TapePicture& before) {
  FastState m;
  for (std::size_t i = 0; i < before.marked.size(); ++i) {
    if (!before.marked[i]) continue;
    const int k = static_cast<int>(i) - before.head;
    if (!TapeCells::Contains(k)) throw std::out_of_range("table index outside its bounds");
    m.tape |= TapeWord{1} << (k + kHeadBit);
  }
  m.command = 1;
  return m;
}

// The cell at `position` from the start cell at the end of the run.
bool MarkedAt(const FastState& m, std::int64_t position) {
  const std::int64_t k = position - m.head;
  if (k < TapeCells::kFirst || k > TapeCells::kLast) return false;  // pushed off, or never on
  return WordMarked(m.tape, static_cast<int>(k));
}

// The cells at the end from the first written cell of the tape before (or the first mark, or
// the head, if further left) to the last of them, the last mark and the head.
TapePicture EndTape(const FastState& m, const CatalogueCheck& check, int& from) {
  std::int64_t first = -check.before.head;
  std::int64_t last =
      first +
      static_cast<std::int64_t>(std::max(check.before.marked.size(), check.after.marked.size())) -
      1;
  first = std::min(first, m.head);
  last = std::max(last, m.head);
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    if (WordMarked(m.tape, k)) {
      first = std::min(first, k + m.head);
      last = std::max(last, k + m.head);
    }
  TapePicture picture;
  for (std::int64_t p = first; p <= last; ++p) picture.marked.push_back(MarkedAt(m, p));
  picture.head = static_cast<int>(m.head - first);
  from = static_cast<int>(first + check.before.head);
  return picture;
}

Verdict CompareAligned(const FastState& m, const CatalogueCheck& check) {
  const std::int64_t origin = -check.before.head;  // where AFTER's first cell stands
  const auto& want = check.after.marked;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (MarkedAt(m, origin + static_cast<std::int64_t>(i)) != want[i]) return Verdict::kWrongCells;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k) {
    if (!WordMarked(m.tape, k)) continue;
    const std::int64_t i = k + m.head - origin;
    if (i < 0 || i >= static_cast<std::int64_t>(want.size())) return Verdict::kWrongCells;
  }
  if (check.after.head >= 0 && m.head != origin + check.after.head) return Verdict::kWrongHead;
  return Verdict::kPassed;
}

// The marks from the first to the last, as a row of cells.
std::vector<bool> MarksOf(const std::vector<bool>& cells) {
  const auto first = std::find(cells.begin(), cells.end(), true);
  if (first == cells.end()) return {};
  const auto last = std::find(cells.rbegin(), cells.rend(), true).base();
  return {first, last};
}

Verdict ComparePattern(const FastState& m, const CatalogueCheck& check) {
  std::vector<bool> cells;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    cells.push_back(WordMarked(m.tape, k));
  return MarksOf(cells) == MarksOf(check.after.marked) ? Verdict::kPassed : Verdict::kWrongPattern;
}

Ended EndedOf(FastRun::End end) {
  switch (end) {
    case FastRun::End::kStopped: return Ended::kStopped;
    case FastRun::End::kFault: return Ended::kFault;
    case FastRun::End::kLoop: return Ended::kLoop;
    case FastRun::End::kEmptyPosition: return Ended::kEmptyPosition;
    case FastRun::End::kStepLimit: break;
  }
  return Ended::kStepLimit;
}

}  // namespace

CheckOutcome RunCheck(const CatalogueProgram& program, const CatalogueCheck& check,
                      std::int64_t step_limit) {
  const FastProgram table = Compile(program);
  const FastRun run = RunFast(table, Load(check.before), step_limit);
  const FastState& m = run.last;
  CheckOutcome out;
  out.step_limit = step_limit;
  out.ended = EndedOf(run.end);
  out.steps = run.steps;
  out.loop_from = run.loop_from;
  out.loop_length = run.loop_length;
  out.mark_lost_at = run.mark_lost_at;
  out.command = m.command;
  out.tape = EndTape(m, check, out.tape_from);
  if (check.kind == CatalogueCheck::Kind::kFault)
    out.verdict = out.ended == Ended::kFault ? Verdict::kPassed : Verdict::kNoFault;
  else if (out.ended != Ended::kStopped)
    out.verdict = Verdict::kNoStop;
  else if (check.kind == CatalogueCheck::Kind::kShifted)
    out.verdict = ComparePattern(m, check);
  else
    out.verdict = CompareAligned(m, check);
  return out;
}

}  // namespace pm
