#include "machine/tape_view.h"

#include <string>

#include "platform/messages.h"

namespace pm {

namespace {

// A cell left of the start takes the minus sign, which a screen reader reads as "minus" where
// it might read a hyphen as a dash.
std::string CellNumber(long cell) {
  return cell < 0 ? "\u2212" + std::to_string(-cell) : std::to_string(cell);
}

std::string CommandWords(const TapePlace& place) {
  switch (place.code) {
    case OpLeft: return Format(_("step left, then %d"), place.next);
    case OpRight: return Format(_("step right, then %d"), place.next);
    case OpJump: return Format(_("jump: to %d if empty, to %d if marked"), place.next, place.alt);
    case OpMark: return Format(_("put a mark, then %d"), place.next);
    case OpErase: return Format(_("erase the mark, then %d"), place.next);
    case OpStop: return _("stop");
    default: return _("no command");
  }
}

}  // namespace

std::string SpokenPlace(const TapePlace& place) {
  const std::string cell = CellNumber(place.cell);
  std::string said = place.marked ? Format(_("Cell %s: a mark."), cell.c_str())
                                  : Format(_("Cell %s: empty."), cell.c_str());
  if (place.command != 0) {
    said += ' ';
    said += Format(_("Next: command %d, %s."), place.command, CommandWords(place).c_str());
  }
  return said;
}

void ClearTape(Context& ctx) {
  ctx.st.Tape.Fill(BlankChar);
  ctx.st.HeadCell = 0;
}

void MoveHeadLeft(Context& ctx) {
  ShiftTapeForHeadLeft(ctx.st.Tape);
  --ctx.st.HeadCell;
  ShowTape(ctx);
}

void MoveHeadRight(Context& ctx) {
  ShiftTapeForHeadRight(ctx.st.Tape);
  ++ctx.st.HeadCell;
  ShowTape(ctx);
}

void ShowTape(Context& ctx) {
  for (int k = kFirstShownCell; k <= kLastShownCell; ++k) {
    ctx.con.MoveCursor(ShownCellColumn(k), kTapeRow);
    ctx.con.WriteChar(static_cast<std::uint8_t>(ctx.st.Tape[k]));
  }
}

void SayTape(Context& ctx, int command) {
  const MachineState& st = ctx.st;
  TapePlace place{.cell = st.HeadCell, .marked = st.Tape[0] == MarkChar};
  if (decltype(st.WorkOp)::Contains(command)) {
    place.command = command;
    place.code = st.WorkOp[command];
    place.next = st.WorkNext[command];
    place.alt = st.WorkAlt[command];
  }
  ctx.con.TapeShown(place, SpokenPlace);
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
