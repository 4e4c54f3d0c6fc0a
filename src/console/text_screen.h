// The 80x25 text screen as memory: cells of (code-page byte, attribute), the current colours,
// the window and the cursor, with the writing rules of a PC text console. No I/O here: a
// terminal, a test or a browser renders these cells.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pm {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Light grey on black: the colours the console starts with, since a terminal's own
// colours cannot be read back.
inline constexpr std::uint8_t StartAttribute = 0x07;
inline constexpr std::uint8_t kBlinkBit = 0x80;

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t attr = StartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Rect {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class TextScreen {
 public:
  using Cells = std::array<Cell, kScreenColumns * kScreenRows>;

  // Positions are 1-based and relative to the window; outside it the cursor does not move.
  void MoveCursor(int column, int row);
  // Ignored unless it lies on the screen with left <= right and top <= bottom.
  void SetWindow(int left, int top, int right, int bottom);
  void ClearWindow();
  void SetForeground(int colour);
  void SetBackground(int colour);
  void RestoreStartColors() { TextAttribute = StartAttribute; }
  // One byte of output: 8 steps left, 10 goes down, 13 to the window's first column,
  // 7 changes nothing here (the console beeps); every other byte is a glyph.
  void Write(std::uint8_t byte);
  void Write(std::string_view bytes);

  std::uint8_t TextAttribute = StartAttribute;

  // Absolute, 1-based screen positions.
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  const Rect& Window() const { return window_; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  Cell& At(int column, int row) { return cells_[Index(column, row)]; }
  const Cells& AllCells() const { return cells_; }
  // How often the window has scrolled: what was written on a row has since moved up by the
  // difference.
  long ScrollCount() const { return scrolls_; }

 private:
  static int Index(int column, int row);
  void PutGlyph(std::uint8_t byte);
  void LineFeed();
  void ScrollWindow();

  Cells cells_{};
  Rect window_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  long scrolls_ = 0;
};

}  // namespace pm
