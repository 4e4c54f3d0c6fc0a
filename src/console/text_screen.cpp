/*
 * Keeps a text screen in memory: cells with attributes, a cursor, and a window that bounds
 * writing, clearing and scrolling. Bytes pass through Write to PutGlyph or LineFeed, and from
 * there to ScrollWindow when the last row is full. The cursor is held in screen coordinates and
 * stays inside the window, and new cells take the current TextAttribute.
 */
#include "console/text_screen.h"

#include <stdexcept>

#include "console/colours.h"

namespace pm {

int TextScreen::Index(int column, int row) {
  // Positions count from 1, so column 2 of row 3 is index 161.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows)
    throw std::out_of_range("screen position outside 80x25");
  return (row - 1) * kScreenColumns + (column - 1);
}

void TextScreen::MoveCursor(int column, int row) {
  const int width = window_.right - window_.left + 1;
  const int height = window_.bottom - window_.top + 1;
  // The position is relative to the window; one outside it leaves the cursor where it was.
  if (column < 1 || column > width || row < 1 || row > height) return;
  cursor_column_ = window_.left + column - 1;
  cursor_row_ = window_.top + row - 1;
}

void TextScreen::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows) return;
  if (left > right || top > bottom) return;
  window_ = {left, top, right, bottom};
  // The old cursor may lie outside the new window, so it goes to the top left corner.
  cursor_column_ = left;
  cursor_row_ = top;
}

void TextScreen::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      At(column, row) = {' ', TextAttribute};
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
}

void TextScreen::SetForeground(int colour) {
  // A colour above kWhite asks for blinking; any other clears it, since the mask 0x70 below keeps
  // only the background bits.
  const int foreground = colour > kWhite ? (colour & 0x0F) | kBlinkBit : colour & 0x0F;
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x70) | foreground);
}

void TextScreen::SetBackground(int colour) {
  // Only three bits fit, and foreground and blink survive: 0x1F with background 4 becomes 0x4F.
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::Write(std::string_view bytes) {
  for (char b : bytes) Write(static_cast<std::uint8_t>(b));
}

void TextScreen::Write(std::uint8_t byte) {
  switch (byte) {
    case 7: return;
    case 8:
      // Backspace moves without erasing and stops at the window's left edge.
      if (cursor_column_ > window_.left) --cursor_column_;
      return;
    case 10: LineFeed(); return;
    case 13: cursor_column_ = window_.left; return;
    default: PutGlyph(byte);
  }
}

// The wrap is immediate: writing the window's last column moves the cursor on at once,
// scrolling when that was the last row.
void TextScreen::PutGlyph(std::uint8_t byte) {
  At(cursor_column_, cursor_row_) = {byte, TextAttribute};
  if (cursor_column_ < window_.right) {
    ++cursor_column_;
    return;
  }
  cursor_column_ = window_.left;
  LineFeed();
}

void TextScreen::LineFeed() {
  if (cursor_row_ < window_.bottom)
    ++cursor_row_;
  else
    ScrollWindow();
}

void TextScreen::ScrollWindow() {
  ++scrolls_;
  // Goes from the top down, so each row is read before it is overwritten.
  for (int row = window_.top; row < window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      At(column, row) = At(column, row + 1);
  for (int column = window_.left; column <= window_.right; ++column)
    At(column, window_.bottom) = {' ', TextAttribute};
}

}  // namespace pm
