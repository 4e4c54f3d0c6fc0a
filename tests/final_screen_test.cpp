/*
 * Feeds a virtual terminal some shell output and then the bytes of FinalScreenBytes, and checks
 * what is left on it. Each case picks the terminal's size, wrapping, way of inserting and colours,
 * and the same Farewell screen serves as input and, through ShownOf, as expectation. The shell
 * text has to go in first, because it sets the row on which the cursor stands when the final
 * screen arrives.
 */
#include "console/final_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "support/painter_fixture.h"
#include "support/virtual_terminal.h"

namespace pm {
namespace {

using test::Insertion;
using test::TermOptions;
using test::Wrap;

// The farewell in yellow on blue, the top row in colours of its own, a blinking cell, and the
// two last cells of the screen in colours unlike their neighbours'.
TextScreen Farewell() {
  TextScreen screen;
  screen.SetBackground(1);
  screen.SetForeground(14);
  screen.ClearWindow();
  screen.MoveCursor(30, 13);
  screen.Write("G O O D   B Y E");
  for (int column = 1; column <= 80; ++column) screen.At(column, 1) = {'-', 0x70};
  screen.At(40, 20) = {'*', 0x8E};
  screen.At(79, 25) = {'y', 0x4F};
  screen.At(80, 25) = {'z', 0x2E};
  return screen;
}

ShownCells ShownOf(const TextScreen& screen) {
  ShownCells shown;
  // transform only overwrites, so ShownCells must already hold as many cells as AllCells.
  std::transform(screen.AllCells().begin(), screen.AllCells().end(), shown.begin(),
                 WithBlinkAttribute);
  return shown;
}

// Shell output above a prompt on `prompt_row` (1-based), the cursor after the prompt.
std::string ShellUpTo(int prompt_row) {
  // The loop ends one row short and the prompt has no line feed: for 25 it writes 24 lines and
  // leaves the cursor on row 25, for 1 it writes none.
  std::string out = "\x1b[H\x1b[2J";
  for (int row = 1; row < prompt_row; ++row) out += "line " + std::to_string(row) + "\r\n";
  return out + "$ ./postmachine";
}

struct Case {
  const char* name;
  TermOptions terminal;
  Insertion insertion;
  ColourMode mode;
  int prompt_row;
  // False only for an 80-column terminal that wraps at once and cannot insert; at 100 columns the
  // screen's last cell is not the terminal's corner.
  bool last_cell_shown;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class FinalScreen : public testing::TestWithParam<Case> {};

TEST_P(FinalScreen, FillsTheTerminalWithNothingScrolledTooFar) {
  const Case& c = GetParam();
  test::XtermCodes codes;
  // The codes must describe the same wrapping as the terminal they are fed to.
  codes.scrolls_at_last_cell = c.terminal.wrap == Wrap::kImmediate;
  codes.insertion = c.insertion;
  test::VirtualTerminal term(c.terminal);
  term.Feed(ShellUpTo(c.prompt_row));
  term.Feed(FinalScreenBytes(Farewell(), codes, c.mode, {c.terminal.columns, c.terminal.rows}));

  EXPECT_TRUE(test::Shows(term, ShownOf(Farewell()), !c.last_cell_shown));
  // Row 13 and column 30 count from 1, RowText and substr from 0, hence 12 and 29.
  EXPECT_EQ(term.RowText(12).substr(29, 15), "G O O D   B Y E");
  EXPECT_TRUE(test::UntouchedPastTheScreen(term));
  EXPECT_EQ(term.Cursor(), (test::TermCursor{24, 0, false}));
  // Colours left switched on would spill into the shell's next output.
  EXPECT_EQ(term.CurrentRendition(), test::Rendition{});
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FinalScreen,
    testing::Values(
        Case{"XtermFromTheBottomRow", {}, Insertion::kMode, ColourMode::kSixteen, 25, true},
        Case{"XtermFromTheTopRow", {}, Insertion::kMode, ColourMode::kSixteen, 1, true},
        Case{"XtermInEightColours", {}, Insertion::kMode, ColourMode::kEight, 25, true},
        Case{"XtermWider",
             {100, 25, Wrap::kPending},
             Insertion::kMode,
             ColourMode::kSixteen,
             25,
             true},
        Case{"AnsiByInsertMode",
             {80, 25, Wrap::kImmediate},
             Insertion::kMode,
             ColourMode::kEight,
             25,
             true},
        Case{"AnsiByInsertedCell",
             {80, 25, Wrap::kImmediate},
             Insertion::kCell,
             ColourMode::kSixteen,
             10,
             true},
        Case{"AnsiWithoutInsertion",
             {80, 25, Wrap::kImmediate},
             Insertion::kNone,
             ColourMode::kSixteen,
             25,
             false},
        Case{"AnsiWider",
             {100, 25, Wrap::kImmediate},
             Insertion::kNone,
             ColourMode::kSixteen,
             25,
             true}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace pm
