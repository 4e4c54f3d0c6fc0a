/*
 * Draws text and boxes on the 80x25 screen through ctx.con and runs the two-item menus on top of
 * that. The drawing helpers come down to PutCharAt and WriteAt, which place the cursor before
 * writing. A menu goes from AskMenu through SelectItem to the shared Select loop, which reads keys
 * until Enter, ESC or F1 and returns a raw number; AskMenu shifts that number and repeats the menu
 * after help.
 */
#include "shell/kit.h"

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/keys.h"

namespace pm {

namespace {

// What the two selectors differ in. `sets_esc_pressed` is true for SelectItem and false for
// SelectSpeed, so ESC in the speed box leaves ctx.st.EscPressed alone.
struct SelectorLayout {
  SelectorPlace place;
  bool sets_esc_pressed;
  HelpScreen help;
};

int Select(Context& ctx, const SelectorLayout& layout) {
  const SelectorPlace& at = layout.place;
  int row = at.first_row;
  for (;;) {
    PutCharAt(ctx, at.left_column, row, kSignRight);
    PutCharAt(ctx, at.right_column, row, kSignLeft);
    const int old_row = row;
    switch (ReadKeyCode(ctx)) {
      // Enter returns with both pointers still on the screen; they are blanked only when the loop
      // goes on.
      case kKeyEnter: return row / 2;
      case kKeyEsc:
        if (layout.sets_esc_pressed) ctx.st.EscPressed = true;
        return kSelectorEsc;
      case kScanF1: layout.help(ctx); return kSelectorHelp;
      case kScanUp: row -= kSelectorRowStep; break;
      case kScanDown: row += kSelectorRowStep; break;
      default: break;
    }
    // Moves wrap: with rows 10 and 12, Down from 12 gives 14 and lands on 10, Up from 10 gives 8
    // and lands on 12.
    if (row > at.last_row) row = at.first_row;
    if (row < at.first_row) row = at.last_row;
    PutCharAt(ctx, at.left_column, old_row, ' ');
    PutCharAt(ctx, at.right_column, old_row, ' ');
  }
}

}  // namespace

void PutCharAt(Context& ctx, int column, int row, std::uint8_t byte) {
  ctx.con.MoveCursor(column, row);
  ctx.con.WriteChar(byte);
}

void WriteAt(Context& ctx, int column, int row, std::string_view text) {
  ctx.con.MoveCursor(column, row);
  ctx.con.WriteText(text);
}

void WritePlaced(Context& ctx, std::span<const PlacedText> texts) {
  for (const PlacedText& t : texts) WriteAt(ctx, t.column, t.row, t.text);
}

void DrawFrame(Context& ctx, int left, int top, int right, int bottom) {
  for (int c = left; c <= right; ++c) {
    PutCharAt(ctx, c, top, kBoxHorizontal);
    PutCharAt(ctx, c, bottom, kBoxHorizontal);
  }
  for (int r = top; r <= bottom; ++r) {
    PutCharAt(ctx, left, r, kBoxVertical);
    PutCharAt(ctx, right, r, kBoxVertical);
  }
  // Both loops above also write the corner cells, so the corner signs have to come last.
  PutCharAt(ctx, left, top, kBoxTopLeft);
  PutCharAt(ctx, left, bottom, kBoxBottomLeft);
  PutCharAt(ctx, right, top, kBoxTopRight);
  PutCharAt(ctx, right, bottom, kBoxBottomRight);
}

void FillScreen(Context& ctx, int pause) {
  for (int column = 1; column <= 80; ++column) {
    for (int row = 1; row <= 25; ++row) PutCharAt(ctx, column, row, ' ');
    if (pause > 0) ctx.con.PauseMs(pause);
  }
}

std::uint8_t ReadKeyCode(Context& ctx) {
  const std::uint8_t key = ctx.con.WaitKey();
  return key == 0 ? ctx.con.WaitKey() : key;
}

void PaintMenuScreen(Context& ctx) {
  ctx.con.ClearWindow();
  ctx.con.SetBackground(kBlue);
  ctx.con.SetForeground(kYellow);
  FillScreen(ctx, 0);
}

void DrawMenuScreen(Context& ctx, std::span<const PlacedText> texts) {
  PaintMenuScreen(ctx);
  DrawFrame(ctx, 20, 6, 60, 15);
  WritePlaced(ctx, texts);
}

std::int16_t AskMenu(Context& ctx, int help_context, HelpScreen help, void (*draw)(Context&)) {
  constexpr int kSelectorOffset = 4;  // the selector's result minus this is the menu's
  int choice = 0;
  do {
    draw(ctx);
    ctx.st.HelpContext = static_cast<std::int16_t>(help_context);
    // Selector results 5, 6 and 27 become 1, 2 and 23; F1's 11 becomes 7, which repeats the loop.
    choice = SelectItem(ctx, help) - kSelectorOffset;
  } while (choice == kSelectorHelp - kSelectorOffset);
  return static_cast<std::int16_t>(choice);
}

int SelectItem(Context& ctx, HelpScreen help) {
  return Select(ctx, {kItemSelector, true, help});
}

int SelectSpeed(Context& ctx, HelpScreen help) {
  return Select(ctx, {kSpeedSelector, false, help});
}

}  // namespace pm
