/*
 * Checks what loading the add-one program writes into the work tables, and which indexes and start
 * values the tables of MachineState have. A load fills commands 1 to 23 of WorkOp, WorkNext and
 * WorkAlt, counted from 1 like the tables themselves. The other tests need no load and look at a
 * fresh state.
 */
#include "machine/add_one.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(AddOneProgram, LoadsCommandsOneToTwentyThreeIntoAZeroedProgram) {
  struct Row {
    int code, next, alt;
  };
  // Command i is row i - 1; the stop command 23 has no first address.
  const Row rows[23] = {{3, 2, 3},  {1, 4, 0},  {2, 4, 0},   {3, 5, 3},  {4, 6, 0},   {1, 7, 0},
                        {3, 8, 15}, {2, 9, 0},  {3, 10, 8},  {4, 11, 0}, {2, 12, 0},  {3, 13, 19},
                        {1, 14, 0}, {3, 5, 13}, {2, 16, 0},  {2, 17, 0}, {3, 23, 18}, {5, 16, 0},
                        {1, 20, 0}, {1, 21, 0}, {3, 23, 22}, {5, 20, 0}, {6, 0, 0}};
  MachineState st;
  // The mark is set before the load, so a load that wiped the tape would show in the check at the
  // end.
  st.Tape[3] = MarkChar;
  LoadAddOneProgram(st);
  for (int i = 1; i <= 23; ++i) {
    const Row& r = rows[i - 1];
    EXPECT_EQ(st.WorkOp[i], r.code) << "command " << i;
    EXPECT_EQ(st.WorkNext[i], r.next) << "command " << i;
    EXPECT_EQ(st.WorkAlt[i], r.alt) << "command " << i;
  }
  // The work tables end at 30, so these are the seven rows past the stop command.
  for (int i = 24; i <= 30; ++i) {
    EXPECT_EQ(st.WorkOp[i], 0);
    EXPECT_EQ(st.WorkNext[i], 0);
    EXPECT_EQ(st.WorkAlt[i], 0);
  }
  EXPECT_EQ(st.Tape[3], MarkChar) << "loading leaves the tape alone";
  EXPECT_FALSE(st.UserProgram);
}

TEST(MachineTables, IndexOutsideATableIsAFaultNotAStrayAccess) {
  MachineState st;
  EXPECT_NO_THROW(st.Tape[-50] = MarkChar);
  EXPECT_NO_THROW(st.Tape[50] = MarkChar);
  EXPECT_THROW(st.Tape[51], std::out_of_range);
  EXPECT_THROW(st.WorkOp[0], std::out_of_range);
  EXPECT_THROW(st.WorkOp[31], std::out_of_range);
  EXPECT_THROW(st.ProgLen[31], std::out_of_range);
  EXPECT_NO_THROW(st.ProgName[50]);
  EXPECT_THROW(st.LibOp[51], std::out_of_range);
}

TEST(MachineTables, StartValues) {
  const MachineState st;
  for (int k = -50; k <= 50; ++k) ASSERT_EQ(st.Tape[k], BlankChar);
  EXPECT_EQ(st.CurSlot, 1);
  EXPECT_EQ(st.HelpContext, 2);
  EXPECT_FALSE(st.RunError);
  EXPECT_FALSE(st.UserProgram);
}

}  // namespace
}  // namespace pm
