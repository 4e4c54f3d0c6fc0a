#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/cp866.h"
#include "support/virtual_terminal.h"

namespace pm {
namespace {

using test::VirtualTerminal;

// xterm's sequences; the capabilities a test takes away answer "".
struct XtermCodes : TerminalCodes {
  bool can_move_rows = true, scrolls_at_last_cell = false;

  std::string MoveTo(int row, int column) const override {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  std::string MoveToColumn(int column) const override {
    return "\x1b[" + std::to_string(column) + "G";
  }
  std::string Foreground(int colour) const override {
    return "\x1b[" + std::to_string(colour < 8 ? 30 + colour : 90 + colour - 8) + "m";
  }
  std::string Background(int colour) const override {
    return "\x1b[" + std::to_string(40 + colour) + "m";
  }
  std::string Bold() const override { return "\x1b[1m"; }
  std::string Reverse() const override { return "\x1b[7m"; }
  std::string Normal() const override { return "\x1b[m"; }
  std::string EraseRestOfRow() const override { return "\x1b[K"; }
  std::string DeleteRows(int count) const override {
    return can_move_rows ? "\x1b[" + std::to_string(count) + "M" : "";
  }
  std::string InsertRows(int count) const override {
    return can_move_rows ? "\x1b[" + std::to_string(count) + "L" : "";
  }
  bool ScrollsAtLastCell() const override { return scrolls_at_last_cell; }
};

constexpr std::uint8_t kMenuFg = 14, kMenuBg = 1;  // yellow on blue

ShownCells Filled(std::uint8_t fg, std::uint8_t bg) {
  ShownCells cells;
  cells.fill({' ', fg, bg});
  return cells;
}

ShownCells Menu() {
  return Filled(kMenuFg, kMenuBg);
}

void Put(ShownCells& cells, int column, int row, std::string_view bytes, std::uint8_t fg,
         std::uint8_t bg) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] = {
        static_cast<std::uint8_t>(bytes[i]), fg, bg};
}

void Put(ShownCells& cells, int column, int row, std::string_view bytes) {
  Put(cells, column, row, bytes, kMenuFg, kMenuBg);
}

// Every cell of the terminal shows the glyph and colours of `cells`, a blank its background.
testing::AssertionResult Shows(const VirtualTerminal& term, const ShownCells& cells) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const ShownCell& want = cells[static_cast<std::size_t>(row * 80 + column)];
      const test::TermCell& got =
          term.Screen()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const int bg = test::TextModeBackground(got.look);
      const bool blank = got.glyph == U' ';  // erased cells keep only the background
      if (got.glyph != GlyphOf(want.byte) ||
          (!blank && test::TextModeForeground(got.look) != want.fg) || bg != want.bg)
        return testing::AssertionFailure() << "column " << column + 1 << ", row " << row + 1;
    }
  return testing::AssertionSuccess();
}

class ScreenPainterTest : public testing::Test {
 protected:
  std::string Paint(const ShownCells& cells, int column = 1, int row = 1) {
    const std::string bytes = painter.Paint(cells, column, row);
    term.Feed(bytes);
    return bytes;
  }

  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kSixteen};
  VirtualTerminal term;
};

TEST_F(ScreenPainterTest, FirstPaintDrawsEveryCellAndPlacesTheCursor) {
  ShownCells menu = Menu();
  Put(menu, 32, 8, "ВАРИАНТЫ РАБОТЫ:"_cp);
  Put(menu, 25, 10, "\x10");
  Paint(menu, 26, 10);
  EXPECT_TRUE(Shows(term, menu));
  EXPECT_EQ(term.Cursor().row, 9);
  EXPECT_EQ(term.Cursor().column, 25);
}

TEST_F(ScreenPainterTest, AnUnchangedScreenCostsNothing) {
  Paint(Menu(), 26, 10);
  EXPECT_EQ(Paint(Menu(), 26, 10), "");
}

TEST_F(ScreenPainterTest, OneChangedCellCostsOneMoveAndItsGlyph) {
  ShownCells menu = Menu();
  Paint(menu, 26, 12);
  Put(menu, 25, 12, "\x10");
  EXPECT_EQ(Paint(menu, 26, 12), "\x1b[25G►");  // on the cursor's row: the column alone
  EXPECT_TRUE(Shows(term, menu));
}

TEST_F(ScreenPainterTest, ColoursAreSentWhereTheyChangeAndJoinedIntoOneSequence) {
  ShownCells screen = Menu();
  Paint(screen);
  Put(screen, 1, 3, "v", 0, 7);
  Put(screen, 2, 3, "w", 0, 7);
  Put(screen, 3, 3, "x");
  EXPECT_EQ(Paint(screen, 4, 3), "\x1b[3;1H\x1b[30;47mvw\x1b[93;44mx");
  EXPECT_TRUE(Shows(term, screen));
}

TEST_F(ScreenPainterTest, ShortGapOfUnchangedCellsIsWrittenAgainInsteadOfAMove) {
  ShownCells tape = Filled(0, 7);
  Put(tape, 38, 3, "v", 0, 7);
  Paint(tape, 39, 3);
  Put(tape, 38, 3, " ", 0, 7);
  Put(tape, 33, 3, "v", 0, 7);
  EXPECT_EQ(Paint(tape, 39, 3), "\x1b[33Gv     ");
  EXPECT_TRUE(Shows(term, tape));
}

TEST_F(ScreenPainterTest, BlankRestOfARowIsErasedInOneGo) {
  ShownCells screen = Menu();
  Put(screen, 10, 5, "a long line of text that will be blanked again");
  Paint(screen);
  const std::string bytes = Paint(Menu());
  EXPECT_EQ(bytes, "\x1b[5;10H\x1b[K\x1b[1;1H");
  EXPECT_TRUE(Shows(term, Menu()));
}

// Rows 10 to 20 show commands `first` to `first` + 10, the pointer on row 20.
ShownCells Listing(int first) {
  ShownCells screen = Filled(0, 3);
  for (int row = 10; row <= 20; ++row)
    Put(screen, 4, row, std::string(30, static_cast<char>('a' + first + row - 10)), 0, 3);
  Put(screen, 10, 20, "\x10", 0, 3);
  return screen;
}

TEST_F(ScreenPainterTest, RowsMovedUpAreMovedByTheTerminal) {
  Paint(Listing(5));
  const std::string bytes = Paint(Listing(6));
  EXPECT_NE(bytes.find("\x1b[1M"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[1L"), std::string::npos);
  EXPECT_TRUE(Shows(term, Listing(6)));

  XtermCodes without_row_moves;
  without_row_moves.can_move_rows = false;
  ScreenPainter plain{without_row_moves, ColourMode::kSixteen};
  plain.Paint(Listing(5), 1, 1);
  EXPECT_LT(bytes.size(), plain.Paint(Listing(6), 1, 1).size());
}

TEST_F(ScreenPainterTest, RowsMovedDownAreMovedByTheTerminal) {
  Paint(Listing(8));
  const std::string bytes = Paint(Listing(6));
  EXPECT_NE(bytes.find("\x1b[2L"), std::string::npos);
  EXPECT_TRUE(Shows(term, Listing(6)));
}

TEST_F(ScreenPainterTest, ForgetPaintsEverythingAgain) {
  Paint(Menu());
  painter.Forget();
  VirtualTerminal fresh;
  fresh.Feed(painter.Paint(Menu(), 1, 1));
  EXPECT_TRUE(Shows(fresh, Menu()));
}

TEST_F(ScreenPainterTest, LastCellIsLeftAloneWhereAGlyphThereScrolls) {
  codes.scrolls_at_last_cell = true;
  ShownCells screen = Filled(0, 7);
  Put(screen, 80, 25, "x", 0, 7);
  Paint(screen);
  EXPECT_EQ(term.Screen()[24][79].glyph, U' ');
  EXPECT_EQ(term.Screen()[0][0].look.bg, 7);  // nothing scrolled away
}

TEST(ScreenPainterColours, EightColoursShowBrightForegroundsInBold) {
  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kEight};
  VirtualTerminal term;
  ShownCells screen = Menu();
  Put(screen, 1, 1, "menu");
  Put(screen, 5, 1, "dark", 0, 1);
  term.Feed(painter.Paint(screen, 1, 1));
  EXPECT_TRUE(term.Screen()[0][0].look.bold);
  EXPECT_EQ(term.Screen()[0][0].look.fg, 3);
  EXPECT_FALSE(term.Screen()[0][4].look.bold);
  EXPECT_EQ(term.Screen()[0][4].look.fg, 0);
  EXPECT_EQ(term.Screen()[0][4].look.bg, 4);
}

TEST(ScreenPainterColours, WithoutColoursABackgroundShowsInReverse) {
  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kNone};
  VirtualTerminal term;
  ShownCells screen = Filled(7, 0);
  Put(screen, 1, 1, "menu", 14, 1);
  term.Feed(painter.Paint(screen, 1, 1));
  EXPECT_TRUE(term.Screen()[0][0].look.reverse);
  EXPECT_TRUE(term.Screen()[0][0].look.bold);
  EXPECT_FALSE(term.Screen()[0][4].look.reverse);
  EXPECT_FALSE(term.Screen()[0][4].look.bold);
}

TEST(JoinRenditions, JoinsTwoColourSequencesAndLeavesOthersAsTheyAre) {
  EXPECT_EQ(JoinRenditions("\x1b[93m", "\x1b[44m"), "\x1b[93;44m");
  EXPECT_EQ(JoinRenditions("", "\x1b[44m"), "\x1b[44m");
  EXPECT_EQ(JoinRenditions("\x1b(B\x1b[m", "\x1b[44m"), "\x1b(B\x1b[m\x1b[44m");
}

}  // namespace
}  // namespace pm
