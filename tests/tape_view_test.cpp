/*
 * Checks the tape operations that work through a Context, which joins a scripted console to the
 * machine state. Each test sets marks, calls one operation and then looks at the cells, the screen
 * or both. The screen checks read row 3, where the cell under the head stands in column 38.
 */
#include "machine/tape_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Marks;
using test::SetMarks;

// The context is built from the console and the state, so it must be declared after them.
struct TapeView : testing::Test {
  test::ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
};

TEST_F(TapeView, HeadMovesShiftTheTapeAndLoseWhatFallsOffAnEnd) {
  SetMarks(st, {-50, -1, 50});
  MoveHeadLeft(ctx);
  EXPECT_EQ(Marks(st), (std::vector<int>{-49, 0})) << "cell 50 is lost, -50 enters empty";
  SetMarks(st, {-50, 1, 50});
  MoveHeadRight(ctx);
  EXPECT_EQ(Marks(st), (std::vector<int>{0, 49})) << "cell -50 is lost, 50 enters empty";
}

TEST_F(TapeView, ShowTapeWritesCellsMinus7To8EveryFiveColumns) {
  SetMarks(st, {-8, -7, 0, 8, 9});
  // Dots fill the row first, so a column that ShowTape should leave alone can be told from one
  // where it wrote a space.
  for (int c = 1; c <= 80; ++c) {
    con.MoveCursor(c, 3);
    con.WriteChar('.');
  }
  ShowTape(ctx);
  for (int c = 1; c <= 80; ++c) {
    const bool cell_column = c >= 3 && c <= 78 && (c - 3) % 5 == 0;
    const std::uint8_t shown = con.Screen().At(c, 3).byte;
    if (!cell_column) {
      EXPECT_EQ(shown, '.') << "column " << c << " is not a cell's";
    } else {
      // The division is exact in these columns: 3 gives cell -7, 38 gives 0 and 78 gives 8. Marks
      // at -8 and 9 lie just outside and must not appear.
      const int k = (c - 38) / 5;
      EXPECT_EQ(shown, k == -7 || k == 0 || k == 8 ? 'v' : ' ') << "cell " << k;
    }
  }
  EXPECT_EQ(con.Screen().CursorColumn(), 79);
  EXPECT_EQ(con.Screen().CursorRow(), 3);
}

TEST_F(TapeView, MovesShowTheShiftedCellUnderTheHead) {
  SetMarks(st, {-1});
  MoveHeadLeft(ctx);
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  SetMarks(st, {1});
  MoveHeadRight(ctx);
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  EXPECT_EQ(con.Screen().At(43, 3).byte, ' ');
}

TEST_F(TapeView, ClearTapeEmptiesEveryCellAndDrawsNothing) {
  SetMarks(st, {-50, 0, 50});
  // A copy taken before the call, to compare the whole screen with afterwards.
  const TextScreen before = con.Screen();
  ClearTape(ctx);
  EXPECT_TRUE(Marks(st).empty());
  EXPECT_EQ(con.Screen().AllCells(), before.AllCells());
}

// Nothing is lost on the way in these cases, so the shift of the marks counts the moves.
struct AlignCase {
  std::vector<int> before, after;
};

TEST_F(TapeView, AlignResultSlidesTheResultUnderTheHead) {
  const AlignCase cases[] = {
      {{6, 7}, {0, 1}},
      {{-2, -1}, {0, 1}},
      {{-1, 0, 1}, {-2, -1, 0}},
      {{0, 5}, {-5, 0}},
      {{-3}, {1}},
      {{10, 11, 12, 13}, {0, 1, 2, 3}},
      {{-50, -49}, {0, 1}},
      {{50}, {0}},
      {{0}, {0}},  // nothing beside the head: no move
      {{}, {}},
  };
  // A fresh console and state for each case keep the pauses and the cursor of one from reaching
  // the next.
  for (const AlignCase& c : cases) {
    test::ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    st.Tape.Fill(BlankChar);
    for (int k : c.before) st.Tape[k] = MarkChar;
    // The cursor starts away from the corner, so finding it at column 1, row 1 proves that
    // AlignResult put it there.
    con.MoveCursor(5, 5);
    AlignResult(ctx);
    EXPECT_EQ(Marks(st), c.after) << "from " << testing::PrintToString(c.before);
    EXPECT_EQ(con.Screen().CursorColumn(), 1);
    EXPECT_EQ(con.Screen().CursorRow(), 1);
    EXPECT_TRUE(con.Waits().empty()) << "the slide makes no pause";
  }
}

}  // namespace
}  // namespace pm
