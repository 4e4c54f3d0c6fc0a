/*
 * Runs small catalogue programs through RunCheck and compares how each run ended, the verdict on
 * its check and the words of the report. Program and check are put together as catalogue text and
 * go through ParseCatalogue, so the cases rest on that parser as well as on the runner. One table
 * covers the ends and the verdicts; a second test bounds how many steps may pass before a loop is
 * noticed. The cases share constant program texts and no changing state, so their order does not
 * matter.
 */
#include "check/check_run.h"

#include <gtest/gtest.h>

#include <string>

#include "check/check_report.h"

namespace pm {
namespace {

using Ended = CheckOutcome::Ended;
using Verdict = CheckOutcome::Verdict;

// A program of one catalogue file with one check after its commands.
CatalogueProgram ProgramWithCheck(const std::string& commands, const std::string& check) {
  // Commands, where there are any, must end in a newline, or the word `check` would run on from
  // the last of them.
  CatalogueText text;
  CatalogueError error;
  const std::string file =
      "postmachine catalogue 2\nprogram \"p\"\n" + commands + "check " + check + "\n";
  // ASSERT_TRUE cannot stand here, since it returns without a value. After a failed parse the
  // caller may get an empty program, which its own count of the checks then stops.
  EXPECT_TRUE(ParseCatalogue(file, text, error)) << error.line << ": " << error.what;
  return text.programs.empty() ? CatalogueProgram{} : text.programs[0];
}

// A line is the command's number, its code and the next command; code 3 has two addresses, the
// first taken on an empty cell and the second on a marked one. The runs below show 1 and 2 moving
// the head left and right, 4 marking, 5 erasing and 6 stopping.
constexpr const char* kMarkStop = "1 4 2\n2 6\n";
constexpr const char* kRightStop = "1 2 2\n2 6\n";
constexpr const char* kRightMarkStop = "1 2 2\n2 4 3\n3 6\n";
constexpr const char* kEraseStop = "1 5 2\n2 6\n";
constexpr const char* kRightForEver = "1 2 1\n";
constexpr const char* kToAndFro = "1 3 2,2\n2 1 3\n3 2 1\n";
// Erase, go right, and repeat while there is a mark: three steps a mark and one for the stop. Ten
// marks take 10 * 3 + 1 = 31 steps, which is why a limit of 31 passes and one of 5 does not.
constexpr const char* kEraseNumber = "1 5 2\n2 2 3\n3 3 4,1\n4 6\n";

struct RunCase {
  const char* what;
  const char* commands;
  const char* check;
  std::int64_t limit;
  Ended ended;
  Verdict verdict;
  // Loops are given -1 because the step at which one is noticed depends on how it is looked for,
  // not on the program alone.
  std::int64_t steps;         // -1: not compared
  std::int64_t mark_lost_at;  // 0: none
  const char* happened;       // a part of what the report says, " | ", the tape at the end
};

TEST(CheckRun, EachEndAndEachVerdict) {
  constexpr std::int64_t kLimit = kDefaultStepLimit;
  // The steps count the stop itself, and the command that faults too, but an empty position ends
  // the run before any step. In the loop after lost marks, `[v]v` has marks at cells 0 and 1 and
  // each step moves right: the first goes at step 51, the second at step 52. From then on the tape
  // is empty and the state repeats, so the loop starts at 52, while mark_lost_at keeps the first
  // loss, 51.
  const RunCase cases[] = {
      {"pass", kMarkStop, "[.] -> [v]", kLimit, Ended::kStopped, Verdict::kPassed, 2, 0,
       "stopped after 2 steps | [v]"},
      {"wrong cells", kMarkStop, "[.] -> [.]", kLimit, Ended::kStopped, Verdict::kWrongCells, 2, 0,
       "stopped after 2 steps"},
      {"a mark where nothing is written", kMarkStop, ".[.] -> .", kLimit, Ended::kStopped,
       Verdict::kWrongCells, 2, 0, "| .[v]"},
      {"wrong head", kRightStop, "[.]. -> [.].", kLimit, Ended::kStopped, Verdict::kWrongHead, 2, 0,
       "| .[.]"},
      {"the head where AFTER says", kRightStop, "[.]. -> .[.]", kLimit, Ended::kStopped,
       Verdict::kPassed, 2, 0, ""},
      {"no brackets: the head anywhere", kRightStop, "[.] -> .", kLimit, Ended::kStopped,
       Verdict::kPassed, 2, 0, ""},
      {"net moves: aligned with BEFORE", kRightMarkStop, "[.] -> .v", kLimit, Ended::kStopped,
       Verdict::kPassed, 3, 0, ""},
      {"net moves: a mark one cell off", kRightMarkStop, "[.] -> v", kLimit, Ended::kStopped,
       Verdict::kWrongCells, 3, 0, ""},
      {"pattern up to a shift", kRightMarkStop, "[.] ~> v", kLimit, Ended::kStopped,
       Verdict::kPassed, 3, 0, ""},
      {"pattern: dots at its ends mean nothing", kRightMarkStop, "[.] ~> ..v..", kLimit,
       Ended::kStopped, Verdict::kPassed, 3, 0, ""},
      {"pattern: other marks", kRightMarkStop, "v[.] ~> vv", kLimit, Ended::kStopped,
       Verdict::kWrongPattern, 3, 0, ""},
      {"pattern: gaps count", kRightMarkStop, "v.[.] ~> vv", kLimit, Ended::kStopped,
       Verdict::kWrongPattern, 3, 0, ""},
      {"fault expected and met", kEraseStop, "[.] -> fault", kLimit, Ended::kFault,
       Verdict::kPassed, 1, 0, "fault at step 1 in command 1 | [.]"},
      {"fault expected, none", kEraseStop, "[v] -> fault", kLimit, Ended::kStopped,
       Verdict::kNoFault, 2, 0, ""},
      {"a fault where a tape is expected", kEraseStop, "[.] -> [.]", kLimit, Ended::kFault,
       Verdict::kNoStop, 1, 0, "fault at step 1"},
      {"a loop", kToAndFro, "[.] -> [.]", kLimit, Ended::kLoop, Verdict::kNoStop, -1, 0,
       "no stop: a loop of 3 steps from step 0"},
      {"a loop after the marks are pushed off", kRightForEver, "[v]v -> [.]", kLimit, Ended::kLoop,
       Verdict::kNoStop, -1, 51,
       "no stop: a loop of 1 step from step 52; a mark was pushed off the tape at step 51"},
      {"a loop expected to fault", kRightForEver, "[.] -> fault", kLimit, Ended::kLoop,
       Verdict::kNoFault, -1, 0, "no stop: a loop"},
      {"an empty position", "", "[.] -> [.]", kLimit, Ended::kEmptyPosition, Verdict::kNoStop, 0, 0,
       "no stop: an empty position, command 1"},
      {"the step limit", kEraseNumber, "[v]v*9 -> .*10[.]", 5, Ended::kStepLimit, Verdict::kNoStop,
       5, 0, "no stop within 5 steps"},
      {"within the step limit", kEraseNumber, "[v]v*9 -> .*10[.]", 31, Ended::kStopped,
       Verdict::kPassed, 31, 0, ""},
      // The head goes right over 51 marks: the first crosses the far end at the 51st move.
      {"a mark pushed off, then stopped", "1 2 2\n2 3 3,1\n3 6\n", "[v]v*50 ~> v*51", kLimit,
       Ended::kStopped, Verdict::kWrongPattern, 103, 101, "pushed off the tape at step 101"},
      {"what was pushed off is gone", "1 2 2\n2 3 3,1\n3 6\n", "[v]v*50 ~> v*50", kLimit,
       Ended::kStopped, Verdict::kPassed, 103, 101, ""},
  };
  for (const RunCase& c : cases) {
    const CatalogueProgram program = ProgramWithCheck(c.commands, c.check);
    // This must end the test and not merely record a failure, as checks[0] is read next. It also
    // ends the cases that follow.
    ASSERT_EQ(program.checks.size(), 1u) << c.what;
    const CheckOutcome outcome = RunCheck(program, program.checks[0], c.limit);
    EXPECT_EQ(outcome.ended, c.ended) << c.what;
    EXPECT_EQ(outcome.verdict, c.verdict) << c.what;
    if (c.steps >= 0) {
      EXPECT_EQ(outcome.steps, c.steps) << c.what;
    }
    EXPECT_EQ(outcome.mark_lost_at, c.mark_lost_at) << c.what;
    // The tape picture is joined to the report so that one string can be looked for in either. A
    // case that begins with "| " ties its picture to the start of the tape: "| .[v]" is not met by
    // a tape with more cells on its left.
    const std::string said = HappenedText(outcome) + " | " + FormatTapePicture(outcome.tape);
    EXPECT_NE(said.find(c.happened), std::string::npos) << c.what << ": " << said;
  }
}

// Brent's method holds one saved state: the loop is seen within about twice the steps before
// it plus its length, however long the run before it.
TEST(CheckRun, SeesALoopSoonAfterItBegins) {
  // Right over the marks to the first empty cell, then back and forth there for ever.
  const CatalogueProgram program =
      ProgramWithCheck("1 3 3,2\n2 2 1\n3 2 4\n4 1 3\n", "[v]v*40 -> fault");
  // No limit is passed, so the default one applies. Commands 3 and 4 move right and left over
  // empty cells, which brings back the same state every two steps.
  const CheckOutcome outcome = RunCheck(program, program.checks[0]);
  ASSERT_EQ(outcome.ended, Ended::kLoop);
  EXPECT_EQ(outcome.loop_length, 2);
  // 82 steps over the marks, the jump at the empty cell, then commands 3 and 4 for ever.
  EXPECT_EQ(outcome.loop_from, 83);
  // With the numbers above the bound is 2 * (83 + 2) + 2 = 172 steps. It is an upper bound and not
  // an exact count, so the search may change as long as it stays this quick.
  EXPECT_LE(outcome.steps, 2 * (outcome.loop_from + outcome.loop_length) + outcome.loop_length);
}

}  // namespace
}  // namespace pm
