// RunCheck on the checks' own machine ends every run as the runner before it did, which
// stepped ExecuteOnTape and compared whole MachineStates: random programs of every code
// (empty and unknown ones too) and every address (0, past the program, past 30), random tapes
// with the head anywhere and marks up to both ends, random step limits down to none; the
// whole outcome compared. A fixed set of seeds, and a seed of the run's own that a failure
// names.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "catalogue/tape_notation.h"
#include "check/check_run.h"
#include "machine/fast_machine.h"
#include "support/reference_runner.h"

namespace pm {
namespace {

const char* NameOf(CheckOutcome::Ended ended) {
  switch (ended) {
    case CheckOutcome::Ended::kStopped: return "stopped";
    case CheckOutcome::Ended::kFault: return "fault";
    case CheckOutcome::Ended::kLoop: return "loop";
    case CheckOutcome::Ended::kEmptyPosition: return "empty position";
    case CheckOutcome::Ended::kStepLimit: return "step limit";
  }
  return "?";
}

// Every field of an outcome, one line, so that two that differ show where.
std::string Describe(const CheckOutcome& o) {
  std::ostringstream s;
  s << NameOf(o.ended) << " verdict " << static_cast<int>(o.verdict) << " steps " << o.steps
    << " command " << o.command << " loop " << o.loop_from << "+" << o.loop_length
    << " mark lost at " << o.mark_lost_at << " limit " << o.step_limit << " tape "
    << FormatTapePicture(o.tape) << " from " << o.tape_from;
  return s.str();
}

bool Same(const CheckOutcome& a, const CheckOutcome& b) {
  return a.ended == b.ended && a.verdict == b.verdict && a.steps == b.steps &&
         a.command == b.command && a.loop_from == b.loop_from && a.loop_length == b.loop_length &&
         a.mark_lost_at == b.mark_lost_at && a.step_limit == b.step_limit &&
         a.tape.marked == b.tape.marked && a.tape.head == b.tape.head && a.tape_from == b.tape_from;
}

std::string DescribeCase(const CatalogueProgram& program, const CatalogueCheck& check,
                         std::int64_t limit) {
  std::ostringstream s;
  for (std::size_t i = 0; i < program.op.size(); ++i)
    s << (i + 1) << ":" << program.op[i] << " " << program.next[i] << "," << program.alt[i] << "; ";
  s << "\nbefore " << FormatTapePicture(check.before) << " after " << FormatTapePicture(check.after)
    << " kind " << static_cast<int>(check.kind) << " limit " << limit;
  return s.str();
}

class Cases {
 public:
  explicit Cases(unsigned seed) : random_(seed) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool OneIn(int n) { return Pick(1, n) == 1; }

  std::int16_t Code() {
    if (OneIn(12)) {
      const std::int16_t odd[] = {0, 7, 8, -1, 100, -32768, 32767};
      return odd[Pick(0, 6)];
    }
    // Stops rarer than the rest, so that runs go on long enough to loop and to push marks off.
    return static_cast<std::int16_t>(OneIn(4) ? Pick(1, 6) : Pick(1, 5));
  }

  std::int16_t Address(int commands) {
    if (OneIn(10)) {
      const std::int16_t odd[] = {0, 29, 30, 31, -1, 32767, -32768};
      return odd[Pick(0, 6)];
    }
    if (commands < 30 && OneIn(15)) return static_cast<std::int16_t>(Pick(commands + 1, 30));
    return static_cast<std::int16_t>(Pick(1, commands));
  }

  CatalogueProgram Program() {
    CatalogueProgram program;
    const int commands = OneIn(5) ? Pick(25, 30) : Pick(1, 12);
    for (int i = 0; i < commands; ++i) {
      program.op.push_back(Code());
      program.next.push_back(Address(commands));
      program.alt.push_back(Address(commands));
    }
    return program;
  }

  // Cells left to right with the head on one of them; the marks within the tape's reach of
  // it, now and then one beyond (which neither runner may accept).
  TapePicture Before() {
    TapePicture picture;
    const int size = OneIn(3) ? Pick(90, 101) : Pick(1, 20);
    picture.head = Pick(0, size - 1);
    const int density = Pick(0, 4);
    for (int i = 0; i < size; ++i) {
      const bool within = i - picture.head >= -kTapeReach && i - picture.head <= kTapeReach;
      picture.marked.push_back(within && Pick(0, 4) < density);
    }
    if (OneIn(200)) {
      picture.marked.resize(static_cast<std::size_t>(picture.head + kTapeReach + 2), false);
      picture.marked.back() = true;
    }
    return picture;
  }

  TapePicture After() {
    TapePicture picture;
    const int size = Pick(0, 12);
    for (int i = 0; i < size; ++i) picture.marked.push_back(OneIn(2));
    picture.head = size > 0 && OneIn(2) ? Pick(0, size - 1) : -1;
    return picture;
  }

  CatalogueCheck Check() {
    CatalogueCheck check;
    const int kind = Pick(0, 2);
    check.kind = kind == 0   ? CatalogueCheck::Kind::kAligned
                 : kind == 1 ? CatalogueCheck::Kind::kShifted
                             : CatalogueCheck::Kind::kFault;
    check.before = Before();
    if (check.kind != CatalogueCheck::Kind::kFault) check.after = After();
    return check;
  }

  std::int64_t Limit() {
    switch (Pick(0, 9)) {
      case 0: return Pick(-2, 2);
      case 1: return Pick(3, 40);
      case 2: return Pick(1000, 200000);
      default: return Pick(41, 3000);
    }
  }

 private:
  std::mt19937 random_;
};

// Both runners on one check: the same outcome, or both refusing the tape.
void Compare(const CatalogueProgram& program, const CatalogueCheck& check, std::int64_t limit) {
  CheckOutcome want, got;
  bool want_refused = false, got_refused = false;
  try {
    want = ReferenceRunCheck(program, check, limit);
  } catch (const std::out_of_range&) {
    want_refused = true;
  }
  try {
    got = RunCheck(program, check, limit);
  } catch (const std::out_of_range&) {
    got_refused = true;
  }
  ASSERT_EQ(want_refused, got_refused) << DescribeCase(program, check, limit);
  if (want_refused) return;
  ASSERT_TRUE(Same(want, got)) << DescribeCase(program, check, limit) << "\nwant " << Describe(want)
                               << "\ngot  " << Describe(got);
}

// A check that the run it names passes, so that the comparisons of the tape at the end are
// tried on passing runs too: AFTER is the tape at the end where that starts with BEFORE.
CatalogueCheck EchoOf(const CatalogueCheck& check, const CheckOutcome& outcome, bool with_head) {
  CatalogueCheck echo = check;
  echo.after.marked = outcome.tape.marked;
  echo.after.head = with_head ? outcome.tape.head : -1;
  return echo;
}

void RunCases(unsigned first_seed, int count) {
  for (int i = 0; i < count && !testing::Test::HasFailure(); ++i) {
    const unsigned seed = first_seed + static_cast<unsigned>(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Cases cases(seed);
    const CatalogueProgram program = cases.Program();
    const CatalogueCheck check = cases.Check();
    const std::int64_t limit = cases.Limit();
    Compare(program, check, limit);
    if (check.kind == CatalogueCheck::Kind::kFault || testing::Test::HasFailure()) continue;
    CheckOutcome reference;
    try {
      reference = ReferenceRunCheck(program, check, limit);
    } catch (const std::out_of_range&) {
      continue;
    }
    if (reference.ended == CheckOutcome::Ended::kStopped && reference.tape_from == 0)
      Compare(program, EchoOf(check, reference, cases.OneIn(2)), limit);
  }
}

TEST(CheckRunDifferential, FixedSeeds) {
  RunCases(1, 20000);
}

TEST(CheckRunDifferential, SeedOfTheRun) {
  const auto seed = static_cast<unsigned>(
      std::chrono::system_clock::now().time_since_epoch().count() & 0x7FFFFFFF);
  RunCases(seed, 5000);
}

// The ends the random cases reach, each at least once over the fixed seeds: a generator that
// no longer makes loops or pushes marks off would compare nothing of them.
TEST(CheckRunDifferential, TheFixedSeedsReachEveryEnd) {
  int ended[5] = {}, passed = 0, lost = 0;
  for (unsigned seed = 1; seed <= 20000; ++seed) {
    Cases cases(seed);
    const CatalogueProgram program = cases.Program();
    const CatalogueCheck check = cases.Check();
    const std::int64_t limit = cases.Limit();
    try {
      const CheckOutcome outcome = RunCheck(program, check, limit);
      ++ended[static_cast<int>(outcome.ended)];
      lost += outcome.mark_lost_at != 0;
      if (check.kind != CatalogueCheck::Kind::kFault &&
          outcome.ended == CheckOutcome::Ended::kStopped && outcome.tape_from == 0)
        passed += RunCheck(program, EchoOf(check, outcome, true), limit).Passed();
    } catch (const std::out_of_range&) {
    }
  }
  for (int e = 0; e < 5; ++e)
    EXPECT_GT(ended[e], 20) << NameOf(static_cast<CheckOutcome::Ended>(e));
  EXPECT_GT(lost, 20);
  EXPECT_GT(passed, 20);
}

// The word of a tape holds each cell where the machine's tape has it.
// The screens' one step, ExecuteOnTape, against the former execution on random states: the
// same end, move, change and lost mark, and the same state after it.
TEST(CheckRunDifferential, TheScreensStepAsBefore) {
  for (unsigned seed = 1; seed <= 20000; ++seed) {
    Cases cases(seed);
    const CatalogueProgram program = cases.Program();
    MachineState st;
    for (std::size_t i = 0; i < program.op.size(); ++i) {
      const int p = static_cast<int>(i) + 1;
      st.WorkOp[p] = program.op[i];
      st.WorkNext[p] = program.next[i];
      st.WorkAlt[p] = program.alt[i];
    }
    st.CurCmd = static_cast<std::int16_t>(cases.Pick(1, 30));
    for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
      st.Tape[k] = cases.OneIn(3) ? MarkChar : BlankChar;
    MachineState before = st;
    const Executed want = ReferenceExecuteOnTape(before);
    const Executed got = ExecuteOnTape(st);
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(got.end, want.end);
    EXPECT_EQ(got.moved, want.moved);
    EXPECT_EQ(got.tape_changed, want.tape_changed);
    EXPECT_EQ(got.mark_lost, want.mark_lost);
    EXPECT_EQ(st.CurCmd, before.CurCmd);
    EXPECT_TRUE(st.Tape == before.Tape);
    if (HasFailure()) break;
  }
}

TEST(FastMachine, WordOfTapeAndBack) {
  TapeCells tape;
  tape.Fill(BlankChar);
  for (int k : {TapeCells::kFirst, -7, 0, 1, TapeCells::kLast}) tape[k] = MarkChar;
  const TapeWord word = WordOfTape(tape);
  EXPECT_TRUE(WordMarked(word, 0));
  EXPECT_TRUE(WordMarked(word, TapeCells::kFirst));
  EXPECT_TRUE(WordMarked(word, TapeCells::kLast));
  EXPECT_FALSE(WordMarked(word, -6));
  EXPECT_EQ(word & ~kTapeWordMask, TapeWord{0});
  EXPECT_TRUE(TapeOfWord(word) == tape);
}

}  // namespace
}  // namespace pm
