#include "machine/tape.h"

namespace pm {

bool ShiftTapeForHeadLeft(TapeCells& tape) {
  const TapeCells snapshot = tape;
  for (int i = TapeCells::kFirst + 1; i <= TapeCells::kLast; ++i) tape[i] = snapshot[i - 1];
  tape[TapeCells::kFirst] = BlankChar;
  return snapshot[TapeCells::kLast] == MarkChar;
}

bool ShiftTapeForHeadRight(TapeCells& tape) {
  const TapeCells snapshot = tape;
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

bool IsCommandNumber(int number) {
  return ProgramWords::Contains(number);
}

bool FollowAddress(MachineState& st, int address) {
  if (!IsCommandNumber(address)) return false;
  st.CurCmd = static_cast<std::int16_t>(address);
  return true;
}

bool Jump(MachineState& st) {
  return FollowAddress(st,
                       st.Tape[0] == BlankChar ? st.WorkNext[st.CurCmd] : st.WorkAlt[st.CurCmd]);
}

Executed ExecuteOnTape(MachineState& st) {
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
    case OpJump: return went_on(Jump(st));
    case OpMark:
    case OpErase:
      done.tape_changed = PutCell(st.Tape, op == OpMark ? MarkChar : BlankChar);
      if (!done.tape_changed) {
        done.end = End::kFault;
        return done;
      }
      return went_on(FollowAddress(st, st.WorkNext[st.CurCmd]));
    case OpStop: done.end = End::kEnded; return done;
    default:  // no command here: the same position runs again next turn
      return done;
  }
}

}  // namespace pm
