#include "machine/run_screen.h"

#include <algorithm>
#include <array>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "machine/tape_view.h"
#include "shell/kit.h"

namespace pm {

namespace {

constexpr int kRunBackground = kCyan;
constexpr int kRunForeground = kBlack;
constexpr int kFastMs = 500;
constexpr int kSlowMs = 5000;
constexpr int kUnscrolledRows = 11;
constexpr int kScrolledPointerRow = 20;
constexpr int kFaultToneHz = 2000;
constexpr int kFaultToneMs = 1000;
constexpr std::string_view kFaultText = "ОШИБКА"_cp;

constexpr std::array<std::string_view, 7> kOpNames = {
    ""_cp,        "шаг влево"_cp,       "шаг впpаво"_cp,
    "пеpеход"_cp, "поставить метку"_cp, "стеpеть метку"_cp,
    "стоп"_cp,
};

// A number two columns wide: a blank first when it is below 10 (0 and negatives included).
void WriteTwoWide(Context& ctx, int value) {
  if (value < 10) ctx.con.WriteChar(' ');
  ctx.con.WriteNumber(value);
}

void ShowCommandRow(Context& ctx, int command, int row) {
  Console& con = ctx.con;
  const int code = ctx.st.WorkOp[command];
  con.MoveCursor(4, row);
  WriteTwoWide(ctx, command);
  con.MoveCursor(18, row);
  ShowOpName(ctx, code);
  con.MoveCursor(47, row);
  con.WriteNumber(code);
  con.MoveCursor(65, row);
  ShowOpArgs(ctx, code, command);
}

void PutPointer(Context& ctx, int row) {
  PutCharAt(ctx, 10, row, kSignRight);
  PutCharAt(ctx, 72, row, kSignLeft);
}

void BlankRowsFrom(Context& ctx, int top) {
  ctx.con.SetWindow(1, top, 80, 25);
  ctx.con.ClearWindow();
  ctx.con.SetWindow(1, 1, 80, 25);
}

// The pace of a turn; false when ESC in step mode ends the run.
bool AwaitTurn(Context& ctx) {
  switch (ctx.st.RunMode) {
    case kStepByStep:
      SayTape(ctx, ctx.st.CurCmd);
      ctx.st.LastKey = ctx.con.WaitKey();
      return ctx.st.LastKey != kKeyEsc;
    case kSlow: ctx.con.PauseMs(kSlowMs); return true;
    case kFast:
    default:  // the run control starts no run in another mode; one would go at the fast pace
      ctx.con.PauseMs(kFastMs);
      return true;
  }
}

// A mark on a marked cell or an erase of an empty one: a tone, "ОШИБКА" at (1, 1) in the run
// screen's colours, RunError, and a key to acknowledge it (one pressed during the tone ends the
// wait at once). The tape is neither changed nor drawn again.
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

}  // namespace

// The commands act on the tape first, then the tape is shown, as each command shows it.
bool ExecuteCommand(Context& ctx) {
  MachineState& st = ctx.st;
  const int op = st.WorkOp[st.CurCmd];
  // Only the mark and erase commands answer for RunError: a run of neither leaves it as an
  // earlier run's last one did, and the run control aligns the result or not by it.
  if (op == OpMark || op == OpErase) st.RunError = false;
  const Executed done = ExecuteOnTape(st);
  st.HeadCell += done.moved;
  if (done.end == Executed::End::kFault) {
    ShowFault(ctx);
    return false;
  }
  if (done.tape_changed) ShowTape(ctx);
  return done.end == Executed::End::kGoOn;
}

void DrawTapeFrame(Context& ctx) {
  DrawFrame(ctx, 1, 2, 80, 4);
  for (int c = 6; c < 80; c += 5) {
    PutCharAt(ctx, c, 2, kBoxTeeDown);
    PutCharAt(ctx, c, 3, kBoxVertical);
    PutCharAt(ctx, c, 4, kBoxVertical);
    PutCharAt(ctx, c, 4, kBoxTeeUp);
  }
  PutCharAt(ctx, 39, 1, kSignDown);  // the head marker
}

void ShowOpName(Context& ctx, int code) {
  if (code >= OpLeft && code <= OpStop) ctx.con.WriteText(kOpNames[static_cast<std::size_t>(code)]);
}

void ShowOpArgs(Context& ctx, int code, int command) {
  const MachineState& st = ctx.st;
  switch (code) {
    case OpLeft:
    case OpRight:
    case OpMark:
    case OpErase: WriteTwoWide(ctx, st.WorkNext[command]); break;
    case OpJump:
      WriteTwoWide(ctx, st.WorkNext[command]);
      ctx.con.WriteChar(',');
      ctx.con.WriteNumber(st.WorkAlt[command]);
      break;
    case OpStop: ctx.con.WriteText(" -"); break;
    default: break;
  }
}

// The built-in program always lists 11 rows. A newly entered program lists up to its end
// position, read from the slot before CurSlot, where the main loop has just stored it; a
// restored one up to the end position of the slot it came from, or 11 rows when that slot
// has none.
int ListingLength(const MachineState& st) {
  if (!st.UserProgram) return kUnscrolledRows;
  auto end_position = [&](int slot) {
    return decltype(st.ProgLen)::Contains(slot) ? static_cast<int>(st.ProgLen[slot]) : 0;
  };
  int rows = 0;
  if (st.Restored) {
    rows = end_position(st.RestoredSlot);
    if (rows == 0) rows = kUnscrolledRows;
  } else {
    rows = end_position(st.CurSlot - 1);
  }
  return std::clamp(rows, 0, kUnscrolledRows);
}

void ShowListing(Context& ctx, int first) {
  DrawFrame(ctx, 1, 7, 80, 22);
  PutCharAt(ctx, 1, 9, kBoxTeeRight);
  for (int c = 2; c <= 80; ++c) PutCharAt(ctx, c, 9, kBoxHorizontal);
  PutCharAt(ctx, 80, 9, kBoxTeeLeft);
  ctx.con.MoveCursor(kListingHeaderColumn, kListingHeaderRow);
  ctx.con.WriteText(kListingHeader);
  if (first <= kUnscrolledRows) {
    const int rows = ListingLength(ctx.st);
    for (int i = 1; i <= rows; ++i) ShowCommandRow(ctx, i, 9 + i);
  } else {
    for (int i = first - 10; i <= first; ++i) ShowCommandRow(ctx, i, i - first + 20);
  }
}

void RunProgram(Context& ctx) {
  Console& con = ctx.con;
  MachineState& st = ctx.st;
  con.ClearWindow();
  con.SetBackground(kRunBackground);
  con.SetForeground(kRunForeground);
  FillScreen(ctx, 0);
  DrawTapeFrame(ctx);
  ShowTape(ctx);
  ShowListing(ctx, 1);
  st.CurCmd = 1;
  int pointer_row = 10;
  PutPointer(ctx, pointer_row);
  for (;;) {
    if (con.KeyWaiting()) return;
    con.SetBackground(kRunBackground);
    con.SetForeground(kRunForeground);
    if (!AwaitTurn(ctx)) return;
    if (!ExecuteCommand(ctx)) return;
    ShowTape(ctx);
    if (st.CurCmd > kUnscrolledRows) {
      // The scrolled view keeps the current command on row 20; the stored pointer row of the
      // unscrolled view is left as it was.
      con.SetBackground(kRunBackground);
      con.SetForeground(kRunForeground);
      BlankRowsFrom(ctx, 10);
      ShowTape(ctx);
      ShowListing(ctx, st.CurCmd);
      PutPointer(ctx, kScrolledPointerRow);
      con.MoveCursor(1, 1);
    } else {
      BlankRowsFrom(ctx, 5);
      ShowListing(ctx, 1);
      const int new_row = st.CurCmd + 9;
      PutPointer(ctx, new_row);
      if (new_row != pointer_row) {
        PutCharAt(ctx, 10, pointer_row, ' ');
        PutCharAt(ctx, 72, pointer_row, ' ');
        con.MoveCursor(1, 1);
        pointer_row = new_row;
      }
    }
  }
}

}  // namespace pm
