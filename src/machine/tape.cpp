#include "machine/tape.h"

namespace pm {

namespace {

constexpr int kFaultToneHz = 2000;
constexpr int kFaultToneMs = 1000;
constexpr std::string_view kFaultText = "ОШИБКА"_cp;

}  // namespace

void ShowFault(Context& ctx) {
  Console& con = ctx.con;
  con.StartTone(kFaultToneHz);
  con.PauseMs(kFaultToneMs);
  con.StopTone();
  con.MoveCursor(1, 1);
  con.WriteText(kFaultText);
  ctx.st.RunError = true;
  ctx.st.LastKey = con.WaitKey();
}

namespace {

// Puts `wanted` under the head unless it is already there, which is the machine's fault.
void SetHeadCellOrFault(Context& ctx, char wanted) {
  ctx.st.RunError = false;
  if (SetHeadCell(ctx.st.Tape, wanted))
    ShowTape(ctx);
  else
    ShowFault(ctx);
}

}  // namespace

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

bool SetHeadCell(TapeCells& tape, char wanted) {
  if (tape[0] == wanted) return false;
  tape[0] = wanted;
  return true;
}

Executed ExecuteOnTape(MachineState& st) {
  using End = Executed::End;
  Executed done;
  const int next = st.WorkNext[st.CurCmd];
  auto follow = [&](int address) {
    done.end = FollowAddress(st, address) ? End::kGoOn : End::kEnded;
    return done;
  };
  switch (st.WorkOp[st.CurCmd]) {
    case OpLeft:
      done.moved = -1;
      done.tape_changed = true;
      done.mark_lost = ShiftTapeForHeadLeft(st.Tape);
      return follow(next);
    case OpRight:
      done.moved = 1;
      done.tape_changed = true;
      done.mark_lost = ShiftTapeForHeadRight(st.Tape);
      return follow(next);
    case OpJump: return follow(st.Tape[0] == BlankChar ? next : st.WorkAlt[st.CurCmd]);
    case OpMark:
    case OpErase:
      done.tape_changed =
          SetHeadCell(st.Tape, st.WorkOp[st.CurCmd] == OpMark ? MarkChar : BlankChar);
      if (!done.tape_changed) {
        done.end = End::kFault;
        return done;
      }
      return follow(next);
    case OpStop: done.end = End::kEnded; return done;
    default:  // no command here: the same position runs again next turn
      return done;
  }
}

bool MarkInCells(const TapeCells& tape, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (tape[k] == MarkChar) return true;
  return false;
}

void ClearTape(Context& ctx) {
  ctx.st.Tape.Fill(BlankChar);
}

void MoveHeadLeft(Context& ctx) {
  ShiftTapeForHeadLeft(ctx.st.Tape);
  ShowTape(ctx);
}

void MoveHeadRight(Context& ctx) {
  ShiftTapeForHeadRight(ctx.st.Tape);
  ShowTape(ctx);
}

void ShowTape(Context& ctx) {
  for (int k = -7; k <= 8; ++k) {
    ctx.con.MoveCursor(38 + 5 * k, 3);
    ctx.con.WriteChar(static_cast<std::uint8_t>(ctx.st.Tape[k]));
  }
}

bool IsCommandNumber(int number) {
  return ProgramWords::Contains(number);
}

bool FollowAddress(MachineState& st, int address) {
  if (!IsCommandNumber(address)) return false;
  st.CurCmd = static_cast<std::int16_t>(address);
  return true;
}

bool DoJump(Context& ctx) {
  MachineState& st = ctx.st;
  const int next = st.Tape[0] == BlankChar ? st.WorkNext[st.CurCmd] : st.WorkAlt[st.CurCmd];
  return FollowAddress(st, next);
}

void DoMark(Context& ctx) {
  SetHeadCellOrFault(ctx, MarkChar);
}

void DoErase(Context& ctx) {
  SetHeadCellOrFault(ctx, BlankChar);
}

// A tape whose only mark, if any, is under the head has nothing to align: no move is made,
// since every move would only bring in empty cells.
void AlignResult(Context& ctx) {
  const TapeCells& tape = ctx.st.Tape;
  if (MarkInCells(tape, 1, TapeCells::kLast)) {
    do MoveHeadRight(ctx);
    while (tape[0] != MarkChar);
  } else if (MarkInCells(tape, TapeCells::kFirst, -1)) {
    do MoveHeadLeft(ctx);
    while (tape[0] != MarkChar);
    do MoveHeadLeft(ctx);
    while (tape[-1] != BlankChar);
  }
  ctx.con.MoveCursor(1, 1);
}

}  // namespace pm
