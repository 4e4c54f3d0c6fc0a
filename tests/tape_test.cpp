/*
 * Checks the machine's tape alone, without a console. A table of single commands is run through
 * ExecuteOnTape, each from program position 4, and the outcome, the next position and the marked
 * cells are compared with the row. The tests after it take the smaller parts by themselves:
 * PutCell, which changes the cell under the head, and MarkInCells, which searches a range. Marks
 * reads the tape back as an ascending list, so the lists in the table are in that order.
 */
#include "machine/tape.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/by_name.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using End = Executed::End;
using test::Marks;

// One command at position 4 of the working program, executed on a tape.
struct ExecuteCase {
  const char* name;
  // A jump (3) goes to next on an empty cell and to alt on a mark; the other commands that go on
  // to a new position take next.
  int op, next, alt;
  std::vector<int> before;
  // The way a command ends depends on its target too: one outside 1 to 30 ends the run, though a
  // move or a mark is still carried out first.
  End end;
  // The target if the program goes on to another command. It stays 4 after an end or a fault, and
  // also for codes that are no command, which go on in place.
  int cur_cmd;  // afterwards
  std::vector<int> after;
  // The head's direction, opposite to the shift of the tape: a left move gives -1 while the marks
  // go from {-50, -1} to {-49, 0}.
  int moved;
  // A mark is lost when a move pushes it off an end, as with cell 50 on a left move. A fault
  // leaves the tape unchanged, so both are false then.
  bool tape_changed, mark_lost;
};

// GoogleTest finds this function by its argument's type and uses it to print a failing case by
// name instead of as raw bytes.
void PrintTo(const ExecuteCase& c, std::ostream* os) {
  *os << c.name;
}

class ExecuteOnTapeTest : public testing::TestWithParam<ExecuteCase> {};

TEST_P(ExecuteOnTapeTest, ActsOnTheTapeAndChoosesTheNextCommand) {
  const ExecuteCase& c = GetParam();
  MachineState st;
  for (int k : c.before) st.Tape[k] = MarkChar;
  st.CurCmd = 4;
  st.WorkOp[4] = static_cast<std::int16_t>(c.op);
  st.WorkNext[4] = static_cast<std::int16_t>(c.next);
  st.WorkAlt[4] = static_cast<std::int16_t>(c.alt);
  // Set before the command runs, so that the last check notices if the tape code clears it.
  st.RunError = true;
  const Executed done = ExecuteOnTape(st);
  EXPECT_EQ(done.end, c.end);
  EXPECT_EQ(st.CurCmd, c.cur_cmd);
  EXPECT_EQ(Marks(st), c.after);
  EXPECT_EQ(done.moved, c.moved);
  EXPECT_EQ(done.tape_changed, c.tape_changed);
  EXPECT_EQ(done.mark_lost, c.mark_lost);
  EXPECT_TRUE(st.RunError) << "the tape alone knows nothing of the run's flags";
}

INSTANTIATE_TEST_SUITE_P(
    Tape, ExecuteOnTapeTest,
    testing::Values(
        // A move shifts the tape under the head; what falls off an end is lost, an empty cell
        // enters at the other.
        ExecuteCase{"LeftShiftsTowardsHigherCells",
                    1,
                    7,
                    0,
                    {-50, -1},
                    End::kGoOn,
                    7,
                    {-49, 0},
                    -1,
                    true,
                    false},
        ExecuteCase{
            "LeftLosesCell50", 1, 7, 0, {-50, -1, 50}, End::kGoOn, 7, {-49, 0}, -1, true, true},
        ExecuteCase{"RightShiftsTowardsLowerCells",
                    2,
                    7,
                    0,
                    {1, 50},
                    End::kGoOn,
                    7,
                    {0, 49},
                    1,
                    true,
                    false},
        ExecuteCase{
            "RightLosesCellMinus50", 2, 7, 0, {-50, 1, 50}, End::kGoOn, 7, {0, 49}, 1, true, true},
        ExecuteCase{
            "MoveOutOfTheProgramIsCarriedOut", 2, 31, 0, {1}, End::kEnded, 4, {0}, 1, true, false},
        // The jump reads the cell under the head and touches nothing.
        ExecuteCase{"JumpOnEmptyTakesTheFirst", 3, 7, 9, {}, End::kGoOn, 7, {}, 0, false, false},
        ExecuteCase{"JumpOnMarkTakesTheSecond", 3, 7, 9, {0}, End::kGoOn, 9, {0}, 0, false, false},
        ExecuteCase{"JumpToZeroEndsThere", 3, 0, 9, {}, End::kEnded, 4, {}, 0, false, false},
        ExecuteCase{"JumpToNegativeEndsThere", 3, -3, 9, {}, End::kEnded, 4, {}, 0, false, false},
        ExecuteCase{"JumpPast30EndsThere", 3, 7, 31, {0}, End::kEnded, 4, {0}, 0, false, false},
        // Mark and erase put the cell unless it is so already: that is the machine's fault.
        ExecuteCase{"MarkOnEmpty", 4, 2, 0, {1}, End::kGoOn, 2, {0, 1}, 0, true, false},
        ExecuteCase{"MarkOnMarkIsAFault", 4, 2, 0, {0}, End::kFault, 4, {0}, 0, false, false},
        ExecuteCase{"EraseOnMark", 5, 2, 0, {-1, 0}, End::kGoOn, 2, {-1}, 0, true, false},
        ExecuteCase{"EraseOnEmptyIsAFault", 5, 2, 0, {-1}, End::kFault, 4, {-1}, 0, false, false},
        ExecuteCase{
            "MarkOutOfTheProgramIsCarriedOut", 4, 0, 0, {}, End::kEnded, 4, {0}, 0, true, false},
        ExecuteCase{"StopEnds", 6, 2, 3, {0}, End::kEnded, 4, {0}, 0, false, false},
        // No command here: the same position again on the next turn.
        ExecuteCase{"EmptyPosition", 0, 2, 3, {0}, End::kGoOn, 4, {0}, 0, false, false},
        ExecuteCase{"UnknownCode", 9, 2, 3, {}, End::kGoOn, 4, {}, 0, false, false}),
    test::ByName());

TEST(TapeCell, PutCellPutsOnlyWhatIsNotThereAlready) {
  struct Case {
    char under_head, wanted;
    bool put;
  };
  // The four pairs are all the combinations of present and wanted cell; PutCell reports true just
  // for the two where they differ.
  for (const Case c : {Case{BlankChar, MarkChar, true}, Case{MarkChar, MarkChar, false},
                       Case{MarkChar, BlankChar, true}, Case{BlankChar, BlankChar, false}}) {
    TapeCells tape;
    tape.Fill(BlankChar);
    tape[0] = c.under_head;
    // The neighbour holds a mark in each case, so a write that strays past the head or blanks the
    // tape shows up.
    tape[1] = MarkChar;
    EXPECT_EQ(PutCell(tape, c.wanted), c.put) << "'" << c.wanted << "' on '" << c.under_head << "'";
    EXPECT_EQ(tape[0], c.wanted);
    EXPECT_EQ(tape[1], MarkChar) << "only the cell under the head";
  }
}

TEST(TapeCell, MarkInCellsLooksAtTheRangeOnly) {
  TapeCells tape;
  tape.Fill(BlankChar);
  EXPECT_FALSE(MarkInCells(tape, TapeCells::kFirst, TapeCells::kLast));
  // With one mark at -3, the ranges below show that both bounds are inclusive: -3 to -3 finds it,
  // while those starting at -2 or ending at -4 miss it.
  tape[-3] = MarkChar;
  EXPECT_TRUE(MarkInCells(tape, TapeCells::kFirst, -1));
  EXPECT_TRUE(MarkInCells(tape, -3, -3));
  EXPECT_FALSE(MarkInCells(tape, -2, TapeCells::kLast));
  EXPECT_FALSE(MarkInCells(tape, TapeCells::kFirst, -4));
}

}  // namespace
}  // namespace pm
