#include "machine/tape.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Marks;
using test::SetMarks;

struct Tape : testing::Test {
  test::ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
};

TEST_F(Tape, HeadMovesShiftTheTapeAndLoseWhatFallsOffAnEnd) {
  SetMarks(st, {-50, -1, 50});
  MoveHeadLeft(ctx);
  EXPECT_EQ(Marks(st), (std::vector<int>{-49, 0})) << "cell 50 is lost, -50 enters empty";
  SetMarks(st, {-50, 1, 50});
  MoveHeadRight(ctx);
  EXPECT_EQ(Marks(st), (std::vector<int>{0, 49})) << "cell -50 is lost, 50 enters empty";
}

TEST_F(Tape, ShowTapeWritesCellsMinus7To8EveryFiveColumns) {
  SetMarks(st, {-8, -7, 0, 8, 9});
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
      const int k = (c - 38) / 5;
      EXPECT_EQ(shown, k == -7 || k == 0 || k == 8 ? 'v' : ' ') << "cell " << k;
    }
  }
  EXPECT_EQ(con.Screen().CursorColumn(), 79);
  EXPECT_EQ(con.Screen().CursorRow(), 3);
}

TEST_F(Tape, MovesShowTheShiftedCellUnderTheHead) {
  SetMarks(st, {-1});
  MoveHeadLeft(ctx);
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  SetMarks(st, {1});
  MoveHeadRight(ctx);
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  EXPECT_EQ(con.Screen().At(43, 3).byte, ' ');
}

TEST_F(Tape, JumpTakesFirstAddressOnEmptyAndSecondOnMarkTouchingNothing) {
  st.CurCmd = 4;
  st.WorkNext[4] = 7;
  st.WorkAlt[4] = 9;
  const TextScreen before = con.Screen();
  EXPECT_TRUE(DoJump(ctx));
  EXPECT_EQ(st.CurCmd, 7);
  st.CurCmd = 4;
  SetMarks(st, {0});
  EXPECT_TRUE(DoJump(ctx));
  EXPECT_EQ(st.CurCmd, 9);
  EXPECT_EQ(Marks(st), std::vector<int>{0});
  EXPECT_EQ(con.Screen().AllCells(), before.AllCells());
}

TEST_F(Tape, JumpToAnAddressThatNamesNoCommandStaysPut) {
  for (int address : {0, -3, 31}) {
    st.CurCmd = 2;
    st.WorkNext[2] = static_cast<std::int16_t>(address);
    EXPECT_FALSE(DoJump(ctx)) << address;
    EXPECT_EQ(st.CurCmd, 2);
  }
}

TEST_F(Tape, MarkAndEraseOnTheRightCell) {
  st.RunError = true;
  DoMark(ctx);
  EXPECT_FALSE(st.RunError);
  EXPECT_EQ(Marks(st), std::vector<int>{0});
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  st.RunError = true;
  DoErase(ctx);
  EXPECT_FALSE(st.RunError);
  EXPECT_TRUE(Marks(st).empty());
  EXPECT_EQ(con.Screen().At(38, 3).byte, ' ');
  EXPECT_TRUE(con.Tones().empty());
  EXPECT_TRUE(con.Waits().empty());
}

TEST_F(Tape, MarkOnMarkedAndEraseOnEmptyTakeTheFaultPath) {
  for (bool mark : {true, false}) {
    test::ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    con.SetBackground(3);
    con.SetForeground(0);
    if (mark) SetMarks(st, {0});
    con.At(300).Press({'x'});  // pressed during the tone: it ends the wait at once
    mark ? DoMark(ctx) : DoErase(ctx);
    ASSERT_EQ(con.Tones().size(), 1u);
    EXPECT_EQ(con.Tones()[0].hz, 2000);
    EXPECT_EQ(con.Tones()[0].length_ms, 1000);
    EXPECT_EQ(test::RowText(con.Screen(), 1), test::Compose({{1, "ОШИБКА"}}));
    EXPECT_EQ(con.Screen().At(1, 1).attr, 0x30) << "black on cyan";
    EXPECT_TRUE(st.RunError);
    EXPECT_EQ(st.LastKey, 'x');
    EXPECT_EQ(con.Now(), 1000);
    EXPECT_EQ(Marks(st), mark ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(con.Screen().At(38, 3).byte, ' ') << "the tape is not drawn again";
  }
}

// Nothing is lost on the way in these cases, so the shift of the marks counts the moves.
struct AlignCase {
  std::vector<int> before, after;
};

TEST_F(Tape, AlignResultSlidesTheResultUnderTheHead) {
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
  for (const AlignCase& c : cases) {
    test::ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    st.Tape.Fill(BlankChar);
    for (int k : c.before) st.Tape[k] = MarkChar;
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
