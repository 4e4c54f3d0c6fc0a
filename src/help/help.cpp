#include "help/help.h"

#include <span>
#include <string_view>

#include "help/texts.h"

namespace pm {

namespace {

constexpr int kBlinkingBlack = 128;
constexpr std::uint8_t kEsc = 27;

// Every page opens the same way: cleared in the colours of the moment, then painted blue on
// light grey column by column on the module's own counters.
void PreparePage(Context& ctx) {
  Console& con = ctx.con;
  HelpVars& h = ctx.st.Help;
  con.ClearWindow();
  con.SetBackground(15);
  con.SetForeground(1);
  for (h.FillCol = 1; h.FillCol <= 80; ++h.FillCol) {
    for (h.FillRow = 1; h.FillRow <= 25; ++h.FillRow) {
      con.MoveCursor(h.FillCol, h.FillRow);
      con.WriteChar(' ');
    }
  }
  con.MoveCursor(1, 1);
}

// Rows first..last (1-based) of a page, each followed by a line end.
void WriteRows(Context& ctx, std::span<const std::string_view> page, int first, int last) {
  for (int row = first; row <= last; ++row) {
    ctx.con.WriteText(page[static_cast<std::size_t>(row - 1)]);
    ctx.con.WriteLineEnd();
  }
}

std::uint8_t ReadHelpKey(Context& ctx) {
  ctx.st.Help.HelpKey = ctx.con.WaitKey();
  return ctx.st.Help.HelpKey;
}

void WaitForEsc(Context& ctx) {
  while (ReadHelpKey(ctx) != kEsc) {
  }
}

}  // namespace

void ShowIntro(Context& ctx) {
  PreparePage(ctx);
  WriteRows(ctx, help::kIntroPage1, 1, 22);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kIntroPage1, 23, 24);
  if (ReadHelpKey(ctx) == kEsc) return;
  PreparePage(ctx);
  WriteRows(ctx, help::kIntroPage2, 1, 17);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kIntroPage2, 18, 18);
  ReadHelpKey(ctx);
}

void HelpMainMenu(Context& ctx) {
  PreparePage(ctx);
  WriteRows(ctx, help::kHelpMainMenuPage1, 1, 17);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kHelpMainMenuPage1, 18, 19);
  if (ReadHelpKey(ctx) == kEsc) return;
  PreparePage(ctx);
  WriteRows(ctx, help::kHelpMainMenuPage2, 1, 19);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kHelpMainMenuPage2, 20, 20);
  WaitForEsc(ctx);
}

void HelpModesMenu(Context& ctx) {
  PreparePage(ctx);
  WriteRows(ctx, help::kHelpModesMenuPage, 1, 13);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kHelpModesMenuPage, 14, 14);
  WaitForEsc(ctx);
}

// The only page without a prompt: it still leaves on ESC alone.
void HelpRunModes(Context& ctx) {
  PreparePage(ctx);
  WriteRows(ctx, help::kHelpRunModesPage, 1, 8);
  WaitForEsc(ctx);
}

void HelpInitialData(Context& ctx) {
  PreparePage(ctx);
  WriteRows(ctx, help::kHelpInitialDataPage, 1, 8);
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, help::kHelpInitialDataPage, 9, 9);
  WaitForEsc(ctx);
}

}  // namespace pm
