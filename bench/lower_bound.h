// The fewest bytes an update could take on an xterm-like terminal, counted from the cells it
// changed: for each changed cell in screen order, a cursor move unless the cursor is already
// there (or rewriting the unchanged cells in between is cheaper), the colour changes from the
// cell before, and the glyph's UTF-8 bytes; then a move to where the cursor ends.
#pragma once

#include "terminal_names.h"

namespace bench {

struct TermState {
  TermScreen screen;
  TermCursor cursor;
  Rendition pen;
};

TermState StateOf(const VirtualTerminal& terminal);

// Whether two cells look the same: blanks only by their background.
bool LookAlike(const TermCell& a, const TermCell& b);
// Bytes of the shortest ECMA-48 sequence taking the cursor from `from` to (row, column).
int MoveBytes(const TermCursor& from, int row, int column);
// Bytes of the shortest SGR sequence turning `from` into `to` (0 when equal).
int RenditionBytes(const Rendition& from, const Rendition& to);
long LowerBoundBytes(const TermState& before, const TermState& after);

}  // namespace bench
