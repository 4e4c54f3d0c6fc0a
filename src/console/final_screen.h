// The last screen, printed once more after the program has left the terminal, so that it
// stays in the ordinary screen when the program has ended.
#pragma once

#include <memory>
#include <string>

#include "console/screen_painter.h"
#include "console/text_screen.h"

namespace pm {

// The bytes that print `screen` from the start of the cursor's row on, scrolling the rows
// above away: nothing after row 25 (a line end there would scroll row 1 away too), the cursor
// at its start and the terminal's own colours back for the shell. Blinking cells blink by
// the terminal's attribute, nothing being left to blink them.
std::string FinalScreenBytes(const TextScreen& screen, const TerminalCodes& codes, ColourMode mode,
                             TerminalSize size,
                             std::shared_ptr<const GlyphForms> glyphs = Utf8GlyphForms());

}  // namespace pm
