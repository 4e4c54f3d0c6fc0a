/*
 * Builds xterm escape sequences for a painter under test and compares a virtual terminal's cells
 * with those expected. XtermCodes answers according to its capability fields. Shows looks at the
 * program's screen area and UntouchedPastTheScreen at the cells outside it; both stop at the first
 * mismatch and name it by 1-based column and row.
 */
#include "support/painter_fixture.h"

#include "platform/cp866.h"

namespace pm::test {

std::string XtermCodes::MoveTo(int row, int column) const {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string XtermCodes::MoveToColumn(int column) const {
  return "\x1b[" + std::to_string(column) + "G";
}

std::string XtermCodes::Foreground(int colour) const {
  // Colours 0 to 7 take codes 30 to 37 and the bright ones 8 to 15 take 90 to 97: 3 gives 33, 12
  // gives 94.
  return "\x1b[" + std::to_string(colour < 8 ? 30 + colour : 90 + colour - 8) + "m";
}

std::string XtermCodes::Background(int colour) const {
  // There is no bright range here, so the colour must stay within 0 to 7: code 48 already
  // introduces extended colours.
  return "\x1b[" + std::to_string(40 + colour) + "m";
}

std::string XtermCodes::EraseCells(int count) const {
  return erases_cells ? "\x1b[" + std::to_string(count) + "X" : "";
}

TerminalCodes::GlyphInsertion XtermCodes::InsertGlyph() const {
  switch (insertion) {
    // Insert mode stays on until it is switched off, hence the second sequence; inserting a single
    // cell needs no closing one.
    case Insertion::kMode: return {"\x1b[4h", "\x1b[4l"};
    case Insertion::kCell: return {"\x1b[@", ""};
    case Insertion::kNone: return {};
  }
  return {};
}

std::string XtermCodes::DeleteRows(int count) const {
  return can_move_rows ? "\x1b[" + std::to_string(count) + "M" : "";
}

std::string XtermCodes::InsertRows(int count) const {
  return can_move_rows ? "\x1b[" + std::to_string(count) + "L" : "";
}

testing::AssertionResult Shows(const VirtualTerminal& term, const ShownCells& cells,
                               bool but_last_cell) {
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      if (but_last_cell && row == kScreenRows - 1 && column == kScreenColumns - 1) continue;
      // The expected cells lie row by row: row 2, column 5, both from 0, is cell 2 * 80 + 5 = 165.
      const ShownCell& want = cells[static_cast<std::size_t>(row * kScreenColumns + column)];
      const TermCell& got =
          term.Screen()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const bool blank = got.glyph == U' ';  // erased cells keep only the background
      if (got.glyph != GlyphOf(want.byte) || TextModeBackground(got.look) != want.bg ||
          (!blank && (TextModeForeground(got.look) != want.fg || got.look.blink != want.blink)))
        return testing::AssertionFailure() << "column " << column + 1 << ", row " << row + 1;
    }
  return testing::AssertionSuccess();
}

testing::AssertionResult UntouchedPastTheScreen(const VirtualTerminal& term) {
  for (int row = 0; row < term.Options().rows; ++row)
    for (int column = 0; column < term.Options().columns; ++column) {
      // A cell is skipped only when both its row and its column are inside, so column index 80 of
      // row 0 is still checked.
      if (row < kScreenRows && column < kScreenColumns) continue;
      if (term.Screen()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
          TermCell{})
        return testing::AssertionFailure() << "column " << column + 1 << ", row " << row + 1;
    }
  return testing::AssertionSuccess();
}

}  // namespace pm::test
