/*
 * Drives a TextScreen through its public calls and checks the cursor, the cells and the attribute
 * byte that result. Most rules sit in a table: a case runs its action on a fresh screen, then
 * states where the cursor must be and which cells to look at. Two plain tests follow, one for how
 * colour numbers fold into the attribute and one for how a row reads as text. Positions count from
 * 1 on a screen of 80 columns by 25 rows.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/by_name.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::RowText;

// A cell expected after the actions: its glyph byte and attribute.
struct CellCheck {
  // Absolute screen position, even when the case has set a window.
  int column, row;
  std::uint8_t byte, attr;
};

struct ScreenCase {
  const char* name;
  std::function<void(TextScreen&)> act;
  int cursor_column, cursor_row;  // absolute, after the actions
  // Cells not listed go unchecked, so a case has to name the neighbours it wants left alone; an
  // empty list checks the cursor alone.
  std::vector<CellCheck> cells;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase; without it a failure would not show the case by its name.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenRules : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenRules, CursorAndCells) {
  const ScreenCase& c = GetParam();
  TextScreen screen;
  c.act(screen);
  EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
  EXPECT_EQ(screen.CursorRow(), c.cursor_row);
  for (const CellCheck& cell : c.cells) {
    // The expectations below read the same for every cell, so the trace is what tells which one
    // failed.
    SCOPED_TRACE(testing::Message() << "cell (" << cell.column << ", " << cell.row << ")");
    EXPECT_EQ(screen.At(cell.column, cell.row).byte, cell.byte);
    EXPECT_EQ(screen.At(cell.column, cell.row).attr, cell.attr);
  }
}

constexpr std::uint8_t kGrey = StartAttribute;  // light grey on black
// Background 1 in the high half and foreground 14 in the low half: 1 * 16 + 14 = 0x1E.
constexpr std::uint8_t kYellowOnBlue = 0x1E;

INSTANTIATE_TEST_SUITE_P(
    TextScreen, ScreenRules,
    testing::Values(
        ScreenCase{"GlyphAdvancesCursor",
                   [](TextScreen& s) {
                     s.MoveCursor(10, 5);
                     s.Write('A');
                   },
                   11,
                   5,
                   {{10, 5, 'A', kGrey}}},
        ScreenCase{"WritesInTextAttribute",
                   [](TextScreen& s) {
                     s.SetBackground(1);
                     s.SetForeground(14);
                     s.Write('x');
                   },
                   2,
                   1,
                   {{1, 1, 'x', kYellowOnBlue}}},
        ScreenCase{"LastColumnWrapsAtOnce",
                   [](TextScreen& s) {
                     // Column 80 is the last one: the cursor must be at the start of row 4 right
                     // after this glyph, without waiting for another.
                     s.MoveCursor(80, 3);
                     s.Write('z');
                   },
                   1,
                   4,
                   {{80, 3, 'z', kGrey}}},
        ScreenCase{
            "BottomRightScrollsAtOnce",
            [](TextScreen& s) {
              s.MoveCursor(1, 25);
              s.Write('a');
              s.MoveCursor(80, 25);
              // Set after 'a' is written, so 'a' keeps grey on its way up to row 24, while 'b' and
              // the newly opened row 25 take background 3 over the starting foreground 7, which is
              // 0x37.
              s.SetBackground(3);
              s.Write('b');
            },
            1,
            25,
            {{1, 24, 'a', kGrey}, {80, 24, 'b', 0x37}, {1, 25, ' ', 0x37}, {80, 25, ' ', 0x37}}},
        ScreenCase{"BackspaceStepsLeft",
                   [](TextScreen& s) {
                     s.MoveCursor(5, 2);
                     s.Write(8);
                   },
                   4,
                   2,
                   {}},
        ScreenCase{"BackspaceInFirstColumnStays",
                   [](TextScreen& s) {
                     s.MoveCursor(1, 2);
                     s.Write(8);
                   },
                   1,
                   2,
                   {}},
        ScreenCase{"LineFeedKeepsColumn",
                   [](TextScreen& s) {
                     s.MoveCursor(7, 2);
                     s.Write(10);
                   },
                   7,
                   3,
                   {}},
        ScreenCase{"LineFeedOnLastRowScrolls",
                   [](TextScreen& s) {
                     s.MoveCursor(3, 25);
                     // The glyph moves the cursor to column 4, and the line feed then scrolls
                     // without changing that column.
                     s.Write('q');
                     s.Write(10);
                   },
                   4,
                   25,
                   {{3, 24, 'q', kGrey}, {3, 25, ' ', kGrey}}},
        ScreenCase{"CarriageReturnToWindowsFirstColumn",
                   [](TextScreen& s) {
                     s.SetWindow(10, 5, 40, 10);
                     // Counted from the window's corner this is column 10 + 6 - 1 = 15, row 5 + 3
                     // - 1 = 7; the carriage return goes back to column 10, not to column 1 of the
                     // screen.
                     s.MoveCursor(6, 3);
                     s.Write(13);
                   },
                   10,
                   7,
                   {}},
        ScreenCase{"BellLeavesScreenAlone",
                   [](TextScreen& s) {
                     s.MoveCursor(4, 4);
                     s.Write(7);
                   },
                   4,
                   4,
                   {{4, 4, ' ', kGrey}}},
        ScreenCase{"ControlGlyphsShow",
                   [](TextScreen& s) {
                     // Codes below 32 are not all controls: 16 and 31 take a cell each and advance
                     // the cursor, unlike 7, 8, 10 and 13 in the cases above.
                     s.Write(16);
                     s.Write(31);
                   },
                   3,
                   1,
                   {{1, 1, 16, kGrey}, {2, 1, 31, kGrey}}},
        ScreenCase{"MoveCursorIsRelativeToWindow",
                   [](TextScreen& s) {
                     s.SetWindow(1, 10, 80, 25);
                     s.MoveCursor(2, 3);
                   },
                   2,
                   12,
                   {}},
        ScreenCase{"MoveCursorOutsideWindowDoesNotMove",
                   [](TextScreen& s) {
                     s.SetWindow(43, 11, 77, 17);
                     // The window is 35 columns by 7 rows, so this lands on 43 + 2 = 45, 11 + 1 =
                     // 12. The next three calls miss by one: column 36, row 8, column 0. Each must
                     // be ignored whole, since clamping to the edge would also move the cursor.
                     s.MoveCursor(3, 2);
                     s.MoveCursor(36, 1);
                     s.MoveCursor(1, 8);
                     s.MoveCursor(0, 1);
                   },
                   45,
                   12,
                   {}},
        ScreenCase{"SetWindowPutsCursorAtItsCorner",
                   [](TextScreen& s) {
                     s.MoveCursor(50, 20);
                     s.SetWindow(43, 11, 77, 17);
                   },
                   43,
                   11,
                   {}},
        ScreenCase{"InvalidWindowIsIgnored",
                   [](TextScreen& s) {
                     s.MoveCursor(5, 5);
                     // Here the left edge lies past the right one, and the next call reaches
                     // column 81. Had either window been accepted, the cursor would have jumped to
                     // its corner instead of staying at 5, 5.
                     s.SetWindow(50, 1, 40, 25);
                     s.SetWindow(1, 1, 81, 25);
                   },
                   5,
                   5,
                   {}},
        ScreenCase{"WrapStaysInsideWindow",
                   [](TextScreen& s) {
                     // Three columns by two rows: "abc" fills row 5 and 'd' wraps to column 10 of
                     // row 6. The blank at column 13 shows that nothing ran past the right edge.
                     s.SetWindow(10, 5, 12, 6);
                     s.Write("abcd");
                   },
                   11,
                   6,
                   {{12, 5, 'c', kGrey}, {10, 6, 'd', kGrey}, {13, 5, ' ', kGrey}}},
        ScreenCase{"WindowScrollsOnlyItself",
                   [](TextScreen& s) {
                     s.MoveCursor(11, 5);
                     s.Write('o');  // outside the window below, must not move
                     s.SetWindow(10, 5, 12, 6);
                     // "abcdef" fills the window, and 'f' in its last cell scrolls it at once:
                     // "def" moves up to row 5 and 'g' opens row 6.
                     s.Write("abcdefg");
                   },
                   11,
                   6,
                   {{10, 5, 'd', kGrey},
                    {12, 5, 'f', kGrey},
                    {10, 6, 'g', kGrey},
                    {11, 6, ' ', kGrey},
                    {9, 5, ' ', kGrey}}},
        ScreenCase{
            "ClearWindowBlanksInTextAttributeWithBlink",
            [](TextScreen& s) {
              s.Write("outside");
              s.SetWindow(1, 10, 80, 25);
              s.SetBackground(3);
              // 128 is black with blink: 0x80 joins the 0x30 of background 3 to make 0xB0.
              s.SetForeground(128);
              // Moves off the corner first, so that the cursor at 1, 10 afterwards shows that
              // clearing brings it back.
              s.MoveCursor(5, 5);
              s.ClearWindow();
            },
            1,
            10,
            {{1, 1, 'o', kGrey}, {1, 10, ' ', 0xB0}, {80, 25, ' ', 0xB0}, {80, 9, ' ', kGrey}}},
        ScreenCase{"ScrolledRowTakesTextAttribute",
                   [](TextScreen& s) {
                     s.MoveCursor(1, 25);
                     // 130 is 128 + 2, blink with foreground 2; with background 2 the attribute is
                     // 0x80 + 0x20 + 0x02 = 0xA2.
                     s.SetForeground(130);
                     s.SetBackground(2);
                     s.Write(10);
                   },
                   1,
                   25,
                   {{40, 25, ' ', 0xA2}}}),
    test::ByName());

struct ColourCase {
  int foreground, background;
  std::uint8_t attr;
};

TEST(TextScreenColours, ForegroundAndBackgroundRules) {
  // Blink is bit 7, the background bits 4 to 6, the foreground bits 0 to 3. For 31 on 9: 31 mod 16
  // = 15 with blink gives 0x8F, 9 mod 8 = 1 adds 0x10, together 0x9F.
  const ColourCase cases[] = {
      {0, 15, 0x70},                                                  // background 15 is light grey
      {1, 15, 0x71},  {14, 1, 0x1E}, {15, 0, 0x0F}, {128, 15, 0xF0},  // blinking black
      {130, 7, 0xF2},                                                 // above 15: mod 16 with blink
      {31, 9, 0x9F},                                                  // background mod 8
  };
  for (const ColourCase& c : cases) {
    TextScreen s;
    s.SetForeground(c.foreground);
    // Comes second so that a background change that wiped the blink bit would show, as in 128 on
    // 15.
    s.SetBackground(c.background);
    EXPECT_EQ(s.TextAttribute, c.attr) << c.foreground << " on " << c.background;
  }
  TextScreen s;
  s.SetForeground(128);
  s.SetForeground(1);
  EXPECT_EQ(s.TextAttribute, 0x01) << "a colour up to 15 switches blink off";
  // Moves the background off its start value too, so the restore has both colours to put back.
  s.SetBackground(4);
  s.RestoreStartColors();
  EXPECT_EQ(s.TextAttribute, StartAttribute);
}

TEST(TextScreenRows, RowTextShowsGlyphsAndBlankForZero) {
  TextScreen s;
  s.Write("\x10\x11\x1E\x1F");
  // Zero takes a cell of its own though it reads as a blank, so the letter after it stands in
  // column 6.
  s.Write(0);
  s.Write("Ж"_cp);
  EXPECT_EQ(RowText(s, 1), test::Padded("►◄▲▼ Ж"));
}

}  // namespace
}  // namespace pm
