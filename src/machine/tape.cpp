#include "machine/tape.h"

namespace pm {

namespace {

constexpr int kFaultToneHz = 2000;
constexpr int kFaultToneMs = 1000;
constexpr std::string_view kFaultText = "ОШИБКА"_cp;

void FaultPath(Context& ctx) {
  Console& con = ctx.con;
  con.StartTone(kFaultToneHz);
  con.PauseMs(kFaultToneMs);
  con.StopTone();
  con.MoveCursor(1, 1);
  con.WriteText(kFaultText);
  ctx.st.RunError = true;
  ctx.st.LastKey = con.WaitKey();
}

// Puts `wanted` under the head unless it is already there, which is the machine's fault.
void SetHeadCellOrFault(Context& ctx, char wanted) {
  ctx.st.RunError = false;
  if (ctx.st.Tape[0] != wanted) {
    ctx.st.Tape[0] = wanted;
    ShowTape(ctx);
  } else {
    FaultPath(ctx);
  }
}

}  // namespace

bool MarkInCells(const TapeCells& tape, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (tape[k] == MarkChar) return true;
  return false;
}

void ClearTape(Context& ctx) {
  ctx.st.Tape.Fill(BlankChar);
}

void MoveHeadLeft(Context& ctx) {
  const TapeCells snapshot = ctx.st.Tape;
  for (int i = TapeCells::kFirst + 1; i <= TapeCells::kLast; ++i) ctx.st.Tape[i] = snapshot[i - 1];
  ctx.st.Tape[TapeCells::kFirst] = BlankChar;
  ShowTape(ctx);
}

void MoveHeadRight(Context& ctx) {
  const TapeCells snapshot = ctx.st.Tape;
  for (int i = TapeCells::kFirst; i <= TapeCells::kLast - 1; ++i) ctx.st.Tape[i] = snapshot[i + 1];
  ctx.st.Tape[TapeCells::kLast] = BlankChar;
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
