/*
 * Converts a screen's cells to their shown form, then has a painter made for this call alone, and
 * told the terminal's size first, return the bytes.
 */
#include "console/final_screen.h"

#include <algorithm>
#include <utility>

namespace pm {

std::string FinalScreenBytes(const TextScreen& screen, const TerminalCodes& codes, ColourMode mode,
                             TerminalSize size, std::shared_ptr<const GlyphForms> glyphs) {
  const TextScreen::Cells& cells = screen.AllCells();
  ShownCells shown;
  std::transform(cells.begin(), cells.end(), shown.begin(), WithBlinkAttribute);
  ScreenPainter painter(codes, mode, std::move(glyphs));
  painter.SetTerminalSize(size);
  return painter.PrintRows(shown);
}

}  // namespace pm
