// The example catalogue of examples/: it reads as a catalogue, it is written as the program
// would write it, and every task does on the machine what its comment says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "check/check_run.h"
#include "machine/run_screen.h"
#include "platform/cp866.h"
#include "support/by_name.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

using test::Range;

const fs::path kTasksFile = fs::path(POSTMACHINE_EXAMPLES_DIR) / "tasks.pmc";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program names in code-page bytes, as the catalogue holds them.
const std::string_view kAddOne = "прибавить единицу"_cp;
const std::string_view kAdd = "сложение двух чисел"_cp;
const std::string_view kErase = "стирание числа"_cp;
const std::string_view kShift = "сдвиг числа влево"_cp;
const std::string_view kDouble = "удвоение числа"_cp;
const std::string_view kParity = "чётность числа"_cp;

const CatalogueText& Tasks() {
  static const CatalogueText text = [] {
    CatalogueText parsed;
    CatalogueError error;
    if (!ParseCatalogue(ReadFile(kTasksFile), parsed, error))
      ADD_FAILURE() << kTasksFile << ":" << error.line << ": " << error.what;
    return parsed;
  }();
  return text;
}

TEST(ExampleCatalogue, HoldsTheTasksInOrder) {
  const std::string_view names[] = {kAddOne, kAdd, kErase, kShift, kDouble, kParity};
  const CatalogueText& text = Tasks();
  ASSERT_EQ(text.programs.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const CatalogueProgram& program = text.programs[i];
    EXPECT_EQ(program.name, names[i]) << "program " << i + 1;
    // The entry screen's name box is 30 columns wide, one byte a column.
    EXPECT_LE(program.name.size(), 30u) << Cp866ToUtf8(program.name);
    EXPECT_FALSE(program.notes.empty()) << Cp866ToUtf8(program.name) << " has no comment";
    ASSERT_FALSE(program.op.empty());
    EXPECT_EQ(program.op.back(), OpStop) << Cp866ToUtf8(program.name);
  }
}

// Storing the catalogue back from the program would change nothing in the file.
TEST(ExampleCatalogue, IsWrittenAsTheProgramWritesIt) {
  EXPECT_EQ(FormatCatalogue(Tasks()), ReadFile(kTasksFile));
}

// Every task carries checks, and each passes on the machine as a run would go.
TEST(ExampleCatalogue, EveryTaskPassesItsChecks) {
  for (const CatalogueProgram& program : Tasks().programs) {
    EXPECT_GE(program.checks.size(), 3u) << Cp866ToUtf8(program.name);
    for (const CatalogueCheck& check : program.checks) {
      const CheckOutcome outcome = RunCheck(program, check);
      EXPECT_TRUE(outcome.Passed()) << Cp866ToUtf8(program.name) << ", line " << check.line;
      EXPECT_EQ(outcome.mark_lost_at, 0) << Cp866ToUtf8(program.name) << ", line " << check.line;
    }
  }
}

// The doubling task's comment names 24 as its largest number: from 25 a mark of the copy
// goes past the tape's end.
TEST(ExampleCatalogue, DoublingWorksUpToTwentyFourAndLosesAMarkFromTwentyFive) {
  const CatalogueProgram* doubling = nullptr;
  for (const CatalogueProgram& program : Tasks().programs)
    if (program.name == kDouble) doubling = &program;
  ASSERT_NE(doubling, nullptr);
  for (int n : {24, 25}) {
    CatalogueCheck check;
    check.kind = CatalogueCheck::Kind::kShifted;
    check.before.marked.assign(static_cast<std::size_t>(n), true);
    check.before.head = 0;
    check.after.marked.assign(static_cast<std::size_t>(2 * n), true);
    const CheckOutcome outcome = RunCheck(*doubling, check);
    EXPECT_EQ(outcome.Passed(), n == 24) << n;
    EXPECT_EQ(outcome.mark_lost_at > 0, n == 25) << n;
  }
  const std::string comment = Cp866ToUtf8(std::string(kDouble));
  bool says_24 = false;
  for (const std::string& note : doubling->notes)
    says_24 |= note.find("не больше 24") != std::string::npos;
  EXPECT_TRUE(says_24) << comment;
}

struct TaskCase {
  const char* name;
  std::string_view program;  // code-page bytes
  std::vector<int> before;   // the marked cells, the head over cell 0
  std::vector<int> after;    // the same, the head where the program stopped
};

void PrintTo(const TaskCase& c, std::ostream* os) {
  *os << c.name;
}

class ExampleTask : public testing::TestWithParam<TaskCase> {};

// The program goes through the catalogue into the working program as the entry screen
// restores it, then runs command by command with the machine's own ExecuteCommand.
TEST_P(ExampleTask, StopsWithTheExpectedTape) {
  constexpr int kStepBound = 100000;
  const TaskCase& c = GetParam();
  MachineState st;
  PerSlot<SlotExtras> notes;
  PutIntoCatalogue(Tasks(), st, notes);
  int slot = 0;
  for (int s = 1; s < st.CurSlot; ++s)
    if (st.ProgName[s] == c.program) slot = s;
  ASSERT_NE(slot, 0) << "no program " << Cp866ToUtf8(c.program);
  st.WorkOp = st.LibOp[slot];
  st.WorkNext = st.LibNext[slot];
  st.WorkAlt = st.LibAlt[slot];

  test::ScriptedConsole con;
  con.RecordWaits(false);
  con.Press(test::kEsc);  // a fault waits for a key; with one typed ahead it ends the run
  Context ctx{con, st};
  test::SetMarks(st, {});
  for (int k : c.before) st.Tape[k] = MarkChar;
  st.CurCmd = 1;
  int steps = 0;
  while (steps < kStepBound && ExecuteCommand(ctx)) ++steps;
  ASSERT_LT(steps, kStepBound) << "no stop within the bound";
  EXPECT_FALSE(st.RunError) << "a mark on a mark or an erase of nothing, command " << st.CurCmd;
  EXPECT_EQ(st.WorkOp[st.CurCmd], OpStop) << "ended at command " << st.CurCmd;
  EXPECT_EQ(test::Marks(st), c.after);
}

std::vector<int> Join(std::vector<int> cells, const std::vector<int>& more) {
  cells.insert(cells.end(), more.begin(), more.end());
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleTask,
    testing::Values(
        TaskCase{"AddOneToOne", kAddOne, {0}, {0, 1}},
        TaskCase{"AddOneHeadInTheMiddle", kAddOne, {-1, 0, 1}, Range(0, 3)},
        TaskCase{"AddOneHeadOnTheRightmost", kAddOne, Range(-4, 0), Range(0, 5)},
        TaskCase{"AddOneToZero", kAddOne, {}, {0}}, TaskCase{"AddOnePlusOne", kAdd, {0, 2}, {0, 1}},
        TaskCase{"AddTwoPlusThree", kAdd, {0, 1, 3, 4, 5}, Range(0, 4)},
        TaskCase{"AddFourPlusOne", kAdd, Join(Range(0, 3), {5}), Range(0, 4)},
        TaskCase{"AddTenPlusTwelve", kAdd, Join(Range(0, 9), Range(11, 22)), Range(0, 21)},
        TaskCase{"EraseOne", kErase, {0}, {}}, TaskCase{"EraseThree", kErase, Range(0, 2), {}},
        TaskCase{"EraseStopsAtTheGap", kErase, {0, 1, 2, 4, 5}, {1, 2}},
        TaskCase{"EraseLeavesTheLeft", kErase, {-2, 0, 1}, {-4}},
        TaskCase{"ShiftOne", kShift, {0, 5}, {0, 6}},
        TaskCase{"ShiftThree", kShift, {0, 1, 2, 6}, {0, 1, 2, 7}},
        TaskCase{"ShiftTwenty", kShift, Join(Range(0, 19), {30}), Join(Range(0, 19), {31})},
        TaskCase{"DoubleOne", kDouble, {0}, {0, 1}},
        TaskCase{"DoubleTwo", kDouble, {0, 1}, Range(0, 3)},
        TaskCase{"DoubleFive", kDouble, Range(0, 4), Range(0, 9)},
        TaskCase{"DoubleSixteenFillsTheReach", kDouble, Range(0, 15), Range(0, 31)},
        TaskCase{"ParityOfOne", kParity, {0}, {0}}, TaskCase{"ParityOfTwo", kParity, {0, 1}, {}},
        TaskCase{"ParityOfFive", kParity, Range(0, 4), {0}},
        TaskCase{"ParityOfSix", kParity, Range(0, 5), {}},
        TaskCase{"ParityLeavesWhatLiesBeyond", kParity, {0, 1, 2, 5}, {0, 2}}),
    test::ByName());

}  // namespace
}  // namespace pm
