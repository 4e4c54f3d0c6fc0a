/*
 * Turns a stream of terminal bytes into a grid of styled cells. Feed passes each byte through a
 * state machine whose state outlives the call, so a glyph or an escape sequence may be split
 * between two calls. Glyphs end in Print, control bytes in Control, and a finished CSI sequence in
 * Csi, which reads the numbers CsiByte gathered in params_. These share the cursor, the pen and
 * the scrolling region; line feeds and wraps go through LineFeed, which decides between moving
 * down and scrolling.
 */
#include "support/virtual_terminal.h"

#include <algorithm>

#include "console/screen_painter.h"
#include "platform/cp866.h"

namespace pm::test {

int Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int TextModeForeground(const Rendition& look) {
  // The mask keeps the lookup within the eight basic colours: 12 looks up entry 4, and its bright
  // bit is put back in the next line.
  const int dark = look.fg < 0 ? 7 : kColourSwap[look.fg & 7];
  // The test for fg >= 0 matters because -1 has all bits set; without it the default colour would
  // come out bright.
  return dark | ((look.fg >= 0 && (look.fg & 8) != 0) || look.bold ? 8 : 0);
}

int TextModeBackground(const Rendition& look) {
  return look.bg < 0 ? 0 : kColourSwap[look.bg & 7];
}

// options_ is declared before scroll_bottom_ and so is initialised first; the region's last row
// therefore comes from the clamped size. Asking for 60 rows gives 50, and a bottom row of 49.
VirtualTerminal::VirtualTerminal(TermOptions options)
    : options_{std::clamp(options.columns, 1, kMaxTermColumns),
               std::clamp(options.rows, 1, kMaxTermRows), options.wrap},
      scroll_bottom_(options_.rows - 1) {}

std::string VirtualTerminal::RowText(int row) const {
  std::string out;
  const auto& line = screen_[static_cast<std::size_t>(row)];
  for (int column = 0; column < options_.columns; ++column)
    pm::AppendUtf8(out, line[static_cast<std::size_t>(column)].glyph);
  return out;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool VirtualTerminal::Shows(std::string_view utf8) const {
  for (int row = 0; row < options_.rows; ++row)
    if (RowText(row).find(utf8) != std::string::npos) return true;
  return false;
}

void VirtualTerminal::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Ground:
        // A continuation byte counts only while a sequence is open, and each adds six bits. For E2
        // 94 80 the code grows from 2 to 0x94 to 0x2500, and the glyph is printed when the last
        // expected byte is in.
        if (utf8_left_ > 0 && (byte & 0xC0) == 0x80) {
          utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
          if (--utf8_left_ == 0) Print(utf8_code_);
        } else if (byte >= 0xF0) {
          utf8_code_ = byte & 0x07, utf8_left_ = 3;
        } else if (byte >= 0xE0) {
          utf8_code_ = byte & 0x0F, utf8_left_ = 2;
        } else if (byte >= 0xC0) {
          utf8_code_ = byte & 0x1F, utf8_left_ = 1;
        } else if (byte < 0x20 || byte == 0x7F) {
          utf8_left_ = 0;
          Control(byte);
        } else {
          utf8_left_ = 0;
          Print(byte);
        }
        break;
      case State::Escape: Escape(byte); break;
      case State::Csi: CsiByte(byte); break;
      case State::Osc:
        // The text of an OSC string is swallowed up to BEL or ESC backslash; an ESC followed by
        // another byte goes back to swallowing.
        if (byte == 7) state_ = State::Ground;
        if (byte == 0x1B) state_ = State::OscEscape;
        break;
      case State::OscEscape: state_ = byte == '\\' ? State::Ground : State::Osc; break;
      // The byte that names the character set is dropped here; otherwise it would be printed as a
      // glyph.
      case State::Charset: state_ = State::Ground; break;
    }
  }
}

void VirtualTerminal::Control(unsigned char byte) {
  switch (byte) {
    case 0x1B: state_ = State::Escape; break;
    case '\r': cursor_.column = 0, cursor_.pending_wrap = false; break;
    case '\n':
    case '\v':
    case '\f': LineFeed(); break;
    case '\b':
      if (cursor_.column > 0 && !cursor_.pending_wrap) --cursor_.column;
      cursor_.pending_wrap = false;
      break;
    case '\t':
      // Stops are eight columns apart: column 3 goes to 8 and column 8 to 16. On 80 columns, 75
      // would go to 80 and is held at 79.
      MoveTo(cursor_.row, std::min(options_.columns - 1, (cursor_.column / 8 + 1) * 8));
      break;
    case 7: ++bells_; break;
    default: break;
  }
}

void VirtualTerminal::Escape(unsigned char byte) {
  state_ = State::Ground;
  switch (byte) {
    case '[':
      state_ = State::Csi;
      params_.clear();
      private_marker_ = has_intermediate_ = false;
      break;
    case ']': state_ = State::Osc; break;
    case '(':
    case ')': state_ = State::Charset; break;
    case '7': saved_cursor_ = cursor_, saved_pen_ = pen_; break;
    case '8': cursor_ = saved_cursor_, pen_ = saved_pen_; break;
    case 'D': LineFeed(); break;
    case 'E':
      LineFeed();
      cursor_.column = 0;
      break;
    case 'M': ReverseIndex(); break;
    // Assigning a fresh terminal of the same size resets everything at once, the bell count and
    // the saved cursor included.
    case 'c': *this = VirtualTerminal(options_); break;
    default: break;  // keypad modes and the like show nothing
  }
}

void VirtualTerminal::CsiByte(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    if (params_.empty()) params_.push_back(0);
    params_.back() = params_.back() * 10 + (byte - '0');
  } else if (byte == ';') {
    // A leading semicolon stands for an omitted first number: "ESC [ ; 5 H" gathers {0, 5}, and
    // Param then reads the 0 as its fallback, so the cursor goes to row 0, column 4.
    if (params_.empty()) params_.push_back(0);
    params_.push_back(0);
  } else if (byte == '?' || byte == '>' || byte == '<' || byte == '=' || byte == '!') {
    private_marker_ = true;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    has_intermediate_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    // An intermediate byte makes a different command of the same final letter, so such a sequence
    // is dropped whole rather than run as the plain one.
    if (!has_intermediate_) Csi(static_cast<char>(byte));
  }
}

// A missing number and an explicit 0 both give the fallback. Callers that need 0 as a value of its
// own, such as the erase modes, pass 0 as the fallback.
int VirtualTerminal::Param(std::size_t i, int fallback) const {
  return i < params_.size() && params_[i] != 0 ? params_[i] : fallback;
}

void VirtualTerminal::MoveTo(int row, int column) {
  cursor_.row = std::clamp(row, 0, options_.rows - 1);
  cursor_.column = std::clamp(column, 0, options_.columns - 1);
  cursor_.pending_wrap = false;
}

void VirtualTerminal::Csi(char final_byte) {
  // This is a reference, so it follows the cursor; a case must read the old position before it
  // moves.
  const TermCursor& at = cursor_;
  const int n = Param(0, 1);
  if (private_marker_) {
    if (final_byte == 'h' || final_byte == 'l')
      for (int mode : params_) PrivateMode(mode, final_byte == 'h');
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f': MoveTo(Param(0, 1) - 1, Param(1, 1) - 1); break;
    case 'A':
      // From inside or below the region the move stops at the region's top, from above it at row
      // 0. With the top at 5, three rows up from row 7 ends at 5, not 4.
      MoveTo(std::max(at.row - n, at.row >= scroll_top_ ? scroll_top_ : 0), at.column);
      break;
    case 'B':
      MoveTo(std::min(at.row + n, at.row <= scroll_bottom_ ? scroll_bottom_ : options_.rows - 1),
             at.column);
      break;
    case 'C': MoveTo(at.row, at.column + n); break;
    case 'D': MoveTo(at.row, at.column - n); break;
    case 'E': MoveTo(at.row + n, 0); break;
    case 'F': MoveTo(at.row - n, 0); break;
    case 'G':
    case '`': MoveTo(at.row, n - 1); break;
    case 'd': MoveTo(n - 1, at.column); break;
    case 'J': {
      const int mode = Param(0, 0);
      // The cursor's own row is erased in part by the two lines below, so the loop leaves it out
      // for modes 0 and 1. In mode 0 at row 3 of 25 it takes rows 4 to 24; in mode 2 it takes them
      // all.
      const int first = mode == 0 ? at.row + 1 : 0,
                last = mode == 1 ? at.row - 1 : options_.rows - 1;
      if (mode == 0) EraseCells(at.row, at.column, options_.columns - 1);
      if (mode == 1) EraseCells(at.row, 0, at.column);
      for (int r = first; r <= last; ++r) EraseCells(r, 0, options_.columns - 1);
      break;
    }
    case 'K': {
      const int mode = Param(0, 0);
      EraseCells(at.row, mode == 0 ? at.column : 0, mode == 1 ? at.column : options_.columns - 1);
      break;
    }
    case 'X':
      EraseCells(at.row, at.column, std::min(options_.columns - 1, at.column + n - 1));
      break;
    case 'P': {
      auto& line = screen_[static_cast<std::size_t>(at.row)];
      const int count = std::min(n, options_.columns - at.column);
      // The end is the terminal's own right edge, not that of the wider array row, so the cells
      // past it stay blank. On 10 columns, deleting 3 at column 2 moves columns 5 to 9 to 2 to 6
      // and erases 7 to 9.
      const auto end = line.begin() + options_.columns;
      std::move(line.begin() + at.column + count, end, line.begin() + at.column);
      EraseCells(at.row, options_.columns - count, options_.columns - 1);
      break;
    }
    case '@': {
      auto& line = screen_[static_cast<std::size_t>(at.row)];
      const int count = std::min(n, options_.columns - at.column);
      const auto end = line.begin() + options_.columns;
      // The cells move right within the same row, so they are copied from the right end; going
      // from the left would overwrite cells not yet moved.
      std::move_backward(line.begin() + at.column, end - count, end);
      EraseCells(at.row, at.column, at.column + count - 1);
      break;
    }
    case 'L':
      if (at.row >= scroll_top_ && at.row <= scroll_bottom_) ScrollDown(at.row, scroll_bottom_, n);
      break;
    case 'M':
      if (at.row >= scroll_top_ && at.row <= scroll_bottom_) ScrollUp(at.row, scroll_bottom_, n);
      break;
    case 'S': ScrollUp(scroll_top_, scroll_bottom_, n); break;
    case 'T': ScrollDown(scroll_top_, scroll_bottom_, n); break;
    case 'b':
      // Each repeat goes through Print, so it wraps, scrolls and takes the current pen like a
      // received glyph.
      for (int i = 0; i < n; ++i) Print(last_glyph_);
      break;
    case 'r':
      // The numbers are 1-based and both rows belong to the region: 5 and 20 become rows 4 to 19.
      // Without numbers the region is the whole screen again.
      scroll_top_ = Param(0, 1) - 1;
      scroll_bottom_ = std::min(Param(1, options_.rows), options_.rows) - 1;
      MoveTo(0, 0);
      break;
    case 'm': SelectRendition(); break;
    case 'h':
    case 'l':
      if (Param(0, 0) == 4) insert_mode_ = final_byte == 'h';
      break;
    case 's': saved_cursor_ = cursor_; break;
    case 'u': cursor_ = saved_cursor_; break;
    default: break;
  }
}

void VirtualTerminal::PrivateMode(int mode, bool on) {
  switch (mode) {
    case 1: app_cursor_keys_ = on; break;
    case 7: autowrap_ = on; break;
    case 1049:
      if (on) {
        // The screen must be saved before the erasing below, since leaving this mode puts it back
        // together with the cursor and pen.
        saved_cursor_ = cursor_, saved_pen_ = pen_, saved_screen_ = screen_;
        for (int r = 0; r < options_.rows; ++r) EraseCells(r, 0, options_.columns - 1);
      } else {
        screen_ = saved_screen_, cursor_ = saved_cursor_, pen_ = saved_pen_;
      }
      break;
    default: break;
  }
}

void VirtualTerminal::SelectRendition() {
  // A sequence without numbers means a reset, the same as a single 0.
  if (params_.empty()) params_.push_back(0);
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const int p = params_[i];
    if (p == 0)
      pen_ = Rendition{};
    else if (p == 1)
      pen_.bold = true;
    else if (p == 2)
      pen_.dim = true;
    else if (p == 4)
      pen_.underline = true;
    else if (p == 5)
      pen_.blink = true;
    else if (p == 7)
      pen_.reverse = true;
    else if (p == 8)
      pen_.invisible = true;
    else if (p == 22)
      pen_.bold = pen_.dim = false;
    else if (p == 24)
      pen_.underline = false;
    else if (p == 25)
      pen_.blink = false;
    else if (p == 27)
      pen_.reverse = false;
    else if (p == 28)
      pen_.invisible = false;
    else if (p >= 30 && p <= 37)
      pen_.fg = p - 30;
    else if (p == 39)
      pen_.fg = -1;
    else if (p >= 40 && p <= 47)
      pen_.bg = p - 40;
    else if (p == 49)
      pen_.bg = -1;
    else if (p >= 90 && p <= 97)
      pen_.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107)
      pen_.bg = p - 100 + 8;
    else if ((p == 38 || p == 48) && i + 2 < params_.size() && params_[i + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = params_[i + 2];
      // The two numbers after 38 or 48 are used up here. Without the skip, the 1 in 38;5;1 would
      // be read again as bold.
      i += 2;
    }
  }
}

void VirtualTerminal::Print(char32_t glyph) {
  // A pending wrap is carried out by the next glyph, not by the one that filled the row. On 80
  // columns the 80th glyph leaves the cursor in column 79, and the 81st lands in column 0 of the
  // next row, scrolling first if need be.
  if (cursor_.pending_wrap && autowrap_) {
    cursor_.column = 0;
    LineFeed();
  }
  cursor_.pending_wrap = false;
  auto& line = screen_[static_cast<std::size_t>(cursor_.row)];
  const auto end = line.begin() + options_.columns;
  // In insert mode the rest of the row moves right to make room, and its last cell falls off.
  if (insert_mode_) std::move_backward(line.begin() + cursor_.column, end - 1, end);
  line[static_cast<std::size_t>(cursor_.column)] = {glyph, pen_};
  last_glyph_ = glyph;
  Advance();
}

void VirtualTerminal::Advance() {
  if (cursor_.column < options_.columns - 1) {
    ++cursor_.column;
  } else if (options_.wrap == Wrap::kPending) {
    cursor_.pending_wrap = true;
  } else if (autowrap_) {
    cursor_.column = 0;
    LineFeed();
  }
}

void VirtualTerminal::LineFeed() {
  cursor_.pending_wrap = false;
  // Scrolling happens just on the region's bottom row. Below the region the cursor goes down as
  // far as the last row and then stays there, leaving the screen as it is.
  if (cursor_.row == scroll_bottom_)
    ScrollUp(scroll_top_, scroll_bottom_, 1);
  else if (cursor_.row < options_.rows - 1)
    ++cursor_.row;
}

void VirtualTerminal::ReverseIndex() {
  cursor_.pending_wrap = false;
  if (cursor_.row == scroll_top_)
    ScrollDown(scroll_top_, scroll_bottom_, 1);
  else if (cursor_.row > 0)
    --cursor_.row;
}

void VirtualTerminal::ScrollUp(int top, int bottom, int count) {
  // A count above the region's height becomes that height, so nothing is copied and the whole
  // region is erased: for rows 2 to 5 a count of 9 becomes 4. It also keeps the erasing below from
  // starting above the region.
  count = std::min(count, bottom - top + 1);
  for (int r = top; r <= bottom - count; ++r)
    screen_[static_cast<std::size_t>(r)] = screen_[static_cast<std::size_t>(r + count)];
  for (int r = bottom - count + 1; r <= bottom; ++r) EraseCells(r, 0, options_.columns - 1);
}

void VirtualTerminal::ScrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // Rows are copied from the bottom up, so each is read before it is overwritten.
  for (int r = bottom; r >= top + count; --r)
    screen_[static_cast<std::size_t>(r)] = screen_[static_cast<std::size_t>(r - count)];
  for (int r = top; r < top + count; ++r) EraseCells(r, 0, options_.columns - 1);
}

// Erased cells take the current background (xterm's back-colour erase), nothing else.
void VirtualTerminal::EraseCells(int row, int from, int to) {
  Rendition blank;
  blank.bg = pen_.bg;
  for (int c = std::max(0, from); c <= std::min(options_.columns - 1, to); ++c)
    screen_[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = {U' ', blank};
}

}  // namespace pm::test
