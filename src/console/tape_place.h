// What the screens show of the tape beyond its row of cells: the cell under the head, what it
// holds, and in a step run the command the next key executes. A screen reader reading the
// tape's row hears only "v"; a page says this instead (Console::TapeShown), in the words
// machine/tape_view.h makes of it.
#pragma once

namespace pm {

struct TapePlace {
  // The head's cell counted from where the tape was last cleared: 0 there, right positive.
  long cell = 0;
  bool marked = false;
  // In a step run, the command to come: its address (0: none, as in the editor), its code and
  // the addresses it goes on to (for a jump: if empty, if marked).
  int command = 0;
  int code = 0;
  int next = 0;
  int alt = 0;

  bool operator==(const TapePlace&) const = default;
};

}  // namespace pm
