/*
 * Feeds text and escape sequences to a VirtualTerminal and compares one row and the cursor, on
 * terminals that differ in size and in when they wrap. Escape sequences count positions from 1,
 * while the expected rows and cursors count from 0.
 */
#include "support/virtual_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pm::test {
namespace {

// The cases rely on these defaults being 80 by 25 with a wrap that waits for the next glyph.
constexpr TermOptions kXterm{};
constexpr TermOptions kAnsi{80, 25, Wrap::kImmediate};
constexpr TermOptions kWide{100, 30, Wrap::kPending};

// `text` padded with blanks to the terminal's width.
std::string FullRow(std::string_view text, const TermOptions& options) {
  std::string row(text);
  // Counts bytes, so the text must be ASCII to fill one column per character; longer text would be
  // cut.
  row.resize(static_cast<std::size_t>(options.columns), ' ');
  return row;
}

std::string At(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

struct Case {
  const char* name;
  TermOptions options;
  std::string bytes;
  int row;  // 0-based, the row to compare
  std::string text;
  // Row, column, and whether a wrap is pending after a glyph in the last column.
  TermCursor cursor;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class VirtualTerminalCases : public testing::TestWithParam<Case> {};

TEST_P(VirtualTerminalCases, RowAndCursor) {
  const Case& c = GetParam();
  VirtualTerminal term(c.options);
  // "top" marks row 0, so a case can tell whether the screen scrolled.
  term.Feed(At(1, 1) + "top" + c.bytes);
  EXPECT_EQ(term.RowText(c.row), FullRow(c.text, c.options));
  EXPECT_EQ(term.Cursor(), c.cursor);
}

// In InsertModeDropsTheLastGlyphOfItsOwnWidth, 'a' and 'b' fill columns 99 and 100; inserting 'X'
// at 99 pushes 'a' to 100 and 'b' off the row.
INSTANTIATE_TEST_SUITE_P(
    Terminals, VirtualTerminalCases,
    testing::Values(
        Case{"XtermWaitsInTheLastColumn",
             kXterm,
             At(3, 80) + "x",
             2,
             std::string(79, ' ') + "x",
             {2, 79, true}},
        Case{"XtermWrapsWithTheNextGlyph", kXterm, At(3, 80) + "xy", 3, "y", {3, 1, false}},
        Case{
            "XtermKeepsTheScreenAtTheLastCell", kXterm, At(25, 80) + "x", 0, "top", {24, 79, true}},
        Case{"AnsiWrapsAtOnce",
             kAnsi,
             At(3, 80) + "x",
             2,
             std::string(79, ' ') + "x",
             {3, 0, false}},
        Case{"AnsiScrollsAtTheLastCell",
             kAnsi,
             At(2, 1) + "second" + At(25, 80) + "x",
             0,
             "second",
             {24, 0, false}},
        Case{"WideGoesOnPastColumnEighty",
             kWide,
             At(3, 80) + "xy",
             2,
             std::string(79, ' ') + "xy",
             {2, 81, false}},
        Case{"WideWaitsInItsOwnLastColumn",
             kWide,
             At(30, 100) + "x",
             29,
             std::string(99, ' ') + "x",
             {29, 99, true}},
        Case{"InsertModePushesTheRowRight", kXterm, "\r\x1b[4hX\x1b[4lY", 0, "XYop", {0, 2, false}},
        Case{"InsertModeDropsTheLastGlyphOfItsOwnWidth",
             kWide,
             At(1, 99) + "ab\x1b[1;99H\x1b[4hX",
             0,
             "top" + std::string(95, ' ') + "Xa",
             {0, 99, false}},
        Case{"InsertCharactersOpenBlanks", kXterm, "\r\x1b[2@", 0, "  top", {0, 0, false}},
        Case{"EraseCharactersBlankWithoutMoving",
             kXterm,
             "\x1b[1;2H\x1b[5X",
             0,
             "t",
             {0, 1, false}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(VirtualTerminal, CellsPastItsWidthStayBlank) {
  VirtualTerminal term(kWide);
  // The coloured erase makes touched cells differ from a default TermCell. 'x' fills column 100
  // and 'y' wraps to the next row; index 100 and row 30 lie just outside this terminal and must
  // stay untouched.
  term.Feed("\x1b[41m\x1b[2J\x1b[1;100Hxy");
  EXPECT_EQ(term.Screen()[1][0].glyph, U'y');
  EXPECT_EQ(term.Screen()[0][100], TermCell{});
  EXPECT_EQ(term.Screen()[30][0], TermCell{});
}

}  // namespace
}  // namespace pm::test
