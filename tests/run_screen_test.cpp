/*
 * Runs small tape programs through RunProgram on a scripted console and compares the recorded
 * screens, pauses, tones, tape marks and leftover keys with worked-out values. A test fills a
 * MachineState, schedules its keys in simulated time, starts the run through
 * test::RunUntilScriptEnds and then reads what the console and the state hold. Keys have to be
 * scheduled before the run starts, since the run itself moves the clock on. The `Run` fixture
 * serves single scenarios, while three parameterised suites cover the built-in program, the
 * RunError flag and the listing length.
 */
#include "machine/run_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "machine/add_one.h"
#include "machine/tape_view.h"
#include "support/by_name.h"
#include "support/program_run.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Compose;
using test::Key;
using test::Marks;
using test::Repeat;
using test::RowText;
using test::ScriptedConsole;

// One starting tape and what must come of it. `marks` and `result` are cell numbers counted from
// the head, so they may be negative; `aligned` is the tape after AlignResult has followed the run.
struct BuiltInCase {
  const char* name;
  std::vector<int> marks;
  std::optional<int> commands;  // none: the stop command is never reached
  std::vector<int> result, aligned;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// the struct; a failure then names the case instead of dumping its bytes.
void PrintTo(const BuiltInCase& c, std::ostream* os) {
  *os << c.name;
}

// The built-in program run in the fast mode: every turn pauses once, so the pauses count the
// commands executed, the stop command included.
class BuiltInProgram : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInProgram, ComputesAndAligns) {
  const BuiltInCase& c = GetParam();
  // The idle limit becomes 6000 pauses of 500 ms, 3,000,000 ms in all. The longest case that stops
  // needs 2746 pauses, so reaching the limit tells a run that does not end from one that is merely
  // long.
  constexpr int kBound = 6000;
  ScriptedConsole con;
  con.RecordScreens(false);
  con.SetIdleLimitMs(kBound * 500L);
  MachineState st;
  Context ctx{con, st};
  LoadAddOneProgram(st);
  test::SetMarks(st, {});
  for (int k : c.marks) st.Tape[k] = MarkChar;
  st.RunMode = kFast;
  const bool stopped = test::RunUntilScriptEnds([&] { RunProgram(ctx); });
  ASSERT_EQ(stopped, c.commands.has_value());
  // A case that never stops has no command count, so returning here keeps `*c.commands` below from
  // reading an empty optional.
  if (!stopped) return;
  EXPECT_EQ(static_cast<int>(con.Waits().size()), *c.commands);
  EXPECT_EQ(st.CurCmd, 23);
  EXPECT_FALSE(st.RunError);
  // Positions are relative to where the head stopped. With one mark under the head at the start,
  // the two marks of the result lie in -2 and -1, and AlignResult then brings them to 0 and 1.
  EXPECT_EQ(Marks(st), c.result);
  AlignResult(ctx);
  EXPECT_EQ(Marks(st), c.aligned);
}

using test::Range;

// The far cases pin both edges of the program's reach: a lone mark in 24 or -26 is found, one in
// 25 or -27 never leads to the stop. With marks in both -27 and -26 the outer one does not count,
// so the commands and the result equal those for -26 alone. The last case turns 49 marks into 50,
// filling -50 to -1.
INSTANTIATE_TEST_SUITE_P(
    RunScreen, BuiltInProgram,
    testing::Values(BuiltInCase{"OneMarkUnderHead", {0}, 10, {-2, -1}, {0, 1}},
                    BuiltInCase{"OneMarkInCell1", {1}, 20, {2, 3}, {0, 1}},
                    BuiltInCase{"OneMarkInCellMinus1", {-1}, 12, {-2, -1}, {0, 1}},
                    BuiltInCase{"OneMarkInCell3", {3}, 80, {6, 7}, {0, 1}},
                    BuiltInCase{"ThreeMarksRight", Range(5, 7), 172, Range(10, 13), Range(0, 3)},
                    BuiltInCase{"ThreeMarksLeft", Range(-7, -5), 100, Range(-10, -7), Range(0, 3)},
                    BuiltInCase{"OneMarkInCell24", {24}, 2642, {48, 49}, {0, 1}},
                    BuiltInCase{"OneMarkInCellMinus26", {-26}, 2746, {-50, -49}, {0, 1}},
                    BuiltInCase{"OneMarkInCell25", {25}, std::nullopt, {}, {}},
                    BuiltInCase{"OneMarkInCellMinus27", {-27}, std::nullopt, {}, {}},
                    BuiltInCase{"TwoMarksOutOfReach", {-27, -26}, 2746, {-50, -49}, {0, 1}},
                    BuiltInCase{"FortyNineMarks", Range(-50, -2), 10, Range(-50, -1),
                                Range(0, 49)}),
    test::ByName());

// The command numbers on listing rows 10 to 20 (0 for a row without one).
std::vector<int> Listed(const TextScreen& s) {
  std::vector<int> numbers;
  for (int row = 10; row <= 20; ++row) {
    const std::string text{static_cast<char>(s.At(4, row).byte),
                           static_cast<char>(s.At(5, row).byte)};
    // std::stoi skips the leading blank of a number such as " 5" but throws on a field of blanks
    // alone, hence the separate test for an empty row.
    numbers.push_back(text == "  " ? 0 : std::stoi(text));
  }
  return numbers;
}

// Shared setup for the single scenarios. `ctx` is built from `con` and `st` and so is declared
// after them. Tests that loop over several cases declare locals of the same names, which hide
// these and give each pass a fresh console and machine.
struct Run : testing::Test {
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};

  // Stores triples of code, next address and alternative address from position 1 on, so the first
  // triple is the command a run starts with. Positions after the last triple keep what they held,
  // which in a fresh state is the empty code 0.
  void Program(std::initializer_list<std::array<int, 3>> commands) {
    int i = 1;
    for (const auto& [op, next, alt] : commands) {
      st.WorkOp[i] = static_cast<std::int16_t>(op);
      st.WorkNext[i] = static_cast<std::int16_t>(next);
      st.WorkAlt[i] = static_cast<std::int16_t>(alt);
      ++i;
    }
  }
  // A user program whose listing shows `rows` rows.
  void UserListing(int rows) {
    st.UserProgram = true;
    // For a newly entered program the length comes from the slot before CurSlot, so slot 2 here
    // pairs with the end position stored in slot 1.
    st.CurSlot = 2;
    st.ProgLen[1] = static_cast<std::int16_t>(rows);
  }
  // Returns true when RunProgram came back, be it by the stop command or by a key such as ESC, and
  // false when the script ran out first.
  bool RunIt(int mode) {
    st.RunMode = static_cast<std::int16_t>(mode);
    return test::RunUntilScriptEnds([&] { RunProgram(ctx); });
  }
  // Finds the listing row framed by byte 16 in column 10 and byte 17 in column 72, or gives 0 when
  // no row has them. It also checks that the two arrows come as a pair and on one row only. In an
  // unscrolled listing, row 10 stands for command 1, so row 13 means command 4.
  static int PointerRow(const TextScreen& s) {
    int found = 0;
    for (int row = 10; row <= 20; ++row) {
      const bool left = s.At(10, row).byte == 16, right = s.At(72, row).byte == 17;
      EXPECT_EQ(left, right) << "row " << row;
      if (left) {
        EXPECT_EQ(found, 0) << "two pointers";
        found = row;
      }
    }
    return found;
  }
};

TEST_F(Run, OneMarkCaseMovesThePointerThenScrolls) {
  LoadAddOneProgram(st);
  test::SetMarks(st, {0});
  ASSERT_TRUE(RunIt(kFast));
  const auto& waits = con.Waits();
  // A fatal check, because the loops below index the pauses up to 9.
  ASSERT_EQ(waits.size(), 10u);
  // Rows 10, 12, 13, 14, 15 and 16 stand for commands 1, 3, 4, 5, 6 and 7. Command 2 is skipped
  // because the jump in command 1 finds a mark and takes its second address.
  const int rows[] = {10, 12, 13, 14, 15, 16};
  for (std::size_t n = 0; n < 6; ++n) {
    EXPECT_EQ(PointerRow(waits[n].screen), rows[n]) << "pause " << n;
    EXPECT_EQ(Listed(waits[n].screen), Range(1, 11));
  }
  // Once the command lies past 11 the pointer stays on row 20 and the listing scrolls beneath it.
  // The first number shown is then the command less 10, so 5, 6, 7 and 13 stand for commands 15,
  // 16, 17 and the stop command 23.
  const int firsts[] = {5, 6, 7, 13};
  for (std::size_t n = 6; n < 10; ++n) {
    EXPECT_EQ(PointerRow(waits[n].screen), 20) << "pause " << n;
    EXPECT_EQ(Listed(waits[n].screen), Range(firsts[n - 6], firsts[n - 6] + 10));
  }
  // The stop command ends the run before the screen is drawn again.
  EXPECT_EQ(con.Screen().AllCells(), waits[9].screen.AllCells());
}

TEST_F(Run, RunScreenRows) {
  LoadAddOneProgram(st);
  // Pressed at 1 ms, the key arrives while the run is already waiting for it. A key there from the
  // start would end the run by the test for waiting keys and not be read into LastKey.
  con.At(1).Press(test::kEsc);
  ASSERT_TRUE(RunIt(kStepByStep));
  const TextScreen& s = con.Screen();
  EXPECT_EQ(RowText(s, 1), Compose({{39, "▼"}}));
  EXPECT_EQ(RowText(s, 2),
            "┌────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬───┐");
  EXPECT_EQ(RowText(s, 3),
            "│    │    │    │    │    │    │    │    │    │    │    │    │    │    │    │   │");
  EXPECT_EQ(RowText(s, 4),
            "└────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴───┘");
  EXPECT_EQ(RowText(s, 8),
            "│  Адpес         К о д         о п е p а ц и и         Номеp адpеса пеpехода   │");
  EXPECT_EQ(RowText(s, 9), "├" + Repeat("─", 78) + "┤");
  // A jump shows both of its addresses, "2,3", where other commands show one. The arrows in
  // columns 10 and 72 appear on this row alone, as command 1 is the current one.
  EXPECT_EQ(RowText(s, 10), Compose({{1, "│"},
                                     {4, " 1"},
                                     {10, "►"},
                                     {18, "пеpеход"},
                                     {47, "3"},
                                     {65, " 2,3"},
                                     {72, "◄"},
                                     {80, "│"}}));
  EXPECT_EQ(
      RowText(s, 14),
      Compose({{1, "│"}, {4, " 5"}, {18, "поставить метку"}, {47, "4"}, {65, " 6"}, {80, "│"}}));
  EXPECT_EQ(RowText(s, 20),
            Compose({{1, "│"}, {4, "11"}, {18, "шаг впpаво"}, {47, "2"}, {65, "12"}, {80, "│"}}));
  EXPECT_EQ(RowText(s, 21), Compose({{1, "│"}, {80, "│"}}));
  // In the attribute byte the high half is the background and the low half the foreground, so 0x30
  // is colour 0 on colour 3. All 2000 cells are checked, blank ones too, since a blank still shows
  // its background.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(s.At(column, row).attr, 0x30) << "black on cyan at " << column << ", " << row;
  EXPECT_EQ(st.LastKey, 27);
  EXPECT_TRUE(Marks(st).empty()) << "ESC as the first key executes nothing";
}

TEST_F(Run, AddressColumnFormats) {
  // The codes cover each form of the address column: two addresses for a jump, a dash for stop,
  // one address for a move, and none for code 0 or an unknown code. A blank goes before a first
  // address of 5, 4 or -3 but not before 13, so "-3" begins one column later than "13".
  Program({{3, 13, 19}, {3, 5, 13}, {6, 0, 0}, {1, 4, 0}, {2, -3, 0}, {0, 7, 7}, {9, 1, 1}});
  UserListing(7);
  con.At(1).Press(test::kEsc);
  RunIt(kStepByStep);
  const TextScreen& s = con.Screen();
  auto args = [&](int row) {
    std::string out;
    for (int c = 65; c <= 70; ++c) out += static_cast<char>(s.At(c, row).byte);
    return out;
  };
  EXPECT_EQ(args(10), "13,19 ");
  EXPECT_EQ(args(11), " 5,13 ");
  EXPECT_EQ(args(12), " -    ");
  EXPECT_EQ(args(13), " 4    ");
  EXPECT_EQ(args(14), " -3   ");
  EXPECT_EQ(args(15), "      ") << "code 0 has no addresses";
  EXPECT_EQ(RowText(s, 16), Compose({{1, "│"}, {4, " 7"}, {47, "9"}, {80, "│"}}))
      << "an unknown code shows its number only";
}

TEST_F(Run, UserListingEndsWithTheEndPosition) {
  // Three commands with an end position of 4: the fourth row is the still empty position after the
  // stop command and shows its code 0, and row 14 has only the frame.
  Program({{4, 2, 0}, {2, 3, 0}, {6, 0, 0}});
  UserListing(4);
  con.At(1).Press(test::kEsc);
  RunIt(kStepByStep);
  EXPECT_EQ(RowText(con.Screen(), 13), Compose({{1, "│"}, {4, " 4"}, {47, "0"}, {80, "│"}}));
  EXPECT_EQ(RowText(con.Screen(), 14), Compose({{1, "│"}, {80, "│"}}));
}

TEST_F(Run, PaceComesBeforeTheFirstCommand) {
  for (int mode : {kFast, kSlow}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    LoadAddOneProgram(st);
    test::SetMarks(st, {0});
    const long pace = mode == kFast ? 500 : 5000;
    // In the fast mode the pauses run from 0 to 500 and from 500 to 1000, so a key at 501 falls
    // into the second one. That pause still lasts its full time and its command still runs; the
    // waiting key is noticed after the screen has been drawn with the pointer on command 4.
    con.At(pace + 1).Press(test::kSpace);  // ends the run at the second turn's test
    st.RunMode = static_cast<std::int16_t>(mode);
    RunProgram(ctx);
    ASSERT_EQ(con.Waits().size(), 2u);
    EXPECT_EQ(con.Waits()[0].ms, pace);
    EXPECT_EQ(PointerRow(con.Waits()[0].screen), 10) << "nothing executed before the pace";
    EXPECT_EQ(PointerRow(con.Waits()[1].screen), 12) << "command 1 executed after it";
    EXPECT_EQ(PointerRow(con.Screen()), 13) << "the command paced while the key came ran too";
    EXPECT_EQ(con.Now(), 2 * pace) << "a key does not shorten the pause";
    EXPECT_EQ(con.KeysLeft(), 1u) << "the key that ended the run waits unread";
  }
}

TEST_F(Run, KeyAlreadyWaitingEndsTheRunBeforeAnyCommand) {
  LoadAddOneProgram(st);
  test::SetMarks(st, {0});
  // The key is there before the run starts, so the screen is drawn once and the run ends without a
  // pause or a command. It is only looked at, not read, and so stays for the caller.
  con.Press(Key{'q'});
  RunIt(kFast);
  EXPECT_TRUE(con.Waits().empty());
  EXPECT_EQ(PointerRow(con.Screen()), 10);
  EXPECT_EQ(Marks(st), std::vector<int>{0});
  EXPECT_EQ(con.KeysLeft(), 1u);
}

TEST_F(Run, StepModeArrowKeyRunsOneCommandAndLeavesItsScanCode) {
  LoadAddOneProgram(st);
  test::SetMarks(st, {0});
  // An arrow key arrives as two codes, 0 and then the scan code 80. The step reads the 0 into
  // LastKey and executes command 1, after which the 80 counts as a waiting key and ends the run.
  con.At(1).Press(test::kDown);  // pressed once the run has started
  RunIt(kStepByStep);
  EXPECT_EQ(st.LastKey, 0);
  EXPECT_EQ(st.CurCmd, 3);
  EXPECT_EQ(con.KeysLeft(), 1u) << "the scan code is left for the caller";
  EXPECT_EQ(con.WaitKey(), 80);
}

TEST_F(Run, StepModeKeyTypedAheadEndsTheRunUnread) {
  LoadAddOneProgram(st);
  test::SetMarks(st, {0});
  // The first key pays for command 1, which jumps to 3 on the marked cell. The second is already
  // waiting by then, so it ends the run instead of executing command 3.
  con.At(1).Press({Key{'a'}, Key{'b'}});
  RunIt(kStepByStep);
  EXPECT_EQ(st.LastKey, 'a');
  EXPECT_EQ(st.CurCmd, 3);
  EXPECT_EQ(con.KeysLeft(), 1u);
}

TEST_F(Run, StepModeOneKeyPerCommandUntilTheStop) {
  LoadAddOneProgram(st);
  test::SetMarks(st, {0});
  // The keys come 100 ms apart so that none is waiting when the run looks for one; typed together,
  // the second would end the run after one command. Ten keys match the ten commands of this case,
  // the stop included.
  for (int i = 0; i < 10; ++i) con.After(100).Press(test::kEnter);
  ASSERT_TRUE(RunIt(kStepByStep));
  EXPECT_EQ(st.CurCmd, 23);
  EXPECT_EQ(Marks(st), (std::vector<int>{-2, -1}));
  EXPECT_EQ(con.KeysLeft(), 0u);
}

// Before each step's key the console is told the head's cell, what it holds and the command
// the key executes; the automatic modes tell nothing.
TEST_F(Run, StepModeTellsTheCellAndTheCommandBeforeEachKey) {
  // 1 right, 2 mark, 3 jump (4 if empty, 5 if marked), 4 stop, 5 left, 6 stop.
  Program({{OpRight, 2, 0},
           {OpMark, 3, 0},
           {OpJump, 4, 5},
           {OpStop, 0, 0},
           {OpLeft, 6, 0},
           {OpStop, 0, 0}});
  // Copied before the step run changes the tape and the current command, so that the automatic
  // runs below start from the same program and the same empty tape.
  const MachineState start = st;
  for (int i = 0; i < 5; ++i) con.After(100).Press(test::kEnter);
  ASSERT_TRUE(RunIt(kStepByStep));
  // `cell` counts the head's own travel from 0, unlike the tape positions, which are relative to
  // the head. Command 2 marks cell 1, so the jump takes its second address and command 4 is never
  // told.
  const std::vector<TapePlace> expected = {
      {.cell = 0, .marked = false, .command = 1, .code = OpRight, .next = 2},
      {.cell = 1, .marked = false, .command = 2, .code = OpMark, .next = 3},
      {.cell = 1, .marked = true, .command = 3, .code = OpJump, .next = 4, .alt = 5},
      {.cell = 1, .marked = true, .command = 5, .code = OpLeft, .next = 6},
      {.cell = 0, .marked = false, .command = 6, .code = OpStop},
  };
  EXPECT_EQ(con.Places(), expected);
  EXPECT_EQ(st.CurCmd, 6);

  for (int mode : {kFast, kSlow}) {
    ScriptedConsole automatic;
    MachineState machine = start;
    Context run{automatic, machine};
    machine.RunMode = static_cast<std::int16_t>(mode);
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { RunProgram(run); }));
    EXPECT_TRUE(automatic.Places().empty());
  }
}

TEST_F(Run, MarkAndEraseOnTheRightCellShowTheTape) {
  Program({{4, 2, 0}, {5, 3, 0}});
  // ExecuteCommand is called without RunProgram, so the test itself has to name the current
  // command.
  st.CurCmd = 1;
  ASSERT_TRUE(ExecuteCommand(ctx));
  EXPECT_EQ(st.CurCmd, 2);
  EXPECT_EQ(Marks(st), std::vector<int>{0});
  // Column 38 of row 3 shows the cell under the head. A blank there after the erase proves that
  // the tape was redrawn both times.
  EXPECT_EQ(con.Screen().At(38, 3).byte, 'v');
  ASSERT_TRUE(ExecuteCommand(ctx));
  EXPECT_EQ(st.CurCmd, 3);
  EXPECT_TRUE(Marks(st).empty());
  EXPECT_EQ(con.Screen().At(38, 3).byte, ' ');
  EXPECT_TRUE(con.Tones().empty());
  EXPECT_TRUE(con.Waits().empty());
}

// The two faulting cases mirror each other: marking a marked cell and erasing an empty one.
// Neither changes the tape nor moves to the next command, and both sound one tone, print the error
// word and wait for a key.
TEST_F(Run, MarkOnMarkedAndEraseOnEmptyTakeTheFaultPath) {
  for (bool mark : {true, false}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    // The error word is written in the console's current colours, so they have to be set first for
    // the attribute check of 0x30, as no run has drawn the screen here.
    con.SetBackground(3);
    con.SetForeground(0);
    if (mark) test::SetMarks(st, {0});
    st.WorkOp[1] = static_cast<std::int16_t>(mark ? OpMark : OpErase);
    st.WorkNext[1] = 2;
    st.CurCmd = 1;
    con.At(300).Press({'x'});  // pressed during the tone: it ends the wait at once
    EXPECT_FALSE(ExecuteCommand(ctx)) << "the fault ends the run";
    EXPECT_EQ(st.CurCmd, 1);
    ASSERT_EQ(con.Tones().size(), 1u);
    EXPECT_EQ(con.Tones()[0].hz, 2000);
    EXPECT_EQ(con.Tones()[0].length_ms, 1000);
    EXPECT_EQ(RowText(con.Screen(), 1), Compose({{1, "ОШИБКА"}}));
    EXPECT_EQ(con.Screen().At(1, 1).attr, 0x30) << "black on cyan";
    EXPECT_TRUE(st.RunError);
    EXPECT_EQ(st.LastKey, 'x');
    // The key pressed at 300 ms does not cut the tone short. The clock stands at 1000, the tone's
    // end, because the wait that follows finds the key at once.
    EXPECT_EQ(con.Now(), 1000);
    EXPECT_EQ(Marks(st), mark ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(con.Screen().At(38, 3).byte, ' ') << "the tape is not drawn again";
  }
}

// RunError as a run leaves it: a mark or erase command answers for it, any other command
// leaves what an earlier run's fault left, which keeps the result from being aligned.
struct RunErrorCase {
  const char* name;
  bool before;
  std::vector<std::array<int, 3>> program;
  std::vector<int> marks;
  bool after;
};

void PrintTo(const RunErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class RunErrorAfterARun : public testing::TestWithParam<RunErrorCase> {};

TEST_P(RunErrorAfterARun, OnlyMarkAndEraseAnswerForIt) {
  const RunErrorCase& c = GetParam();
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  int i = 1;
  for (const auto& [op, next, alt] : c.program) {
    st.WorkOp[i] = static_cast<std::int16_t>(op);
    st.WorkNext[i] = static_cast<std::int16_t>(next);
    st.WorkAlt[i] = static_cast<std::int16_t>(alt);
    ++i;
  }
  for (int k : c.marks) st.Tape[k] = MarkChar;
  st.RunError = c.before;
  st.RunMode = kFast;
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { RunProgram(ctx); }));
  // Rules out a run that ended early, on a fault or a bad address, since the flag would then say
  // nothing about the commands under test.
  EXPECT_EQ(st.WorkOp[st.CurCmd], OpStop) << "the run reached its stop command";
  EXPECT_EQ(st.RunError, c.after);
}

// Marking an empty cell or erasing a marked one succeeds and so clears the flag. The jump case
// gives 2 as both addresses, which makes its path independent of the tape.
INSTANTIATE_TEST_SUITE_P(
    RunScreen, RunErrorAfterARun,
    testing::Values(
        RunErrorCase{"MarkClearsAnEarlierFault", true, {{4, 2, 0}, {6, 0, 0}}, {}, false},
        RunErrorCase{"EraseClearsAnEarlierFault", true, {{5, 2, 0}, {6, 0, 0}}, {0}, false},
        RunErrorCase{"MovesKeepAnEarlierFault", true, {{2, 2, 0}, {1, 3, 0}, {6, 0, 0}}, {}, true},
        RunErrorCase{"JumpKeepsAnEarlierFault", true, {{3, 2, 2}, {6, 0, 0}}, {}, true},
        RunErrorCase{"StopAloneKeepsAnEarlierFault", true, {{6, 0, 0}}, {}, true},
        RunErrorCase{"MovesKeepNoFault", false, {{2, 2, 0}, {6, 0, 0}}, {}, false}),
    test::ByName());

TEST_F(Run, FaultEndsTheRunOnTheFaultingCommand) {
  // The second mark command meets the mark the first one has just made, so the fault comes at
  // position 2 with the first command's work kept.
  Program({{4, 2, 0}, {4, 3, 0}, {6, 0, 0}});
  UserListing(4);
  // Two pauses of 500 ms put the tone at 1000 and its end at 2000, which is when the key arrives.
  // It answers the wait after the tone and ends up in LastKey as 13.
  con.At(2000).Press(test::kEnter);
  RunIt(kFast);
  EXPECT_TRUE(st.RunError);
  EXPECT_EQ(st.CurCmd, 2);
  EXPECT_EQ(PointerRow(con.Screen()), 11);
  EXPECT_EQ(RowText(con.Screen(), 1), Compose({{1, "ОШИБКА"}, {39, "▼"}}));
  ASSERT_EQ(con.Tones().size(), 1u);
  EXPECT_EQ(con.Tones()[0].start_ms, 1000);
  EXPECT_EQ(st.LastKey, 13);
}

TEST_F(Run, AddressThatNamesNoCommandEndsTheRunThere) {
  // The addresses lie just below the first command, below zero, and above the last position. In
  // each case the run ends with CurCmd still on the command that held the address.
  for (int address : {0, -1, 31}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    st.WorkOp[1] = OpRight;
    st.WorkNext[1] = static_cast<std::int16_t>(address);
    test::SetMarks(st, {1});
    st.RunMode = kFast;
    RunProgram(ctx);
    EXPECT_EQ(st.CurCmd, 1) << address;
    // Tape positions follow the head: after one step right, the mark that was in 1 is under the
    // head, in 0. That shows the move took place although its next address leads nowhere.
    EXPECT_EQ(Marks(st), std::vector<int>{0}) << "the command itself was carried out";
    EXPECT_EQ(PointerRow(con.Screen()), 10);
    EXPECT_EQ(con.Waits().size(), 1u);
  }
}

TEST_F(Run, EmptyPositionRunsAgainUntilAKey) {
  // Position 1 holds code 0, which leaves the current command unchanged. Pauses begin at 0, 500,
  // 1000, 1500, 2000 and 2500, so a key at 2600 falls into the sixth and the run ends after it.
  con.At(2600).Press(Key{'z'});
  RunIt(kFast);
  EXPECT_EQ(con.Waits().size(), 6u);
  EXPECT_EQ(st.CurCmd, 1);
  EXPECT_EQ(con.KeysLeft(), 1u);
}

TEST_F(Run, ScrolledViewAndBackToTheUnscrolledOne) {
  // 1..11 step right, 12 jumps back to 3 on an empty cell, 3 on to 4...
  for (int i = 1; i <= 11; ++i) {
    st.WorkOp[i] = OpRight;
    st.WorkNext[i] = static_cast<std::int16_t>(i + 1);
  }
  st.WorkOp[12] = OpJump;
  // Both addresses are 3, so the jump goes back whatever the cell holds.
  st.WorkNext[12] = 3;
  st.WorkAlt[12] = 3;
  UserListing(13);
  for (int i = 0; i < 12; ++i) con.After(100).Press(test::kEnter);
  con.After(100).Press(test::kEsc);
  RunIt(kStepByStep);
  const auto waits = con.KeyWaits();
  ASSERT_EQ(waits.size(), 13u);
  // The twelfth wait shows command 12, scrolled to rows 2 to 12 with the pointer on row 20. The
  // thirteenth is back on command 3, which fits the unscrolled listing, so the pointer returns to
  // row 12.
  EXPECT_EQ(PointerRow(waits[11]->screen), 20);
  EXPECT_EQ(Listed(waits[11]->screen), Range(2, 12));
  EXPECT_EQ(PointerRow(waits[12]->screen), 12);
  EXPECT_EQ(Listed(waits[12]->screen), Range(1, 11));
}

// The catalogue as the main loop leaves it before a run: end positions by slot, the slot for
// the next new program, and the slot a restore came from.
struct ListingCase {
  const char* name;
  bool user_program, restored;
  int cur_slot, restored_slot;
  std::vector<std::pair<int, int>> end_positions;  // slot, end position
  int rows;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << c.name;
}

class ListingRows : public testing::TestWithParam<ListingCase> {};

TEST_P(ListingRows, UnscrolledListingShowsTheProgramsLength) {
  const ListingCase& c = GetParam();
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  st.UserProgram = c.user_program;
  st.Restored = c.restored;
  st.CurSlot = static_cast<std::int16_t>(c.cur_slot);
  st.RestoredSlot = static_cast<std::int16_t>(c.restored_slot);
  for (const auto& [slot, end] : c.end_positions) st.ProgLen[slot] = static_cast<std::int16_t>(end);
  EXPECT_EQ(ListingLength(st), c.rows);
  con.At(1).Press(test::kEsc);
  st.RunMode = kStepByStep;
  RunProgram(ctx);
  std::vector<int> listed = Range(1, c.rows);
  // Listed gives 0 for a row without a number, so the expected numbers are filled up with zeros to
  // the eleven rows it reads. With `rows` 0 all eleven are zeros.
  listed.resize(11, 0);
  EXPECT_EQ(Listed(con.Screen()), listed);
}

// A new program takes its length from the slot before `cur_slot`: 3 leads to slot 2 and its end
// position 4. With 1 or 32 that slot lies outside the table, and the length is 0. A restored
// program uses its own slot, and an end position of 0 there gives the full 11 rows.
INSTANTIATE_TEST_SUITE_P(
    RunScreen, ListingRows,
    testing::Values(
        ListingCase{"BuiltInAlwaysEleven", false, false, 3, 0, {{2, 4}}, 11},
        ListingCase{"NewProgramFromTheSlotBeforeCurSlot", true, false, 3, 0, {{1, 6}, {2, 4}}, 4},
        ListingCase{"NewProgramLongerThanElevenIsCut", true, false, 31, 0, {{30, 25}}, 11},
        ListingCase{"NoSlotZero", true, false, 1, 0, {}, 0},
        ListingCase{"NoSlotPastTheTableOfEndPositions", true, false, 32, 0, {}, 0},
        // A restore leaves CurSlot where it was: the length is the restored slot's own, not
        // that of the program entered last.
        ListingCase{"RestoredOlderProgram", true, true, 3, 1, {{1, 3}, {2, 6}}, 3},
        ListingCase{"RestoredLaterProgram", true, true, 3, 2, {{1, 3}, {2, 6}}, 6},
        ListingCase{"RestoredSlotWithoutAnEndPosition", true, true, 3, 1, {{1, 0}, {2, 6}}, 11},
        ListingCase{"RestoredLongProgramIsCut", true, true, 3, 1, {{1, 20}, {2, 6}}, 11}),
    test::ByName());

}  // namespace
}  // namespace pm
