/*
 * Runs the working program one command at a time: CommandStep decides from the command's words and
 * the cell under the head, then the tape and CurCmd are changed to match. A fault or an empty
 * command returns before either is touched. HeadCell is not updated here; the move is only
 * reported in Executed.
 */
#include "machine/tape.h"

#include "machine/fast_machine.h"

namespace pm {

bool ShiftTapeForHeadLeft(TapeCells& tape) {
  const TapeCells snapshot = tape;
  // Reads the snapshot because copying upwards in place would spread cell -50 over the whole tape.
  for (int i = TapeCells::kFirst + 1; i <= TapeCells::kLast; ++i) tape[i] = snapshot[i - 1];
  tape[TapeCells::kFirst] = BlankChar;
  return snapshot[TapeCells::kLast] == MarkChar;
}

bool ShiftTapeForHeadRight(TapeCells& tape) {
  const TapeCells snapshot = tape;
  // A mark in cell 1 lands in cell 0, under the head.
  for (int i = TapeCells::kFirst; i <= TapeCells::kLast - 1; ++i) tape[i] = snapshot[i + 1];
  tape[TapeCells::kLast] = BlankChar;
  return snapshot[TapeCells::kFirst] == MarkChar;
}

bool PutCell(TapeCells& tape, char wanted) {
  if (tape[0] == wanted) return false;
  tape[0] = wanted;
  return true;
}

bool MarkInCells(const TapeCells& tape, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (tape[k] == MarkChar) return true;
  return false;
}

Executed ExecuteOnTape(MachineState& st) {
  using End = Executed::End;
  // Must be within 1..30, the range of the three word arrays.
  const int c = st.CurCmd;
  const FastStep step =
      CommandStep(st.WorkOp[c], st.WorkNext[c], st.WorkAlt[c], st.Tape[0] == MarkChar);
  Executed done;
  switch (step.end) {
    case FastStep::End::kEmpty: return done;  // no command here: the same position again
    case FastStep::End::kFault: done.end = End::kFault; return done;
    case FastStep::End::kGoOn:
    case FastStep::End::kEndsAfter: break;
  }
  done.moved = step.move;
  if (step.move < 0) done.mark_lost = ShiftTapeForHeadLeft(st.Tape);
  if (step.move > 0) done.mark_lost = ShiftTapeForHeadRight(st.Tape);
  // The wanted character always differs from the present one, so PutCell cannot refuse.
  if (step.flip != 0) PutCell(st.Tape, st.Tape[0] == MarkChar ? BlankChar : MarkChar);
  done.tape_changed = step.move != 0 || step.flip != 0;
  if (step.end == FastStep::End::kGoOn) {
    st.CurCmd = step.next;
  } else {
    done.end = End::kEnded;  // the stop command, or an address out of the program: it stays
  }
  return done;
}

}  // namespace pm
