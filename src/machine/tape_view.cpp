#include "machine/tape_view.h"

namespace pm {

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
  for (int k = kFirstShownCell; k <= kLastShownCell; ++k) {
    ctx.con.MoveCursor(ShownCellColumn(k), kTapeRow);
    ctx.con.WriteChar(static_cast<std::uint8_t>(ctx.st.Tape[k]));
  }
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
