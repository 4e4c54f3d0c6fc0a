#include "console/final_screen.h"

#include <algorithm>

namespace pm {

std::string FinalScreenBytes(const TextScreen& screen, const TerminalCodes& codes, ColourMode mode,
                             TerminalSize size) {
  const TextScreen::Cells& cells = screen.AllCells();
  ShownCells shown;
  std::transform(cells.begin(), cells.end(), shown.begin(), WithBlinkAttribute);
  ScreenPainter painter(codes, mode);
  painter.SetTerminalSize(size);
  return painter.PrintRows(shown);
}

}  // namespace pm
