// The tape as the screens show and edit it: the operations of the run, the run control and
// the editor that change the tape and draw it at once, over the pure tape of machine/tape.h.
#pragma once

#include <string>

#include "machine/context.h"
#include "machine/tape.h"

namespace pm {

// The cells shown: -7..8, cell k on row 3 in column 38 + 5k, in a box of rows 2 to 4 whose
// rules stand between the cells.
inline constexpr int kFirstShownCell = -7;
inline constexpr int kLastShownCell = 8;
inline constexpr int kTapeRow = 3;
constexpr int ShownCellColumn(int cell) {
  return 38 + 5 * cell;
}

// Every cell -50..50 becomes empty; nothing is drawn.
void ClearTape(Context& ctx);
// The head one cell left or right (ShiftTapeForHeadLeft, ShiftTapeForHeadRight), then the
// tape is shown.
void MoveHeadLeft(Context& ctx);
void MoveHeadRight(Context& ctx);
// Cells -7..8 on row 3, cell k in column 38 + 5k, in the current colours.
void ShowTape(Context& ctx);
// The place in a sentence or two of the user's language, as a page says it.
std::string SpokenPlace(const TapePlace& place);
// Tells the console where the head is and what is under it (Console::TapeShown), with the
// command to come when `command` is one.
void SayTape(Context& ctx, int command = 0);
// Slides the tape until the result's first mark stands under the head.
void AlignResult(Context& ctx);

}  // namespace pm
