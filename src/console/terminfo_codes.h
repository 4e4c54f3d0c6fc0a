// The control sequences of the terminal curses was started on, read from its terminfo entry.
#pragma once

#include <string>
#include <vector>

#include "console/key_table.h"
#include "console/screen_painter.h"

namespace pm {

class TerminfoCodes : public TerminalCodes {
 public:
  // Needs the terminal set up by curses; throws TerminalError without cursor addressing.
  TerminfoCodes();

  std::string MoveTo(int row, int column) const override;
  std::string MoveToColumn(int column) const override;
  std::string Foreground(int colour) const override;
  std::string Background(int colour) const override;
  std::string Bold() const override { return bold_; }
  std::string Reverse() const override { return reverse_; }
  std::string Blink() const override { return blink_; }
  std::string Normal() const override { return normal_; }
  std::string EraseRestOfRow() const override { return erases_in_colour_ ? erase_rest_ : ""; }
  std::string EraseCells(int count) const override;
  GlyphInsertion InsertGlyph() const override;
  std::string DeleteRows(int count) const override;
  std::string InsertRows(int count) const override;
  bool ScrollsAtLastCell() const override { return scrolls_at_last_cell_; }
  // Every attribute off, the terminal's own colours and a visible cursor: the terminal as
  // the shell expects it back.
  std::string Restore() const { return normal_ + original_colours_ + normal_cursor_; }

 private:
  std::string move_to_, move_to_column_;
  // setaf/setab number colours as the terminal does; setf/setb (older entries) as a PC does.
  std::string set_af_, set_ab_, set_f_, set_b_;
  std::string bold_, reverse_, blink_, normal_, erase_rest_, erase_cells_, original_colours_,
      normal_cursor_;
  // Through insert mode, or by opening a blank cell (by a count, or just one).
  std::string enter_insert_, exit_insert_, insert_cells_, insert_cell_;
  // By a count, or one row at a time.
  std::string delete_rows_, delete_row_, insert_rows_, insert_row_;
  bool erases_in_colour_ = false;
  bool scrolls_at_last_cell_ = false;
};

// The keys the terminal's terminfo entry names, as rows of the key table's form; a
// sequence the key table has keeps the table's meaning (see KeyDecoder).
std::vector<KeyRow> TerminfoKeyRows();

}  // namespace pm
