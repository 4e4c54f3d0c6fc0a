// The machine of the checks: the same commands as ExecuteOnTape, run many millions of times a
// second. The 101 cells of the tape are the low bits of one 128-bit word, the cell under the
// head always at bit kHeadBit, so that a step of the head is a shift of the word (the cell
// shifted past the far end is lost, as on the tape of the screens) and a mark or an erase
// flips one bit. The program is a table of what each command does on an empty and on a marked
// cell, the next command already looked up, so that a step is one load and a few operations
// on the word. The run screens execute the same steps through ExecuteOnTape (machine/tape.h),
// one at a time on the tape they show; the unit tests hold both against the runner the checks
// had before, on random programs and tapes.
// Pure code: nothing drawn, no file.
#pragma once

#include <cstdint>

#include "machine/state.h"

namespace pm {

using TapeWord = unsigned __int128;

inline constexpr int kTapeCellCount = TapeCells::kLast - TapeCells::kFirst + 1;
// Cell k of the tape (-50..50) stands at bit k + kHeadBit.
inline constexpr int kHeadBit = -TapeCells::kFirst;
inline constexpr TapeWord kTapeWordMask = (TapeWord{1} << kTapeCellCount) - 1;

// The word of a tape and back: a cell is marked where it holds MarkChar.
TapeWord WordOfTape(const TapeCells& tape);
TapeCells TapeOfWord(TapeWord word);
// Whether cell k (-50..50) of the word is marked.
constexpr bool WordMarked(TapeWord word, int k) {
  return ((word >> (k + kHeadBit)) & 1) != 0;
}

// What command `position` does when the cell under the head is empty (0) or marked (1).
struct FastStep {
  enum class End : std::uint8_t {
    kGoOn,       // then command `next`
    kEndsAfter,  // the stop command, or an address outside the program: done, then the end
    kFault,      // a mark on a marked cell, an erase of an empty one: nothing done, the end
    kEmpty,      // no command at this position: the run ends before it, no step counted
  };
  // The same for the run's inner loop, one byte to branch on: a step that goes on does one
  // of the first four, every other leaves the loop for the ends.
  enum class Action : std::uint8_t { kLeft, kRight, kFlip, kStay, kLeave };
  End end = End::kEmpty;
  Action action = Action::kLeave;
  std::int8_t move = 0;   // -1: the head goes left (the word shifts up), 1: right
  std::uint8_t flip = 0;  // 1: the cell under the head changes
  std::uint8_t next = 0;  // kGoOn: the command after this one
};

// What a command does when the cell under the head is empty or marked: the one statement of
// the machine's rules, which the checks' table below is made of and which ExecuteOnTape
// carries out on the screens' tape.
FastStep CommandStep(int op, int next, int alt, bool marked);

// The working program as the table of steps. Position 0 is never reached; 1..30 are the
// program's positions, empty where the code is none of 1..6.
struct FastProgram {
  FastStep steps[kProgramSize + 1][2];
  // The inner loop's copy, a byte each: the action, and twice the next command, so that the
  // next entry is that byte or'ed with the cell under the head: one load and one operation
  // from a step to the next, the shortest chain a step can have.
  FastStep::Action action[2 * (kProgramSize + 1)];
  std::uint8_t next_entry[2 * (kProgramSize + 1)];
};
FastProgram CompileProgram(const ProgramWords& op, const ProgramWords& next,
                           const ProgramWords& alt);

// The machine between steps: the current command, the tape and how far the head has gone
// from the start cell (the tape shifts instead, so the word alone does not say).
struct FastState {
  int command = 1;
  TapeWord tape = 0;
  std::int64_t head = 0;
  // What the cycle detector compares: the head's distance is no part of it.
  bool SameMachine(const FastState& other) const {
    return command == other.command && tape == other.tape;
  }
};

struct FastRun {
  enum class End { kStopped, kFault, kLoop, kEmptyPosition, kStepLimit };
  End end = End::kStopped;
  std::int64_t steps = 0;         // executed, the stop command and a faulting command counted
  std::int64_t loop_from = 0;     // kLoop: the state after this many steps comes back...
  std::int64_t loop_length = 0;   // ...after this many more
  std::int64_t mark_lost_at = 0;  // the first step that pushed a mark off the tape; 0: none
  FastState last;                 // the machine at the end
};

// Runs from `start` until the stop command, a fault, an empty position, a loop (Brent's cycle
// detection on the command and the tape) or `step_limit` steps.
FastRun RunFast(const FastProgram& program, const FastState& start, std::int64_t step_limit);

}  // namespace pm
