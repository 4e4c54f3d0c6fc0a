// What the painter's tests and the final screen's share: xterm's sequences with capabilities
// to take away, and the check that a virtual terminal shows the cells meant.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/screen_painter.h"
#include "support/virtual_terminal.h"

namespace pm::test {

// How a terminal puts a glyph in front of the cursor's.
enum class Insertion { kMode, kCell, kNone };

// xterm's sequences; the capabilities a test takes away answer "".
struct XtermCodes : TerminalCodes {
  bool can_move_rows = true, scrolls_at_last_cell = false, erases_cells = true;
  Insertion insertion = Insertion::kMode;

  std::string MoveTo(int row, int column) const override;
  std::string MoveToColumn(int column) const override;
  std::string Foreground(int colour) const override;
  std::string Background(int colour) const override;
  std::string Bold() const override { return "\x1b[1m"; }
  std::string Reverse() const override { return "\x1b[7m"; }
  std::string Blink() const override { return "\x1b[5m"; }
  std::string Normal() const override { return "\x1b[m"; }
  std::string EraseRestOfRow() const override { return "\x1b[K"; }
  std::string EraseCells(int count) const override;
  GlyphInsertion InsertGlyph() const override;
  std::string DeleteRows(int count) const override;
  std::string InsertRows(int count) const override;
  bool ScrollsAtLastCell() const override { return scrolls_at_last_cell; }
};

// Every cell of the screen's 80x25 shows the glyph, colours and blinking of `cells`, a blank
// its background; with `but_last_cell` the bottom-right cell is not looked at.
testing::AssertionResult Shows(const VirtualTerminal& term, const ShownCells& cells,
                               bool but_last_cell = false);
// Every cell right of column 80 and below row 25 looks as the terminal's own blank.
testing::AssertionResult UntouchedPastTheScreen(const VirtualTerminal& term);

}  // namespace pm::test
