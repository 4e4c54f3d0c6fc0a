/*
 * Checks the bytes ScreenPainter sends to bring a terminal from one 80 by 25 screen to the next.
 * Each painted string is fed to a VirtualTerminal, whose cells are then compared with the intended
 * screen, and some tests also fix the exact bytes to keep the output short. The painter sends
 * differences against what it painted last, so its strings have to reach the same terminal,
 * complete and in order. Further suites vary the terminal's size, its way of erasing and
 * inserting, and its colours.
 */
#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "support/painter_fixture.h"
#include "support/virtual_terminal.h"

namespace pm {
namespace {

using test::Insertion;
using test::Shows;
using test::VirtualTerminal;
using test::XtermCodes;

constexpr std::uint8_t kMenuFg = 14, kMenuBg = 1;  // yellow on blue

// A screen of blanks still carries colours in each cell, so two blank screens of different colours
// count as different.
ShownCells Filled(std::uint8_t fg, std::uint8_t bg) {
  ShownCells cells;
  cells.fill({' ', fg, bg});
  return cells;
}

ShownCells Menu() {
  return Filled(kMenuFg, kMenuBg);
}

// Columns and rows count from 1: column 26 of row 10 is index 9 * 80 + 25 = 745. One byte fills
// one cell, so text has to be in the console's code page already. Nothing stops at the row's end;
// text too long for its row would run on into the next.
void Put(ShownCells& cells, int column, int row, std::string_view bytes, std::uint8_t fg,
         std::uint8_t bg) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] = {
        static_cast<std::uint8_t>(bytes[i]), fg, bg};
}

void Put(ShownCells& cells, int column, int row, std::string_view bytes) {
  Put(cells, column, row, bytes, kMenuFg, kMenuBg);
}

class ScreenPainterTest : public testing::Test {
 protected:
  // Feeds the terminal exactly what the painter returned, which keeps `term` in step with what the
  // painter takes to be on the screen. Calling painter.Paint directly on another terminal, as the
  // Forget test does, bypasses this.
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
  // The virtual terminal counts from 0 and Paint from 1, so column 26, row 10 reads back as 25 and
  // 9.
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
  // The first paint leaves the cursor in column 26. Writing the glyph in column 25 brings it back
  // there by itself, so no second move follows.
  EXPECT_EQ(Paint(menu, 26, 12), "\x1b[25G►");  // on the cursor's row: the column alone
  EXPECT_TRUE(Shows(term, menu));
}

TEST_F(ScreenPainterTest, ColoursAreSentWhereTheyChangeAndJoinedIntoOneSequence) {
  ShownCells screen = Menu();
  Paint(screen);
  Put(screen, 1, 3, "v", 0, 7);
  Put(screen, 2, 3, "w", 0, 7);
  Put(screen, 3, 3, "x");
  // Colour 0 on 7 becomes 30;47, and 14 on 1 becomes 93;44, because the terminal numbers its
  // colours in another order: blue is 1 here and 4 there. The "w" shares the colours of the "v"
  // and needs no sequence. After the "x" the cursor is already in column 4, where it was asked to
  // be.
  EXPECT_EQ(Paint(screen, 4, 3), "\x1b[3;1H\x1b[30;47mvw\x1b[93;44mx");
  EXPECT_TRUE(Shows(term, screen));
}

TEST_F(ScreenPainterTest, ShortGapOfUnchangedCellsIsWrittenAgainInsteadOfAMove) {
  ShownCells tape = Filled(0, 7);
  Put(tape, 38, 3, "v", 0, 7);
  Paint(tape, 39, 3);
  Put(tape, 38, 3, " ", 0, 7);
  Put(tape, 33, 3, "v", 0, 7);
  // Columns 33 and 38 change, with four unchanged blanks between them. Writing those four again
  // costs 4 bytes, while a move such as "\x1b[38G" would cost 5. The five blanks are the gap and
  // the erased mark itself.
  EXPECT_EQ(Paint(tape, 39, 3), "\x1b[33Gv     ");
  EXPECT_TRUE(Shows(term, tape));
}

TEST_F(ScreenPainterTest, BlankRestOfARowIsErasedInOneGo) {
  ShownCells screen = Menu();
  Put(screen, 10, 5, "a long line of text that will be blanked again");
  Paint(screen);
  const std::string bytes = Paint(Menu());
  // The erase fills with the current background, which is still the menu's from the paint before,
  // so no colour sequence is needed. The last move takes the cursor back to where Paint was told
  // to leave it.
  EXPECT_EQ(bytes, "\x1b[5;10H\x1b[K\x1b[1;1H");
  EXPECT_TRUE(Shows(term, Menu()));
}

// Rows 10 to 20 show commands `first` to `first` + 10, the pointer on row 20.
ShownCells Listing(int first) {
  ShownCells screen = Filled(0, 3);
  // The letter depends on the command and not on the row, so row 11 of Listing(5) equals row 10 of
  // Listing(6). That gives the painter rows it can move instead of writing them again.
  for (int row = 10; row <= 20; ++row)
    Put(screen, 4, row, std::string(30, static_cast<char>('a' + first + row - 10)), 0, 3);
  Put(screen, 10, 20, "\x10", 0, 3);
  return screen;
}

TEST_F(ScreenPainterTest, RowsMovedUpAreMovedByTheTerminal) {
  Paint(Listing(5));
  const std::string bytes = Paint(Listing(6));
  // Deleting a row pulls the rows below it up, and the inserted one pushes those under the listing
  // back into place. The pointer stays on row 20 in both screens, so it does not move with the
  // text and has to be repainted.
  EXPECT_NE(bytes.find("\x1b[1M"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[1L"), std::string::npos);
  EXPECT_TRUE(Shows(term, Listing(6)));

  XtermCodes without_row_moves;
  // The same change painted by a terminal without row moves shows that moving the rows is really
  // the shorter way.
  without_row_moves.can_move_rows = false;
  ScreenPainter plain{without_row_moves, ColourMode::kSixteen};
  plain.Paint(Listing(5), 1, 1);
  EXPECT_LT(bytes.size(), plain.Paint(Listing(6), 1, 1).size());
}

TEST_F(ScreenPainterTest, RowsMovedDownAreMovedByTheTerminal) {
  Paint(Listing(8));
  // Going from 8 back to 6 moves the text two rows down, hence one insertion of two rows.
  const std::string bytes = Paint(Listing(6));
  EXPECT_NE(bytes.find("\x1b[2L"), std::string::npos);
  EXPECT_TRUE(Shows(term, Listing(6)));
}

TEST_F(ScreenPainterTest, ForgetPaintsEverythingAgain) {
  Paint(Menu());
  // Without this call the painter would find the screen unchanged and return an empty string,
  // leaving the new terminal blank.
  painter.Forget();
  VirtualTerminal fresh;
  fresh.Feed(painter.Paint(Menu(), 1, 1));
  EXPECT_TRUE(Shows(fresh, Menu()));
}

// A terminal wider and taller than the screen: the cells past it keep the terminal's own look,
// whether the blank rest of a row is erased cell by cell or written.
struct WideCase {
  const char* name;
  bool erases_cells;
  std::string blanking;  // the bytes that blank the rest of row 5 from column 10
  friend void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }
};

class WideTerminal : public testing::TestWithParam<WideCase> {
 protected:
  WideTerminal() {
    // `painter` is already constructed when this body runs, so the setting takes effect only
    // because the painter consults `codes` when it paints.
    codes.erases_cells = GetParam().erases_cells;
    painter.SetTerminalSize({100, 30});
  }
  std::string Paint(const ShownCells& cells) {
    const std::string bytes = painter.Paint(cells, 1, 1);
    term.Feed(bytes);
    return bytes;
  }

  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kSixteen};
  VirtualTerminal term{{100, 30, test::Wrap::kPending}};
};

TEST_P(WideTerminal, NothingIsDrawnPastColumnEighty) {
  ShownCells text = Menu();
  Put(text, 10, 5, "a long line of text that will be blanked again");
  Put(text, 1, 7, std::string(40, 'x'), 0, 7);
  Put(text, 41, 7, std::string(40, ' '), 0, 3);  // a blank row end in a colour of its own
  // The order matters, as each screen is painted over the one before: text appears and is blanked,
  // then the listing moves up by one row and down by three. The columns and rows outside the 80 by
  // 25 area are checked after every step.
  for (const ShownCells& screen : {Menu(), text, Menu(), Listing(5), Listing(6), Listing(3)}) {
    Paint(screen);
    EXPECT_TRUE(Shows(term, screen));
    EXPECT_TRUE(test::UntouchedPastTheScreen(term));
  }
}

TEST_P(WideTerminal, BlankRestOfARowStopsAtColumnEighty) {
  ShownCells screen = Menu();
  Put(screen, 10, 5, "a long line of text that will be blanked again");
  Paint(screen);
  EXPECT_EQ(Paint(Menu()), GetParam().blanking);
}

// Erasing to the end of the line would also clear columns 81 to 100. The first case erases a
// counted 80 - 10 + 1 = 71 cells; the second writes blanks over just the 46 cells that held text.
INSTANTIATE_TEST_SUITE_P(
    Erasing, WideTerminal,
    testing::Values(WideCase{"ByCells", true, "\x1b[5;10H\x1b[71X\x1b[1;1H"},
                    WideCase{"ByBlanks", false, "\x1b[5;10H" + std::string(46, ' ') + "\x1b[1;1H"}),
    [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

// Terminals with auto-margins and no pending wrap, where a glyph in the bottom-right cell
// scrolls the screen: that cell is painted by inserting, or left alone when the terminal
// cannot insert; where it is not the terminal's last cell, it is simply written.
struct LastCellCase {
  const char* name;
  test::TermOptions terminal;
  Insertion insertion;
  bool last_cell_shown;
  friend void PrintTo(const LastCellCase& c, std::ostream* os) { *os << c.name; }
};

class ScrollingLastCell : public testing::TestWithParam<LastCellCase> {
 protected:
  ScrollingLastCell() {
    codes.scrolls_at_last_cell = true;
    codes.insertion = GetParam().insertion;
    painter.SetTerminalSize({GetParam().terminal.columns, GetParam().terminal.rows});
  }
  testing::AssertionResult PaintShows(const ShownCells& cells) {
    term.Feed(painter.Paint(cells, 1, 1));
    // The third argument is true where the terminal cannot insert and the bottom-right cell has to
    // stay unpainted.
    return Shows(term, cells, !GetParam().last_cell_shown);
  }

  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kSixteen};
  VirtualTerminal term{GetParam().terminal};
};

// Every row begins with a letter of its own, so that a scroll shows; the two last cells have
// colours of their own.
ShownCells Rows() {
  ShownCells screen = Filled(0, 7);
  for (int row = 1; row <= 25; ++row) Put(screen, 1, row, std::string(1, 'a' + row - 1), 0, 7);
  Put(screen, 79, 25, "y", 15, 4);
  Put(screen, 80, 25, "z", 14, 1);
  return screen;
}

TEST_P(ScrollingLastCell, WholeScreenShowsWithNothingScrolled) {
  EXPECT_TRUE(PaintShows(Rows()));
  if (!GetParam().last_cell_shown) {
    // Still the default cell: the painter must leave it alone altogether, since writing even a
    // blank there would scroll the screen.
    EXPECT_EQ(term.Screen()[24][79], test::TermCell{});
  }
}

TEST_P(ScrollingLastCell, EitherOfTheLastTwoCellsAloneChangesAgainAndAgain) {
  ShownCells screen = Rows();
  EXPECT_TRUE(PaintShows(screen));
  // A glyph inserted into column 80 gets there by way of column 79, so painting one of the two
  // cells can spoil the other. Repeating a column and then switching shows that both stay right
  // over successive paints.
  for (int column : {80, 80, 79, 79, 80}) {
    for (const char* glyph : {"1", " ", "2"}) {
      // The low half of the character code serves as the foreground, so "1" gets 1, a blank 0 and
      // "2" 2, and the colours change together with the glyph.
      Put(screen, column, 25, glyph, static_cast<std::uint8_t>(glyph[0] & 15), 2);
      EXPECT_TRUE(PaintShows(screen)) << "column " << column << ", glyph '" << glyph << "'";
    }
  }
}

// In the two larger terminals column 80 of row 25 is not the last cell, so it can be written
// plainly even without insertion, and the whole screen is expected to show.
INSTANTIATE_TEST_SUITE_P(
    Terminals, ScrollingLastCell,
    testing::Values(
        LastCellCase{"InsertMode", {80, 25, test::Wrap::kImmediate}, Insertion::kMode, true},
        LastCellCase{"InsertCell", {80, 25, test::Wrap::kImmediate}, Insertion::kCell, true},
        LastCellCase{"NoInsertion", {80, 25, test::Wrap::kImmediate}, Insertion::kNone, false},
        LastCellCase{"NoInsertionWider", {100, 25, test::Wrap::kImmediate}, Insertion::kNone, true},
        LastCellCase{
            "NoInsertionTaller", {80, 30, test::Wrap::kImmediate}, Insertion::kNone, true}),
    [](const testing::TestParamInfo<LastCellCase>& info) { return info.param.name; });

TEST(ScreenPainterColours, EightColoursShowBrightForegroundsInBold) {
  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kEight};
  VirtualTerminal term;
  ShownCells screen = Menu();
  Put(screen, 1, 1, "menu");
  Put(screen, 5, 1, "dark", 0, 1);
  term.Feed(painter.Paint(screen, 1, 1));
  // Foreground 14 is above 7, so it is shown as the plain yellow, the terminal's 3, in bold.
  // Foreground 0 in the next word has to switch the bold off again.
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
  // Background 1 cannot be shown without colours, so reverse stands for it, and bold stands for
  // the bright foreground 14. The cell after the word, 7 on 0, needs neither.
  EXPECT_TRUE(term.Screen()[0][0].look.reverse);
  EXPECT_TRUE(term.Screen()[0][0].look.bold);
  EXPECT_FALSE(term.Screen()[0][4].look.reverse);
  EXPECT_FALSE(term.Screen()[0][4].look.bold);
}

// Without colours the dark half of a blink cannot show: the terminal's blink attribute is on
// exactly the blinking cells, and off again when they stop.
TEST(ScreenPainterColours, WithoutColoursBlinkingCellsBlinkByTheTerminal) {
  XtermCodes codes;
  ScreenPainter painter{codes, ColourMode::kNone};
  VirtualTerminal term;
  ShownCells screen = Filled(7, 0);
  auto blink = [&](int column, int row, int count, bool on) {
    for (int i = 0; i < count; ++i)
      screen[static_cast<std::size_t>((row - 1) * 80 + column - 1 + i)].blink = on;
  };
  Put(screen, 30, 13, "G O O D   B Y E", 15, 0);
  Put(screen, 1, 25, "blinks, steady, blinks", 7, 0);
  blink(30, 13, 15, true);
  blink(1, 25, 6, true);
  blink(17, 25, 6, true);
  term.Feed(painter.Paint(screen, 1, 1));
  EXPECT_TRUE(Shows(term, screen));

  // Only the blink flags change here, not glyphs or colours, so the painter has to count the flag
  // as a difference. "G O O D" takes up 7 cells and turns steady while "B Y E" goes on blinking.
  blink(30, 13, 7, false);
  blink(17, 25, 6, false);
  term.Feed(painter.Paint(screen, 1, 1));
  EXPECT_TRUE(Shows(term, screen));
}

TEST(WithBlinkAttribute, BlinksGlyphsAndLeavesBlanksSteady) {
  struct Case {
    Cell cell;
    ShownCell shown;
  };
  // Bit 7 of the attribute asks for blinking, the next three bits are the background and the low
  // four the foreground: 0x8E is 14 on 0, blinking. The blank with 0x9E keeps its colours but
  // loses the blink, as it has no glyph to show it.
  for (const Case& c : {Case{{'A', 0x8E}, {'A', 14, 0, true}}, Case{{'A', 0x1E}, {'A', 14, 1}},
                        Case{{' ', 0x9E}, {' ', 14, 1, false}}})
    EXPECT_EQ(WithBlinkAttribute(c.cell), c.shown) << c.cell.byte << " " << int{c.cell.attr};
}

TEST(JoinRenditions, JoinsTwoColourSequencesAndLeavesOthersAsTheyAre) {
  // Joining drops the first sequence's final "m" and the second's opening and puts a semicolon
  // between the numbers. The last case begins with a character set switch, which is no colour
  // sequence, so the two strings are only put one after the other.
  EXPECT_EQ(JoinRenditions("\x1b[93m", "\x1b[44m"), "\x1b[93;44m");
  EXPECT_EQ(JoinRenditions("", "\x1b[44m"), "\x1b[44m");
  EXPECT_EQ(JoinRenditions("\x1b(B\x1b[m", "\x1b[44m"), "\x1b(B\x1b[m\x1b[44m");
}

}  // namespace
}  // namespace pm
