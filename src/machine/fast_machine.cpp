#include "machine/fast_machine.h"

namespace pm {

namespace {

using End = FastStep::End;

// Where an address leads: the command it names, or the end after this step when it names
// none, as FollowAddress has it.
FastStep Then(FastStep step, int address) {
  if (ProgramWords::Contains(address)) {
    step.end = End::kGoOn;
    step.next = static_cast<std::uint8_t>(address);
  } else {
    step.end = End::kEndsAfter;
  }
  return step;
}

FastStep StepOf(int op, int next, int alt, bool marked) {
  FastStep step;
  switch (op) {
    case OpLeft: step.move = -1; return Then(step, next);
    case OpRight: step.move = 1; return Then(step, next);
    case OpJump: return Then(step, marked ? alt : next);
    case OpMark:
    case OpErase:
      if (marked == (op == OpMark)) {
        step.end = End::kFault;
        return step;
      }
      step.flip = 1;
      return Then(step, next);
    case OpStop: step.end = End::kEndsAfter; return step;
    default: return step;  // kEmpty
  }
}

bool UnderHead(TapeWord word) {
  return ((word >> kHeadBit) & 1) != 0;
}

// Does what `step` does to the tape and the head; true when a mark was pushed off. A fault
// and the stop command do nothing here.
inline bool Apply(const FastStep& step, FastState& m) {
  bool lost = false;
  if (step.move < 0) {
    lost = ((m.tape >> (kTapeCellCount - 1)) & 1) != 0;
    m.tape = (m.tape << 1) & kTapeWordMask;
  } else if (step.move > 0) {
    lost = (m.tape & 1) != 0;
    m.tape >>= 1;
  }
  m.tape ^= TapeWord{step.flip} << kHeadBit;
  m.head += step.move;
  return lost;
}

// One step of a run known to go on: the steps up to a loop found.
inline void Advance(const FastProgram& program, FastState& m) {
  const FastStep& step = program.steps[m.command][UnderHead(m.tape)];
  Apply(step, m);
  m.command = step.next;
}

// The step from which a loop of `length` steps runs: a machine `length` steps ahead of
// another meets it first there.
std::int64_t LoopStart(const FastProgram& program, const FastState& start, std::int64_t length) {
  FastState behind = start, ahead = start;
  for (std::int64_t i = 0; i < length; ++i) Advance(program, ahead);
  std::int64_t from = 0;
  while (!behind.SameMachine(ahead)) {
    Advance(program, behind);
    Advance(program, ahead);
    ++from;
  }
  return from;
}

}  // namespace

TapeWord WordOfTape(const TapeCells& tape) {
  TapeWord word = 0;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    if (tape[k] == MarkChar) word |= TapeWord{1} << (k + kHeadBit);
  return word;
}

TapeCells TapeOfWord(TapeWord word) {
  TapeCells tape;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    tape[k] = WordMarked(word, k) ? MarkChar : BlankChar;
  return tape;
}

FastProgram CompileProgram(const ProgramWords& op, const ProgramWords& next,
                           const ProgramWords& alt) {
  FastProgram program;
  for (int p = ProgramWords::kFirst; p <= ProgramWords::kLast; ++p)
    for (int marked = 0; marked < 2; ++marked)
      program.steps[p][marked] = StepOf(op[p], next[p], alt[p], marked != 0);
  return program;
}

FastRun RunFast(const FastProgram& program, const FastState& start, std::int64_t step_limit) {
  FastRun out;
  FastState m = start;
  // Brent's cycle detection: one saved state, compared after every step, saved anew each
  // time the steps since the last save reach a power of two.
  FastState saved = m;
  std::int64_t power = 1, since_saved = 0, steps = 0, mark_lost_at = 0;
  for (;;) {
    const FastStep& step = program.steps[m.command][UnderHead(m.tape)];
    if (step.end == End::kEmpty) {
      out.end = FastRun::End::kEmptyPosition;
      break;
    }
    if (steps >= step_limit) {
      out.end = FastRun::End::kStepLimit;
      break;
    }
    const bool lost = Apply(step, m);
    ++steps;
    if (lost && mark_lost_at == 0) mark_lost_at = steps;
    if (step.end != End::kGoOn) {
      out.end = step.end == End::kFault ? FastRun::End::kFault : FastRun::End::kStopped;
      break;
    }
    m.command = step.next;
    ++since_saved;
    if (m.SameMachine(saved)) {
      out.end = FastRun::End::kLoop;
      out.loop_length = since_saved;
      out.loop_from = LoopStart(program, start, since_saved);
      break;
    }
    if (since_saved == power) {
      saved = m;
      power *= 2;
      since_saved = 0;
    }
  }
  out.steps = steps;
  out.mark_lost_at = mark_lost_at;
  out.last = m;
  return out;
}

}  // namespace pm
