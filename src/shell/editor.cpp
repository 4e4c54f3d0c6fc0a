/*
 * Runs the key loop in which the user sets up the tape before a run. EditInitialData draws the
 * screen through DrawEditor, then turns each key into a head move, a change of the cell under the
 * head, help or the exit. The work is done directly on the tape in ctx.st, so ESC has nothing to
 * copy back. EditorFirstEntry tells DrawEditor whether to empty the tape or show it as it is.
 */
#include "shell/editor.h"

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "help/help.h"
#include "machine/run_screen.h"
#include "machine/tape_view.h"
#include "shell/kit.h"

namespace pm {

namespace {

constexpr int kRefusalToneHz = 1500;
constexpr int kRefusalToneMs = 200;
constexpr int kRefusalShownMs = 1000;
constexpr std::string_view kRefusalText = " ERROR "_cp;

// Blocks for 1200 ms in all, 200 of tone and 1000 of message, then overwrites the message with as
// many spaces.
void Refuse(Context& ctx) {
  Console& con = ctx.con;
  con.StartTone(kRefusalToneHz);
  con.PauseMs(kRefusalToneMs);
  con.StopTone();
  con.MoveCursor(1, 1);
  con.WriteText(kRefusalText);
  con.MessageShown();
  con.PauseMs(kRefusalShownMs);
  con.MoveCursor(1, 1);
  con.WriteText(std::string(kRefusalText.size(), ' '));
}

// Down puts a mark, Up erases one; a cell that is so already is refused.
void PutCellOrRefuse(Context& ctx, char wanted) {
  if (PutCell(ctx.st.Tape, wanted))
    ShowTape(ctx);
  else
    Refuse(ctx);
}

void DrawEditor(Context& ctx) {
  Console& con = ctx.con;
  con.ClearWindow();
  con.SetBackground(kLightGrey);
  con.SetForeground(kBlack);
  FillScreen(ctx, 0);
  DrawTapeFrame(ctx);
  if (ctx.st.EditorFirstEntry)
    ClearTape(ctx);  // the filled screen already shows every cell empty
  else
    ShowTape(ctx);
  ShowEditorKeys(ctx);
}

}  // namespace

void ShowEditorKeys(Context& ctx) {
  DrawFrame(ctx, 15, 10, 60, 20);
  WritePlaced(ctx, kEditorKeyTexts);
}

void EditInitialData(Context& ctx) {
  ctx.st.EditorFirstEntry = true;
  DrawEditor(ctx);
  for (;;) {
    SayTape(ctx);
    switch (ReadKeyCode(ctx)) {
      case kScanLeft:
        MoveHeadLeft(ctx);
        ShowTape(ctx);
        break;
      case kScanRight:
        MoveHeadRight(ctx);
        ShowTape(ctx);
        break;
      case kScanDown: PutCellOrRefuse(ctx, MarkChar); break;
      case kScanUp: PutCellOrRefuse(ctx, BlankChar); break;
      case kKeyEsc: return;
      case kScanF1:
        HelpInitialData(ctx);
        // Cleared before the redraw; otherwise DrawEditor would empty the tape the user has been
        // filling.
        ctx.st.EditorFirstEntry = false;
        DrawEditor(ctx);
        // Skips the legend below, which DrawEditor has just drawn.
        continue;
      default: break;
    }
    ShowEditorKeys(ctx);
  }
}

}  // namespace pm
