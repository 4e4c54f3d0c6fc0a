#include "support/reference_runner.h"

#include <algorithm>

#include "machine/tape.h"

namespace pm {

namespace {

using Ended = CheckOutcome::Ended;
using Verdict = CheckOutcome::Verdict;

// A command as the program executed it before its rules were stated once, for both machines,
// as the steps of machine/fast_machine.h: kept as it was, so that the tests hold today's
// ExecuteOnTape and the checks' machine against a statement of the rules of their own.
bool FollowAddress(MachineState& st, int address) {
  if (!ProgramWords::Contains(address)) return false;
  st.CurCmd = static_cast<std::int16_t>(address);
  return true;
}

}  // namespace

Executed ReferenceExecuteOnTape(MachineState& st) {
  using End = Executed::End;
  Executed done;
  const int op = st.WorkOp[st.CurCmd];
  auto went_on = [&](bool on) {
    done.end = on ? End::kGoOn : End::kEnded;
    return done;
  };
  switch (op) {
    case OpLeft:
      done.moved = -1;
      done.tape_changed = true;
      done.mark_lost = ShiftTapeForHeadLeft(st.Tape);
      return went_on(FollowAddress(st, st.WorkNext[st.CurCmd]));
    case OpRight:
      done.moved = 1;
      done.tape_changed = true;
      done.mark_lost = ShiftTapeForHeadRight(st.Tape);
      return went_on(FollowAddress(st, st.WorkNext[st.CurCmd]));
    case OpJump:
      return went_on(FollowAddress(
          st, st.Tape[0] == BlankChar ? st.WorkNext[st.CurCmd] : st.WorkAlt[st.CurCmd]));
    case OpMark:
    case OpErase:
      done.tape_changed = PutCell(st.Tape, op == OpMark ? MarkChar : BlankChar);
      if (!done.tape_changed) {
        done.end = End::kFault;
        return done;
      }
      return went_on(FollowAddress(st, st.WorkNext[st.CurCmd]));
    case OpStop: done.end = End::kEnded; return done;
    default: return done;  // no command here: the same position runs again next turn
  }
}

namespace {

// The machine of a check: the working program and the tape, and how far the head has gone
// from the start cell (the machine shifts the tape instead of moving the head).
struct Machine {
  MachineState st;
  std::int64_t head = 0;

  bool SameState(const Machine& other) const {
    return st.CurCmd == other.st.CurCmd && st.Tape == other.st.Tape;
  }
  bool EmptyPosition() const {
    const int op = st.WorkOp[st.CurCmd];
    return op < OpLeft || op > OpStop;
  }
  Executed Step() {
    const Executed done = ReferenceExecuteOnTape(st);
    head += done.moved;
    return done;
  }
};

Machine Load(const CatalogueProgram& program, const TapePicture& before) {
  Machine m;
  for (std::size_t i = 0; i < program.op.size() && i < static_cast<std::size_t>(kMaxCommands);
       ++i) {
    const int p = static_cast<int>(i) + 1;
    m.st.WorkOp[p] = program.op[i];
    m.st.WorkNext[p] = program.next[i];
    m.st.WorkAlt[p] = program.alt[i];
  }
  for (std::size_t i = 0; i < before.marked.size(); ++i)
    if (before.marked[i]) m.st.Tape[static_cast<int>(i) - before.head] = MarkChar;
  m.st.CurCmd = 1;
  return m;
}

// The step from which a loop of `length` steps runs: a machine `length` steps ahead of
// another meets it first there.
std::int64_t LoopStart(const Machine& start, std::int64_t length) {
  Machine behind = start, ahead = start;
  for (std::int64_t i = 0; i < length; ++i) ahead.Step();
  std::int64_t from = 0;
  while (!behind.SameState(ahead)) {
    behind.Step();
    ahead.Step();
    ++from;
  }
  return from;
}

// The cell at `position` from the start cell at the end of the run.
bool MarkedAt(const Machine& m, std::int64_t position) {
  const std::int64_t k = position - m.head;
  if (k < TapeCells::kFirst || k > TapeCells::kLast) return false;  // pushed off, or never on
  return m.st.Tape[static_cast<int>(k)] == MarkChar;
}

// The cells at the end from the first written cell of the tape before (or the first mark, or
// the head, if further left) to the last of them, the last mark and the head.
TapePicture EndTape(const Machine& m, const CatalogueCheck& check, int& from) {
  std::int64_t first = -check.before.head;
  std::int64_t last =
      first +
      static_cast<std::int64_t>(std::max(check.before.marked.size(), check.after.marked.size())) -
      1;
  first = std::min(first, m.head);
  last = std::max(last, m.head);
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    if (m.st.Tape[k] == MarkChar) {
      first = std::min(first, k + m.head);
      last = std::max(last, k + m.head);
    }
  TapePicture picture;
  for (std::int64_t p = first; p <= last; ++p) picture.marked.push_back(MarkedAt(m, p));
  picture.head = static_cast<int>(m.head - first);
  from = static_cast<int>(first + check.before.head);
  return picture;
}

Verdict CompareAligned(const Machine& m, const CatalogueCheck& check) {
  const std::int64_t origin = -check.before.head;  // where AFTER's first cell stands
  const auto& want = check.after.marked;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (MarkedAt(m, origin + static_cast<std::int64_t>(i)) != want[i]) return Verdict::kWrongCells;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k) {
    if (m.st.Tape[k] != MarkChar) continue;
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

Verdict ComparePattern(const Machine& m, const CatalogueCheck& check) {
  std::vector<bool> cells;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    cells.push_back(m.st.Tape[k] == MarkChar);
  return MarksOf(cells) == MarksOf(check.after.marked) ? Verdict::kPassed : Verdict::kWrongPattern;
}

}  // namespace

CheckOutcome ReferenceRunCheck(const CatalogueProgram& program, const CatalogueCheck& check,
                               std::int64_t step_limit) {
  const Machine start = Load(program, check.before);
  Machine m = start;
  CheckOutcome out;
  out.step_limit = step_limit;
  // Brent's cycle detection: one saved state, compared after every step, saved anew each
  // time the steps since the last save reach a power of two.
  Machine saved = m;
  std::int64_t power = 1, since_saved = 0;
  for (;;) {
    if (m.EmptyPosition()) {
      out.ended = Ended::kEmptyPosition;
      break;
    }
    if (out.steps >= step_limit) {
      out.ended = Ended::kStepLimit;
      break;
    }
    const Executed done = m.Step();
    ++out.steps;
    if (done.mark_lost && out.mark_lost_at == 0) out.mark_lost_at = out.steps;
    if (done.end == Executed::End::kEnded) {
      out.ended = Ended::kStopped;
      break;
    }
    if (done.end == Executed::End::kFault) {
      out.ended = Ended::kFault;
      break;
    }
    ++since_saved;
    if (m.SameState(saved)) {
      out.ended = Ended::kLoop;
      out.loop_length = since_saved;
      out.loop_from = LoopStart(start, since_saved);
      break;
    }
    if (since_saved == power) {
      saved = m;
      power *= 2;
      since_saved = 0;
    }
  }
  out.command = m.st.CurCmd;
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
