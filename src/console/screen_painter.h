// Turns the screen as it should look into the bytes that bring a terminal there, sending only
// what differs from what it shows: one cursor move per run of changed cells (or the unchanged
// cells in between, when they cost less), colours only where they change, a blank rest of a
// row as one erase (never past column 80 of a wider terminal), the bottom-right cell without
// scrolling where a glyph there would scroll, and rows that moved up or down (a scrolling listing)
// moved by the terminal when that costs less. No I/O here: the console writes the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/text_screen.h"

namespace pm {

// The control sequences of the terminal in use.
class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;
  // 1-based; MoveToColumn stays on the cursor's row and may be "" when the terminal has none.
  virtual std::string MoveTo(int row, int column) const = 0;
  virtual std::string MoveToColumn(int column) const = 0;
  // Colours in the terminal's numbering (red is 1).
  virtual std::string Foreground(int colour) const = 0;
  virtual std::string Background(int colour) const = 0;
  virtual std::string Bold() const = 0;
  virtual std::string Reverse() const = 0;
  virtual std::string Blink() const = 0;
  // Every attribute off, the terminal's own colours back.
  virtual std::string Normal() const = 0;
  // Erases from the cursor to the end of its row in the current background; "" when the
  // terminal cannot erase in a colour.
  virtual std::string EraseRestOfRow() const = 0;
  // Erases `count` cells from the cursor's on in the current background, the cursor staying;
  // "" when the terminal cannot erase in a colour.
  virtual std::string EraseCells(int count) const = 0;
  // Sent before and after a glyph to insert it at the cursor, the rest of the row moving one
  // cell right; both "" when the terminal cannot insert.
  struct GlyphInsertion {
    std::string before, after;
  };
  virtual GlyphInsertion InsertGlyph() const = 0;
  // Delete or insert `count` rows at the cursor's, the rows below moving up or down; "" when
  // the terminal cannot.
  virtual std::string DeleteRows(int count) const = 0;
  virtual std::string InsertRows(int count) const = 0;
  // A glyph in the bottom-right cell scrolls the screen up.
  virtual bool ScrollsAtLastCell() const = 0;
};

// A text-mode colour (blue is 1) to the terminal's number for it (red is 1), and back: the
// two orders swap blue with red and cyan with brown, so the map is its own inverse.
inline constexpr int kColourSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How the sixteen text-mode foregrounds and eight backgrounds are shown.
enum class ColourMode {
  kSixteen,  // sixteen foregrounds, eight backgrounds
  kEight,    // eight colours, the bright foregrounds in bold
  kNone,     // bold for the bright foregrounds, reverse video for a background other than black
};

// A cell as the terminal is to show it: a blinking cell already resolved to its current half,
// or, with `blink`, left to the terminal's blink attribute.
struct ShownCell {
  std::uint8_t byte = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};
using ShownCells = std::array<ShownCell, kScreenColumns * kScreenRows>;

// `cell` in its colours, its blinking left to the terminal's blink attribute. A blank has
// nothing to blink and stays steady.
ShownCell WithBlinkAttribute(const Cell& cell);

// What the terminal is sent for each code-page byte's glyph: its bytes in the terminal's
// character set, or a letter of the terminal's line-drawing set (curses' ACS), which is
// switched on before such letters and off before any other glyph.
struct GlyphForms {
  std::array<std::string, 256> bytes;
  std::array<bool, 256> line_drawing{};
  std::string line_drawing_on, line_drawing_off;
  bool UsesLineDrawing() const;
};

// Every glyph in UTF-8, as a UTF-8 terminal takes it.
std::shared_ptr<const GlyphForms> Utf8GlyphForms();

// The terminal's size in cells; the screen takes its top left 80x25.
struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

class ScreenPainter {
 public:
  ScreenPainter(const TerminalCodes& codes, ColourMode mode,
                std::shared_ptr<const GlyphForms> glyphs = Utf8GlyphForms())
      : codes_(&codes),
        mode_(mode),
        moves_rows_(!codes.DeleteRows(1).empty() && !codes.InsertRows(1).empty()),
        glyphs_(std::move(glyphs)),
        line_drawing_used_(glyphs_->UsesLineDrawing()) {}

  // The terminal's screen, colours and cursor are unknown (cleared, resized, disturbed):
  // the next Paint sends every cell.
  void Forget();
  void SetTerminalSize(TerminalSize size) { size_ = size; }
  // The bytes that make the terminal show `cells` with the cursor at the 1-based
  // (cursor_column, cursor_row); "" when it already does.
  std::string Paint(const ShownCells& cells, int cursor_column, int cursor_row);
  // The bytes that print `cells` row after row from the start of the cursor's row on, the
  // terminal scrolling the rows above away as it does for text, and leave the cursor at the
  // start of the last row with every attribute off. The painter then knows nothing of the
  // terminal's screen.
  std::string PrintRows(const ShownCells& cells);

 private:
  struct Look {
    int fg = -1, bg = -1;  // terminal colours, -1: the terminal's own
    bool bold = false, reverse = false, blink = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  // Rows top..bottom (0-based) whose content moves `by` rows up (down when negative).
  struct RowShift {
    int top, bottom, by;
  };
  static constexpr int kUnknown = -1;

  void PaintCells(const ShownCells& cells);
  std::vector<RowShift> ShiftsWorthTrying(const ShownCells& cells) const;
  int LongestShiftedRun(const ShownCells& cells, int by, int& first) const;
  void ShiftRows(const RowShift& shift);
  bool LastCellScrolls() const;
  bool RowsWrapAtTheirEnd() const;
  bool CanInsert() const;
  void PutLastCell(const ShownCells& cells);
  void PutInFrontOfLast(const ShownCell& left, const ShownCell& last);
  void PrintRow(const ShownCells& cells, int row, int columns);
  void PrintLastRow(const ShownCells& cells, bool wraps);
  Look LookOf(const ShownCell& cell) const;
  bool PenFits(const ShownCell& cell) const;
  void SetPen(const ShownCell& cell);
  void ResetPen();
  void Reach(const ShownCells& cells, int row, int column);
  bool RewriteGap(const ShownCells& cells, int row, int column, std::size_t move_bytes);
  bool EraseBlankRest(const ShownCells& cells, int row, int column);
  std::string EraseToRowEnd(int column) const;
  void Put(const ShownCell& cell);
  void PutGlyph(std::uint8_t byte);
  bool InCurrentSet(std::uint8_t byte) const;

  const TerminalCodes* codes_;
  ColourMode mode_;
  bool moves_rows_;
  std::shared_ptr<const GlyphForms> glyphs_;
  bool line_drawing_used_;
  int line_drawing_ = kUnknown;  // 1: the terminal's line-drawing set is on, 0: off
  TerminalSize size_;
  ShownCells shown_{};
  bool shown_known_ = false;
  Look pen_;
  bool pen_known_ = false;
  int row_ = kUnknown, column_ = kUnknown;  // 0-based; unknown after the last column too
  std::string out_;
};

// Joins adjacent "ESC [ ... m" sequences into one, as ECMA-48 allows.
std::string JoinRenditions(const std::string& first, const std::string& second);

}  // namespace pm
