// Just enough of an xterm to follow what a full-screen program writes: UTF-8 glyphs, cursor
// moves, erasing, inserting and deleting, insert mode, scrolling regions and colours. It can
// be wider or taller than 80x25, and wrap as terminals without xterm's pending wrap do. Tests
// read the screen the painter's bytes make; the benchmark reads the real program's screen
// from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm::test {

inline constexpr int kTermRows = 25;
inline constexpr int kTermColumns = 80;
// The largest terminal it can be; the cells past its own size stay blank.
inline constexpr int kMaxTermRows = 50;
inline constexpr int kMaxTermColumns = 132;

// What a glyph written in the last column does to the cursor.
enum class Wrap {
  kPending,    // xterm (am with xenl): it stays, the next glyph goes to the next row
  kImmediate,  // TERM=ansi (am without xenl): to the next row at once, from the bottom row
               // scrolling the screen up
};

struct TermOptions {
  int columns = kTermColumns;
  int rows = kTermRows;
  Wrap wrap = Wrap::kPending;
};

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

using TermScreen = std::array<std::array<TermCell, kMaxTermColumns>, kMaxTermRows>;

// Cursor position, 0-based; `pending_wrap` after a glyph in the last column (Wrap::kPending).
struct TermCursor {
  int row = 0, column = 0;
  bool pending_wrap = false;
  friend bool operator==(const TermCursor&, const TermCursor&) = default;
};

class VirtualTerminal {
 public:
  explicit VirtualTerminal(TermOptions options = {});
  void Feed(std::string_view bytes);

  const TermOptions& Options() const { return options_; }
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
  void Advance();
  int Param(std::size_t i, int fallback) const;

  TermOptions options_;
  TermScreen screen_{};
  TermScreen saved_screen_{};
  TermCursor cursor_;
  TermCursor saved_cursor_;
  Rendition pen_;
  Rendition saved_pen_;
  int scroll_top_ = 0, scroll_bottom_;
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
