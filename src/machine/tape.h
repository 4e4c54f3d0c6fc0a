// The tape under the head and the commands that act on it. The head always stands over
// cell 0: a step of the head shifts the whole tape instead.
#pragma once

#include "machine/context.h"

namespace pm {

// Every cell -50..50 becomes empty; nothing is drawn.
void ClearTape(Context& ctx);
// The head one cell left (the contents shift towards higher cells) or right; the cell
// shifted past the far end is lost and an empty one enters. Both show the tape afterwards.
void MoveHeadLeft(Context& ctx);
void MoveHeadRight(Context& ctx);
// Cells -7..8 on row 3, cell k in column 38 + 5k, in the current colours.
void ShowTape(Context& ctx);
// Whether any of cells first..last holds a mark.
bool MarkInCells(const TapeCells& tape, int first, int last);
// Whether a number names a command of the working program.
bool IsCommandNumber(int number);
// Makes `address` the current command. An address that names no command (below 1 or above
// 30) leaves CurCmd on the command that pointed out of the program and returns false: the
// run ends there as at the stop command.
bool FollowAddress(MachineState& st, int address);
// Takes the first address when the cell under the head is empty, the second when it is
// marked, as FollowAddress does.
bool DoJump(Context& ctx);
// Put or erase the mark under the head; on a wrong cell the fault path: a tone,
// "ОШИБКА" at (1, 1), RunError, a key.
void DoMark(Context& ctx);
void DoErase(Context& ctx);
// The same commands on the tape alone, nothing drawn, as a run and a check both execute them.
// The head one cell left or right: true when a mark was pushed past the tape's far end.
bool ShiftTapeForHeadLeft(TapeCells& tape);
bool ShiftTapeForHeadRight(TapeCells& tape);
// Puts `wanted` under the head; false, the tape unchanged, when it is there already.
bool SetHeadCell(TapeCells& tape, char wanted);
// What executing one command did.
struct Executed {
  enum class End { kGoOn, kEnded, kFault };
  End end = End::kGoOn;
  int moved = 0;  // -1: the head went left, 1: right
  bool tape_changed = false;
  bool mark_lost = false;  // pushed off the tape
};
// Executes command CurCmd of the working program on the tape: kEnded at the stop command or
// an address outside the program, kFault on a mark or erase fault (CurCmd stays), the same
// position again for an empty one.
Executed ExecuteOnTape(MachineState& st);
// The fault's tone, "ОШИБКА" at (1, 1), RunError, a key.
void ShowFault(Context& ctx);
// Slides the tape until the result's first mark stands under the head.
void AlignResult(Context& ctx);

}  // namespace pm
