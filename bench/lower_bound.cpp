/*
 * Adds up what an update would cost in bytes without emitting anything. LowerBoundBytes walks the
 * two screens row by row, passes over cells that look alike, and for each other cell calls Reach
 * to bring a Pen there and Put to charge colours and glyph. The Pen carries cursor, colours and
 * running total, so each cost depends on what was written before it. MoveBytes and RenditionBytes
 * price one step as the minimum over the sequences they know.
 */
#include "lower_bound.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

namespace {

int Digits(int n) {
  return static_cast<int>(std::to_string(n).size());
}

// "ESC [" + a count that may be left out when it is 1 + the final byte.
int CountedSequence(int n) {
  // A count of 1 costs 3 bytes, a count of 12 costs 5.
  return 3 + (n == 1 ? 0 : Digits(n));
}

// Negative means the default colour, 39 or 49. With bases 30 and 90, colour 9 gives 90 + 9 - 8 =
// 91, and 200 gives 38;5;200.
std::string ColourParameter(int colour, int base, int bright_base) {
  if (colour < 0) return std::to_string(base + 9);
  if (colour < 8) return std::to_string(base + colour);
  if (colour < 16) return std::to_string(bright_base + colour - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(colour);
}

struct Flag {
  bool Rendition::*member;
  const char* on;
  const char* off;
};
constexpr Flag kFlags[] = {
    {&Rendition::bold, "1", "22"},      {&Rendition::dim, "2", "22"},
    {&Rendition::underline, "4", "24"}, {&Rendition::blink, "5", "25"},
    {&Rendition::reverse, "7", "27"},   {&Rendition::invisible, "8", "28"},
};

int SgrBytes(const std::vector<std::string>& parameters) {
  // Three bytes for ESC, [ and m, then one separator fewer than there are parameters: 1 and 31
  // make 3 + 1 + 3 = 7.
  int bytes = 3 + static_cast<int>(parameters.size()) - 1;
  for (const std::string& p : parameters) bytes += static_cast<int>(p.size());
  return bytes;
}

// What `to` needs set when starting from `from`.
std::vector<std::string> ParametersFrom(const Rendition& from, const Rendition& to) {
  std::vector<std::string> out;
  for (const Flag& f : kFlags)
    if (from.*f.member != to.*f.member) out.push_back(to.*f.member ? f.on : f.off);
  if (from.fg != to.fg) out.push_back(ColourParameter(to.fg, 30, 90));
  if (from.bg != to.bg) out.push_back(ColourParameter(to.bg, 40, 100));
  return out;
}

// A blank shows only its background: the pen may keep any foreground for it.
bool ShowsOnlyBackground(const TermCell& cell) {
  return cell.glyph == U' ' && !cell.look.underline && !cell.look.reverse;
}

// The colours a cell needs from a pen that stands at `pen`.
Rendition NeededFor(const TermCell& cell, const Rendition& pen) {
  if (!ShowsOnlyBackground(cell)) return cell.look;
  // Starting from the pen keeps its foreground and other flags; underline and reverse would show
  // on a space, so they are turned off.
  Rendition needed = pen;
  needed.bg = cell.look.bg;
  needed.underline = needed.reverse = false;
  return needed;
}

const TermCell& CellAt(const TermScreen& screen, int row, int column) {
  return screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The writer's position and colours while the bound is counted.
struct Pen {
  TermCursor cursor;
  Rendition look;
  long bytes = 0;

  void Put(const TermCell& cell) {
    const Rendition needed = NeededFor(cell, look);
    bytes += RenditionBytes(look, needed) + Utf8Length(cell.glyph);
    look = needed;
    // A glyph in the last column leaves the cursor there with the wrap pending; the next glyph
    // first goes to the start of the next row.
    if (cursor.pending_wrap) cursor = {cursor.row + 1, 0, false};
    if (cursor.column == kColumns - 1)
      cursor.pending_wrap = true;
    else
      ++cursor.column;
  }
  bool At(int row, int column) const {
    if (cursor.pending_wrap) return row == cursor.row + 1 && column == 0;
    return row == cursor.row && column == cursor.column;
  }
};

// Rewriting the unchanged cells between the pen and the next changed cell, when that is no
// dearer than a cursor move.
void Reach(Pen& pen, const TermScreen& after, int row, int column) {
  if (pen.At(row, column)) return;
  const int move = MoveBytes(pen.cursor, row, column);
  if (!pen.cursor.pending_wrap && row == pen.cursor.row && column > pen.cursor.column) {
    // The rewrite runs on a copy, because it may change colours on the way and is dropped if
    // dearer. In the pen's own colours, 4 ASCII cells cost 4 bytes against 4 for the move and are
    // rewritten; 5 are not.
    Pen rewrite = pen;
    for (int c = pen.cursor.column; c < column; ++c) rewrite.Put(CellAt(after, row, c));
    if (rewrite.bytes - pen.bytes <= move) {
      pen = rewrite;
      return;
    }
  }
  pen.bytes += move;
  pen.cursor = {row, column, false};
}

}  // namespace

bool LookAlike(const TermCell& a, const TermCell& b) {
  if (ShowsOnlyBackground(a) && ShowsOnlyBackground(b)) return a.look.bg == b.look.bg;
  return a == b;
}

TermState StateOf(const VirtualTerminal& terminal) {
  return {terminal.Screen(), terminal.Cursor(), terminal.CurrentRendition()};
}

int MoveBytes(const TermCursor& from, int row, int column) {
  // With the wrap pending the next glyph lands there by itself.
  if (from.pending_wrap && row == from.row + 1 && column == 0) return 0;
  const int absolute =
      3 +
      (row == 0 && column == 0 ? 0 : Digits(row + 1) + (column == 0 ? 0 : 1 + Digits(column + 1)));
  int best = absolute;
  if (row == from.row) {
    const int ahead = column - from.column;
    best = std::min(best, 3 + (column == 0 ? 0 : Digits(column + 1)));        // HPA
    if (column == 0) best = std::min(best, 1);                                // CR
    if (ahead > 0) best = std::min(best, CountedSequence(ahead));             // CUF
    if (ahead < 0) best = std::min({best, -ahead, CountedSequence(-ahead)});  // BS, CUB
    // A pending wrap in the same column is not free: the next glyph would go to the next row.
    if (ahead == 0 && !from.pending_wrap) best = 0;
  }
  if (column == from.column && row != from.row) {
    const int down = row - from.row;
    best = std::min(best, 3 + (row == 0 ? 0 : Digits(row + 1)));            // VPA
    best = std::min(best, down > 0 ? std::min(down, CountedSequence(down))  // LF, CUD
                                   : CountedSequence(-down));               // CUU
  }
  if (column == 0 && row == from.row + 1) best = std::min(best, 2);  // CR LF
  return best;
}

int RenditionBytes(const Rendition& from, const Rendition& to) {
  if (from == to) return 0;
  std::vector<std::string> from_reset = ParametersFrom(Rendition{}, to);
  // Parameters apply from left to right, so the reset has to come first. Leaving bold, underline
  // and reverse for the default look costs 11 bytes as 22;24;27 but 4 as 0.
  from_reset.insert(from_reset.begin(), "0");
  return std::min(SgrBytes(ParametersFrom(from, to)), SgrBytes(from_reset));
}

long LowerBoundBytes(const TermState& before, const TermState& after) {
  Pen pen{before.cursor, before.pen};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (LookAlike(CellAt(before.screen, r, c), CellAt(after.screen, r, c))) continue;
      Reach(pen, after.screen, r, c);
      pen.Put(CellAt(after.screen, r, c));
    }
  }
  // A pen waiting to wrap counts as being at the last column as well as at the start of the next
  // row, so neither end costs a move.
  if (!pen.At(after.cursor.row, after.cursor.column) &&
      !(pen.cursor.row == after.cursor.row && pen.cursor.column == after.cursor.column))
    pen.bytes += MoveBytes(pen.cursor, after.cursor.row, after.cursor.column);
  return pen.bytes;
}

}  // namespace bench
