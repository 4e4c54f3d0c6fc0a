// The tape under the head and the one path that executes a command of the working program
// on it. Nothing here draws or waits: the run screen shows what happened, the check grades it.
// The head always stands over cell 0: a step of the head shifts the whole tape instead.
#pragma once

#include "machine/state.h"

namespace pm {

// The head one cell left (the contents shift towards higher cells) or right; the cell shifted
// past the far end is lost and an empty one enters. True when a mark was pushed off.
bool ShiftTapeForHeadLeft(TapeCells& tape);
bool ShiftTapeForHeadRight(TapeCells& tape);
// Puts `wanted` under the head; false, the tape unchanged, when it is there already. For the
// mark and erase commands that is the machine's fault, for the editor a refused key.
bool PutCell(TapeCells& tape, char wanted);
// Whether any of cells first..last holds a mark.
bool MarkInCells(const TapeCells& tape, int first, int last);
// What executing one command did.
struct Executed {
  enum class End { kGoOn, kEnded, kFault };
  End end = End::kGoOn;
  int moved = 0;  // -1: the head went left, 1: right
  bool tape_changed = false;
  bool mark_lost = false;  // pushed off the tape
};
// Executes command CurCmd of the working program on the tape: kEnded at the stop command or
// an address outside the program, kFault for a mark on a marked cell or an erase of an empty
// one (the tape and CurCmd stay), the same position again for an empty one.
Executed ExecuteOnTape(MachineState& st);

}  // namespace pm
