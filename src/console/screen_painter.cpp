#include "console/screen_painter.h"

#include <cstdlib>
#include <utility>

#include "platform/cp866.h"

namespace pm {

namespace {

constexpr int kLastRow = kScreenRows - 1, kLastColumn = kScreenColumns - 1;
constexpr int kShortestShiftedRun = 2;
// What a row brought in by a shift shows: unlike any cell, so every cell of it is painted.
constexpr ShownCell kNothingKnown{0, 0xFF, 0xFF};

std::size_t IndexOf(int row, int column) {
  return static_cast<std::size_t>(row * kScreenColumns + column);
}

bool IsBlank(const ShownCell& cell) {
  return GlyphOf(cell.byte) == U' ';
}

bool IsRendition(const std::string& s) {
  if (s.size() < 3 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  return true;
}

}  // namespace

bool GlyphForms::UsesLineDrawing() const {
  for (bool drawn : line_drawing)
    if (drawn) return true;
  return false;
}

std::shared_ptr<const GlyphForms> Utf8GlyphForms() {
  static const std::shared_ptr<const GlyphForms> forms = [] {
    auto made = std::make_shared<GlyphForms>();
    for (int b = 0; b < 256; ++b)
      AppendUtf8(made->bytes[static_cast<std::size_t>(b)], GlyphOf(static_cast<std::uint8_t>(b)));
    return made;
  }();
  return forms;
}

ShownCell WithBlinkAttribute(const Cell& cell) {
  const bool blinks = (cell.attr & kBlinkBit) != 0 && GlyphOf(cell.byte) != U' ';
  return {cell.byte, static_cast<std::uint8_t>(cell.attr & 15),
          static_cast<std::uint8_t>((cell.attr >> 4) & 7), blinks};
}

std::string JoinRenditions(const std::string& first, const std::string& second) {
  if (!IsRendition(first) || !IsRendition(second)) return first + second;
  return first.substr(0, first.size() - 1) + ";" + second.substr(2);
}

void ScreenPainter::Forget() {
  shown_known_ = pen_known_ = false;
  line_drawing_ = kUnknown;
  row_ = column_ = kUnknown;
}

std::string ScreenPainter::Paint(const ShownCells& cells, int cursor_column, int cursor_row) {
  out_.clear();
  const std::vector<RowShift> shifts = ShiftsWorthTrying(cells);
  if (shifts.empty()) {
    PaintCells(cells);
  } else {
    ScreenPainter best = *this;
    best.PaintCells(cells);
    for (const RowShift& shift : shifts) {
      ScreenPainter shifted = *this;
      shifted.ShiftRows(shift);
      shifted.PaintCells(cells);
      if (shifted.out_.size() < best.out_.size()) best = std::move(shifted);
    }
    *this = std::move(best);
  }
  shown_ = cells;
  shown_known_ = true;
  if (row_ != cursor_row - 1 || column_ != cursor_column - 1) {
    out_ += codes_->MoveTo(cursor_row, cursor_column);
    row_ = cursor_row - 1;
    column_ = cursor_column - 1;
  }
  return out_;
}

std::string ScreenPainter::PrintRows(const ShownCells& cells) {
  out_ = "\r";
  const bool wraps = RowsWrapAtTheirEnd();
  for (int row = 0; row < kLastRow; ++row) {
    PrintRow(cells, row, kScreenColumns);
    if (wraps) continue;
    ResetPen();  // the row a line end brings in takes the pen's background
    out_ += "\r\n";
  }
  PrintLastRow(cells, wraps);
  ResetPen();
  if (line_drawing_used_ && line_drawing_ != 0) out_ += glyphs_->line_drawing_off;
  out_ += '\r';
  Forget();
  return out_;
}

void ScreenPainter::PrintRow(const ShownCells& cells, int row, int columns) {
  for (int column = 0; column < columns; ++column) Put(cells[IndexOf(row, column)]);
}

// Where rows wrap at their end, the cursor stands on the terminal's bottom row by now and a
// glyph in the last cell would scroll: that cell is put by inserting, or left out.
void ScreenPainter::PrintLastRow(const ShownCells& cells, bool wraps) {
  if (!wraps) return PrintRow(cells, kLastRow, kScreenColumns);
  PrintRow(cells, kLastRow, kScreenColumns - 2);
  const ShownCell& left = cells[IndexOf(kLastRow, kLastColumn - 1)];
  if (CanInsert())
    PutInFrontOfLast(left, cells[IndexOf(kLastRow, kLastColumn)]);
  else
    Put(left);
}

void ScreenPainter::PaintCells(const ShownCells& cells) {
  for (int row = 0; row <= kLastRow; ++row) {
    for (int column = 0; column <= kLastColumn; ++column) {
      const ShownCell& cell = cells[IndexOf(row, column)];
      if (shown_known_ && shown_[IndexOf(row, column)] == cell) continue;
      if (row == kLastRow && column == kLastColumn && LastCellScrolls()) {
        PutLastCell(cells);
        continue;
      }
      Reach(cells, row, column);
      if (EraseBlankRest(cells, row, column)) break;
      Put(cell);
    }
  }
}

// For each distance of up to three rows either way, the longest band of changed rows that
// the terminal shows already, that far off.
std::vector<ScreenPainter::RowShift> ScreenPainter::ShiftsWorthTrying(
    const ShownCells& cells) const {
  std::vector<RowShift> out;
  if (!shown_known_ || !moves_rows_) return out;
  for (int by : {1, 2, 3, -1, -2, -3}) {
    int first = 0;
    const int rows = LongestShiftedRun(cells, by, first);
    if (rows < kShortestShiftedRun) continue;
    if (by > 0)
      out.push_back({first, first + rows - 1 + by, by});
    else
      out.push_back({first + by, first + rows - 1, by});
  }
  return out;
}

int ScreenPainter::LongestShiftedRun(const ShownCells& cells, int by, int& first) const {
  auto same_row = [&](int row, int shown_row) {
    for (int c = 0; c <= kLastColumn; ++c)
      if (cells[IndexOf(row, c)] != shown_[IndexOf(shown_row, c)]) return false;
    return true;
  };
  int longest = 0, run = 0;
  for (int row = 0; row <= kLastRow; ++row) {
    const bool shifted =
        row + by >= 0 && row + by <= kLastRow && !same_row(row, row) && same_row(row, row + by);
    run = shifted ? run + 1 : 0;
    if (run > longest) longest = run, first = row - run + 1;
  }
  return longest;
}

// A glyph in the terminal's bottom-right cell scrolls it only where that cell is the screen's.
bool ScreenPainter::LastCellScrolls() const {
  return codes_->ScrollsAtLastCell() && size_.columns == kScreenColumns &&
         size_.rows == kScreenRows;
}

// A glyph in the last column of a terminal just as wide takes the cursor to the next row.
bool ScreenPainter::RowsWrapAtTheirEnd() const {
  return codes_->ScrollsAtLastCell() && size_.columns == kScreenColumns;
}

// The glyph of the bottom-right cell goes in one cell to the left, and the glyph of that cell
// is inserted in front of it, so nothing is written in the cell that scrolls. Without a way to
// insert, the cell is left as it is.
void ScreenPainter::PutLastCell(const ShownCells& cells) {
  if (!CanInsert()) return;
  Reach(cells, kLastRow, kLastColumn - 1);
  PutInFrontOfLast(cells[IndexOf(kLastRow, kLastColumn - 1)],
                   cells[IndexOf(kLastRow, kLastColumn)]);
}

bool ScreenPainter::CanInsert() const {
  const TerminalCodes::GlyphInsertion insert = codes_->InsertGlyph();
  return !insert.before.empty() || !insert.after.empty();
}

// From the cell left of the bottom-right one.
void ScreenPainter::PutInFrontOfLast(const ShownCell& left, const ShownCell& last) {
  Put(last);
  out_ += '\b';
  SetPen(left);
  const TerminalCodes::GlyphInsertion insert = codes_->InsertGlyph();
  out_ += insert.before;
  PutGlyph(left.byte);
  out_ += insert.after;
  column_ = kLastColumn;
}

// Deleting rows at one end of the band and inserting as many at the other moves the band and
// leaves every row outside it where it was. The rows brought in show nothing known.
void ScreenPainter::ShiftRows(const RowShift& shift) {
  const int count = std::abs(shift.by);
  const int delete_at = shift.by > 0 ? shift.top : shift.bottom - count + 1;
  const int insert_at = shift.by > 0 ? shift.bottom - count + 1 : shift.top;
  // Inserted rows take the pen's background across the terminal, past column 80 too.
  if (size_.columns > kScreenColumns) ResetPen();
  out_ += codes_->MoveTo(delete_at + 1, 1) + codes_->DeleteRows(count);
  out_ += codes_->MoveTo(insert_at + 1, 1) + codes_->InsertRows(count);
  const ShownCells before = shown_;
  for (int row = shift.top; row <= shift.bottom; ++row) {
    const int from = row + shift.by;
    for (int c = 0; c <= kLastColumn; ++c)
      shown_[IndexOf(row, c)] =
          from >= shift.top && from <= shift.bottom ? before[IndexOf(from, c)] : kNothingKnown;
  }
  row_ = column_ = kUnknown;
}

ScreenPainter::Look ScreenPainter::LookOf(const ShownCell& cell) const {
  const bool bright = (cell.fg & 8) != 0;
  switch (mode_) {
    case ColourMode::kSixteen:
      return {kColourSwap[cell.fg & 7] + (bright ? 8 : 0), kColourSwap[cell.bg & 7], false, false,
              cell.blink};
    case ColourMode::kEight:
      return {kColourSwap[cell.fg & 7], kColourSwap[cell.bg & 7], bright, false, cell.blink};
    case ColourMode::kNone: return {-1, -1, bright, cell.bg != 0, cell.blink};
  }
  return {};
}

// A blank shows nothing that could blink: a blinking pen stays on for it, so that a blinking
// phrase goes out as one run, its words not parted by renditions.
bool ScreenPainter::PenFits(const ShownCell& cell) const {
  if (!pen_known_) return false;
  Look want = LookOf(cell);
  if (pen_.blink && IsBlank(cell)) want.blink = true;
  return pen_ == want;
}

void ScreenPainter::SetPen(const ShownCell& cell) {
  if (PenFits(cell)) return;
  const Look want = LookOf(cell);
  if (!pen_known_ || (pen_.bold && !want.bold) || (pen_.reverse && !want.reverse) ||
      (pen_.blink && !want.blink))
    ResetPen();
  std::string change;
  if (want.bold && !pen_.bold) change = JoinRenditions(change, codes_->Bold());
  if (want.reverse && !pen_.reverse) change = JoinRenditions(change, codes_->Reverse());
  if (want.blink && !pen_.blink) change = JoinRenditions(change, codes_->Blink());
  if (want.fg != pen_.fg && want.fg >= 0)
    change = JoinRenditions(change, codes_->Foreground(want.fg));
  if (want.bg != pen_.bg && want.bg >= 0)
    change = JoinRenditions(change, codes_->Background(want.bg));
  out_ += change;
  pen_ = want;
  pen_known_ = true;
}

void ScreenPainter::ResetPen() {
  if (pen_known_ && pen_ == Look{}) return;
  out_ += codes_->Normal();
  pen_ = Look{};
  pen_known_ = true;
  // Some terminals' sgr0 leaves the line-drawing set too (xterm's switches its G0 back).
  line_drawing_ = kUnknown;
}

void ScreenPainter::Reach(const ShownCells& cells, int row, int column) {
  if (row_ == row && column_ == column) return;
  std::string move = codes_->MoveTo(row + 1, column + 1);
  if (row_ == row && column_ != kUnknown) {
    const std::string along = column == 0 ? "\r" : codes_->MoveToColumn(column + 1);
    if (!along.empty() && along.size() < move.size()) move = along;
    if (column_ < column && RewriteGap(cells, row, column, move.size())) return;
  }
  out_ += move;
  row_ = row;
  column_ = column;
}

// The cells between the cursor and the next changed one are unchanged; writing them again
// moves the cursor too, and is chosen when it costs no more than the move.
bool ScreenPainter::RewriteGap(const ShownCells& cells, int row, int column,
                               std::size_t move_bytes) {
  std::size_t bytes = 0;
  for (int c = column_; c < column; ++c) {
    const ShownCell& cell = cells[IndexOf(row, c)];
    if (!PenFits(cell) || !InCurrentSet(cell.byte)) return false;
    bytes += glyphs_->bytes[cell.byte].size();
  }
  if (bytes > move_bytes) return false;
  for (int c = column_; c < column; ++c) PutGlyph(cells[IndexOf(row, c)].byte);
  column_ = column;
  return true;
}

// A row that is blank in the same colours from here to its end is erased in one go (the
// erased cells take the pen's colours), when more of those cells change than the erase costs.
bool ScreenPainter::EraseBlankRest(const ShownCells& cells, int row, int column) {
  const std::string erase = EraseToRowEnd(column);
  if (erase.empty() || mode_ == ColourMode::kNone) return false;
  const ShownCell& first = cells[IndexOf(row, column)];
  std::size_t changed = 0;
  for (int c = column; c <= kLastColumn; ++c) {
    const ShownCell& cell = cells[IndexOf(row, c)];
    if (!IsBlank(cell) || cell != first) return false;
    changed += !shown_known_ || shown_[IndexOf(row, c)] != cell;
  }
  if (changed <= erase.size()) return false;
  SetPen(first);
  out_ += erase;
  return true;
}

// A wider terminal's row goes on past column 80, where the terminal's own look stays.
std::string ScreenPainter::EraseToRowEnd(int column) const {
  if (size_.columns <= kScreenColumns) return codes_->EraseRestOfRow();
  return codes_->EraseCells(kScreenColumns - column);
}

void ScreenPainter::Put(const ShownCell& cell) {
  SetPen(cell);
  PutGlyph(cell.byte);
  column_ = column_ == kLastColumn ? kUnknown : column_ + 1;  // past the last column: unknown
}

// The glyph's bytes, the line-drawing set switched to where they are meant for it.
void ScreenPainter::PutGlyph(std::uint8_t byte) {
  if (line_drawing_used_) {
    const int wanted = glyphs_->line_drawing[byte] ? 1 : 0;
    if (line_drawing_ != wanted)
      out_ += wanted == 1 ? glyphs_->line_drawing_on : glyphs_->line_drawing_off;
    line_drawing_ = wanted;
  }
  out_ += glyphs_->bytes[byte];
}

// Whether the glyph goes out as it is, with no switch of the line-drawing set before it.
bool ScreenPainter::InCurrentSet(std::uint8_t byte) const {
  return !line_drawing_used_ || line_drawing_ == (glyphs_->line_drawing[byte] ? 1 : 0);
}

}  // namespace pm
