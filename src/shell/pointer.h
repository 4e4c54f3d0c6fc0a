// Clicks and taps as keys: what a click on a cell of the screen shown means, as the keys a
// student would press for it there. The screens stay as they are; this piece alone knows
// where their items and cells are, from their own constants, and tells which screen shows by
// the screen model: the model is what the student saw and clicked on, the same in a terminal,
// a page and a test, and it needs no screen to say anything more than it draws.
#pragma once

#include <string>

#include "console/text_screen.h"

namespace pm {

// The key bytes (characters, or 0 and a scan code) for a click on the 1-based column and
// row; empty where a click means nothing.
std::string KeysForClick(const TextScreen& screen, int column, int row);

}  // namespace pm
