#include "help/help.h"

#include <span>
#include <string_view>

#include "console/colours.h"
#include "console/keys.h"
#include "help/texts.h"

namespace pm {

namespace {

// Every page opens the same way: cleared in the colours of the moment, then painted blue on
// light grey column by column on the module's own counters.
void PreparePage(Context& ctx) {
  Console& con = ctx.con;
  HelpVars& h = ctx.st.Help;
  con.ClearWindow();
  con.SetBackground(kGreyBackground);
  con.SetForeground(kBlue);
  for (h.FillCol = 1; h.FillCol <= 80; ++h.FillCol) {
    for (h.FillRow = 1; h.FillRow <= 25; ++h.FillRow) {
      con.MoveCursor(h.FillCol, h.FillRow);
      con.WriteChar(' ');
    }
  }
  con.MoveCursor(1, 1);
}

void WriteRows(Context& ctx, std::span<const std::string_view> rows) {
  for (std::string_view row : rows) {
    ctx.con.WriteText(row);
    ctx.con.WriteLineEnd();
  }
}

// A fresh page with its first `plain_rows` rows in blue and the rest, its prompts, blinking.
void ShowPage(Context& ctx, std::span<const std::string_view> page, std::size_t plain_rows) {
  PreparePage(ctx);
  WriteRows(ctx, page.first(plain_rows));
  if (plain_rows == page.size()) return;
  ctx.con.SetForeground(kBlinkingBlack);
  WriteRows(ctx, page.subspan(plain_rows));
}

std::uint8_t ReadHelpKey(Context& ctx) {
  ctx.st.Help.HelpKey = ctx.con.WaitKey();
  return ctx.st.Help.HelpKey;
}

void WaitForEsc(Context& ctx) {
  while (ReadHelpKey(ctx) != kKeyEsc) {
  }
}

}  // namespace

void ShowIntro(Context& ctx) {
  ShowPage(ctx, help::kIntroPage1, help::kIntroPage1PlainRows);
  if (ReadHelpKey(ctx) == kKeyEsc) return;
  ShowPage(ctx, help::kIntroPage2, help::kIntroPage2PlainRows);
  ReadHelpKey(ctx);
}

void HelpMainMenu(Context& ctx) {
  ShowPage(ctx, help::kHelpMainMenuPage1, help::kHelpMainMenuPage1PlainRows);
  if (ReadHelpKey(ctx) == kKeyEsc) return;
  ShowPage(ctx, help::kHelpMainMenuPage2, help::kHelpMainMenuPage2PlainRows);
  WaitForEsc(ctx);
}

void HelpModesMenu(Context& ctx) {
  ShowPage(ctx, help::kHelpModesMenuPage, help::kHelpModesMenuPagePlainRows);
  WaitForEsc(ctx);
}

// The only page without a prompt: it still leaves on ESC alone.
void HelpRunModes(Context& ctx) {
  ShowPage(ctx, help::kHelpRunModesPage, help::kHelpRunModesPagePlainRows);
  WaitForEsc(ctx);
}

void HelpInitialData(Context& ctx) {
  ShowPage(ctx, help::kHelpInitialDataPage, help::kHelpInitialDataPagePlainRows);
  WaitForEsc(ctx);
}

void ShowContextHelp(Context& ctx) {
  switch (ctx.st.HelpContext) {
    case 2: HelpMainMenu(ctx); break;
    case 3: HelpModesMenu(ctx); break;
    case 4: HelpRunModes(ctx); break;
    default: break;
  }
}

}  // namespace pm
