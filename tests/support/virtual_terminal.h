// Just enough of an xterm to follow what a full-screen program writes: UTF-8 glyphs, cursor
// moves, erasing, inserting and deleting, scrolling regions and colours. Tests read the
// screen the painter's bytes make; the benchmark reads the real program's screen from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm::test {

inline constexpr int kTermRows = 25;
inline constexpr int kTermColumns = 80;

// Graphic rendition; colours are the terminal's numbers (red is 1), -1 its default.
struct Rendition {
  int fg = -1;
  int bg = -1;
  bool bold = false, dim = false, underline = false, blink = false, reverse = false,
       invisible = false;
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

struct TermCell {
  char32_t glyph = U' ';
  Rendition look;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

using TermScreen = std::array<std::array<TermCell, kTermColumns>, kTermRows>;

// Cursor position, 0-based; `pending_wrap` after a glyph in the last column.
struct TermCursor {
  int row = 0, column = 0;
  bool pending_wrap = false;
  friend bool operator==(const TermCursor&, const TermCursor&) = default;
};

class VirtualTerminal {
 public:
  VirtualTerminal();
  void Feed(std::string_view bytes);

  const TermScreen& Screen() const { return screen_; }
  const TermCursor& Cursor() const { return cursor_; }
  const Rendition& CurrentRendition() const { return pen_; }
  // Whether the program asked for application cursor keys (ESC O A rather than ESC [ A).
  bool ApplicationCursorKeys() const { return app_cursor_keys_; }
  int Bells() const { return bells_; }
  // The glyphs of a row (0-based) as UTF-8.
  std::string RowText(int row) const;
  bool Shows(std::string_view utf8) const;

 private:
  enum class State { Ground, Escape, Csi, Osc, OscEscape, Charset };

  void Control(unsigned char byte);
  void Escape(unsigned char byte);
  void CsiByte(unsigned char byte);
  void Csi(char final_byte);
  void PrivateMode(int mode, bool on);
  void SelectRendition();
  void Print(char32_t glyph);
  void LineFeed();
  void ReverseIndex();
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void EraseCells(int row, int from, int to);
  void MoveTo(int row, int column);
  int Param(std::size_t i, int fallback) const;

  TermScreen screen_{};
  TermScreen saved_screen_{};
  TermCursor cursor_;
  TermCursor saved_cursor_;
  Rendition pen_;
  Rendition saved_pen_;
  int scroll_top_ = 0, scroll_bottom_ = kTermRows - 1;
  bool insert_mode_ = false;
  bool autowrap_ = true;
  bool app_cursor_keys_ = false;
  int bells_ = 0;
  char32_t last_glyph_ = U' ';

  State state_ = State::Ground;
  std::vector<int> params_;
  bool private_marker_ = false;
  bool has_intermediate_ = false;
  char32_t utf8_code_ = 0;
  int utf8_left_ = 0;
};

// The text-mode colours (blue is 1) a rendition shows: the terminal's default as light grey on
// black, bold as the bright half.
int TextModeForeground(const Rendition& look);
int TextModeBackground(const Rendition& look);

// Bytes of the UTF-8 form of one code point.
int Utf8Length(char32_t c);

}  // namespace pm::test
