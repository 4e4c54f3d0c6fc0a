#include "machine/fast_machine.h"

#include <algorithm>

namespace pm {

namespace {

using End = FastStep::End;

// Where an address leads: the command it names, or the end after this step when it names
// none (below 1 or above 30): the command that pointed out of the program stays current.
FastStep Then(FastStep step, int address) {
  if (ProgramWords::Contains(address)) {
    step.end = End::kGoOn;
    step.next = static_cast<std::uint8_t>(address);
  } else {
    step.end = End::kEndsAfter;
  }
  return step;
}

}  // namespace

FastStep CommandStep(int op, int next, int alt, bool marked) {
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

namespace {

FastStep WithAction(FastStep step) {
  using Action = FastStep::Action;
  step.action = step.end != End::kGoOn ? Action::kLeave
                : step.move < 0        ? Action::kLeft
                : step.move > 0        ? Action::kRight
                : step.flip != 0       ? Action::kFlip
                                       : Action::kStay;
  return step;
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

// The steps of a run between two saves of the cycle detector: at most `budget` of them, each
// one that goes on, the state compared with the saved one after each. Leaves at the first
// step that ends the run (not done), at the loop found or with the budget spent; returns the
// steps done. Locals only, so that the compiler keeps them all in registers.
struct Inner {
  std::int64_t done = 0;
  std::int64_t first_lost = 0;  // the step (1-based in these) that pushed a mark off; 0: none
  bool loop = false;
  bool leave = false;  // at a step that ends the run, not done
};

Inner RunSteps(const FastProgram& program, FastState& m, std::int64_t budget, bool lost_before,
               const FastState& saved) {
  using Action = FastStep::Action;
  constexpr TapeWord kHead = TapeWord{1} << kHeadBit;
  constexpr TapeWord kFarLeft = TapeWord{1} << (kTapeCellCount - 1);
  Inner out;
  TapeWord tape = m.tape;
  std::int64_t head = m.head;
  unsigned at = 2u * static_cast<unsigned>(m.command) + UnderHead(tape);
  const unsigned saved_at = 2u * static_cast<unsigned>(saved.command);
  const TapeWord saved_tape = saved.tape;
  std::int64_t left = budget, lost_left = 0;
  bool lost = lost_before;
  while (left > 0) {
    const Action action = program.action[at];
    if (action == Action::kLeft) {
      if ((tape & kFarLeft) != 0 && !lost) {
        lost = true;
        lost_left = left;
      }
      tape = (tape << 1) & kTapeWordMask;
      --head;
    } else if (action == Action::kRight) {
      if ((tape & 1) != 0 && !lost) {
        lost = true;
        lost_left = left;
      }
      tape >>= 1;
      ++head;
    } else if (action == Action::kFlip) {
      tape ^= kHead;
    } else if (action == Action::kLeave) {
      out.leave = true;
      break;
    }
    const unsigned next = program.next_entry[at];
    at = next | UnderHead(tape);
    --left;
    if (next == saved_at && tape == saved_tape) {
      out.loop = true;
      break;
    }
  }
  m.command = static_cast<int>(at >> 1);
  m.tape = tape;
  m.head = head;
  out.done = budget - left;
  if (lost_left != 0) out.first_lost = budget - lost_left + 1;
  return out;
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
      program.steps[p][marked] = WithAction(CommandStep(op[p], next[p], alt[p], marked != 0));
  for (int p = 0; p <= kProgramSize; ++p)
    for (int marked = 0; marked < 2; ++marked) {
      const FastStep& step = program.steps[p][marked];
      program.action[2 * p + marked] = step.action;
      program.next_entry[2 * p + marked] = static_cast<std::uint8_t>(2 * step.next);
    }
  return program;
}

FastRun RunFast(const FastProgram& program, const FastState& start, std::int64_t step_limit) {
  FastRun out;
  // Brent's cycle detection: one saved state, compared after every step, saved anew each
  // time the steps since the last save reach a power of two.
  FastState saved = start, m = start;
  std::int64_t power = 1, since_saved = 0, steps = 0, mark_lost_at = 0;
  for (;;) {
    // The steps to the next save or to the limit, whichever comes first.
    const std::int64_t budget =
        std::max<std::int64_t>(0, std::min(power - since_saved, step_limit - steps));
    const Inner inner = RunSteps(program, m, budget, mark_lost_at != 0, saved);
    if (inner.first_lost != 0) mark_lost_at = steps + inner.first_lost;
    steps += inner.done;
    since_saved += inner.done;
    if (inner.leave) {
      // The stop command, an address out of the program, a fault or an empty position: done
      // here as it ends the run.
      const FastStep& step = program.steps[m.command][UnderHead(m.tape)];
      if (step.end == End::kEmpty) {
        out.end = FastRun::End::kEmptyPosition;
        break;
      }
      const bool lost = Apply(step, m);
      ++steps;
      if (lost && mark_lost_at == 0) mark_lost_at = steps;
      out.end = step.end == End::kFault ? FastRun::End::kFault : FastRun::End::kStopped;
      break;
    }
    if (inner.loop) {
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
    if (steps >= step_limit) {
      out.end = program.steps[m.command][UnderHead(m.tape)].end == End::kEmpty
                    ? FastRun::End::kEmptyPosition
                    : FastRun::End::kStepLimit;
      break;
    }
  }
  out.steps = steps;
  out.mark_lost_at = mark_lost_at;
  out.last = m;
  return out;
}

}  // namespace pm
