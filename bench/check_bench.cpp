// The checks' speed, against the core's own command execution and against the runner the checks
// had before their own machine (tests/support/reference_runner.h), in the same run: machine
// steps per second of a check on the built-in program's longest case (a single mark in cell
// -26, 2746 commands) and on a binary counter that runs to the step limit of 10 000 000,
// checks per second on the example tasks, and the time to grade a class of 30 students' files
// of six tasks with three checks each. Before the Google Benchmark figures, a table of both
// runners on the same checks, steps per second and their ratio, and a class of 300 files
// graded as before and as now.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "check/check_report.h"
#include "check/check_run.h"
#include "check/grade_sheet.h"
#include "longest_case.h"
#include "machine/add_one.h"
#include "machine/context.h"
#include "machine/run_screen.h"
#include "platform/processors.h"
#include "quick.h"
#include "shell/check_mode.h"
#include "support/reference_runner.h"

namespace {

constexpr int kStudents = 30;
constexpr std::size_t kChecksPerTask = 3;

using bench::kLongestCaseCell;
using bench::kLongestCaseCommands;

// The core's command execution, as the core benchmark measures it.
BENCHMARK(bench::ExecuteOnly)->Name("CoreExecuteOnly")->Unit(benchmark::kMicrosecond);

// The built-in program from the catalogue's side, and the check of its longest case: the mark
// before it, the pattern after.
pm::CatalogueProgram AddOne() {
  pm::MachineState st;
  pm::LoadAddOneProgram(st);
  pm::CatalogueProgram program;
  for (int p = 1; p < pm::kProgramSize && st.WorkOp[p] != 0; ++p) {
    program.op.push_back(st.WorkOp[p]);
    program.next.push_back(st.WorkNext[p]);
    program.alt.push_back(st.WorkAlt[p]);
  }
  return program;
}

pm::CatalogueCheck LongestCase() {
  pm::CatalogueCheck check;
  check.kind = pm::CatalogueCheck::Kind::kShifted;
  check.before.marked.assign(27, false);
  check.before.marked[0] = true;
  check.before.head = 26;
  check.after.marked = {true};
  return check;
}

// A binary counter that never stops: the bits to the left of the start cell (a mark a one),
// a mark two cells to its right where each count turns back. It counts for ever, the tape
// different at every count, so that a check of it runs to the step limit.
pm::CatalogueProgram BinaryCounter() {
  pm::CatalogueProgram program;
  const std::int16_t commands[][3] = {
      {pm::OpJump, 2, 3},   // the bit under the head: 0 to 2, 1 to 3
      {pm::OpMark, 5, 0},   // 0 becomes 1: back to the lowest bit
      {pm::OpErase, 4, 0},  // 1 becomes 0 and carries
      {pm::OpLeft, 1, 0},   // to the next bit
      {pm::OpRight, 6, 0},  // right, over the zeros just left behind
      {pm::OpJump, 5, 7},   // until the turning mark
      {pm::OpLeft, 8, 0},   // over the gap
      {pm::OpLeft, 1, 0},   // to the lowest bit, the next count
  };
  for (const auto& c : commands) {
    program.op.push_back(c[0]);
    program.next.push_back(c[1]);
    program.alt.push_back(c[2]);
  }
  return program;
}

pm::CatalogueCheck CounterCheck() {
  pm::CatalogueCheck check;
  check.before.marked = {false, false, true};  // [.].v
  check.before.head = 0;
  check.after.marked = {true};
  return check;
}

using Runner = pm::CheckOutcome (*)(const pm::CatalogueProgram&, const pm::CatalogueCheck&,
                                    std::int64_t);

// The same run as a check: the cycle detector comparing every step.
void CheckSteps(benchmark::State& state, Runner run) {
  const pm::CatalogueProgram program = AddOne();
  const pm::CatalogueCheck check = LongestCase();
  for (auto _ : state) {
    const pm::CheckOutcome outcome = run(program, check, pm::kDefaultStepLimit);
    if (outcome.steps != kLongestCaseCommands) bench::Fail(state, "an unexpected course");
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(state.iterations() * kLongestCaseCommands);
}
BENCHMARK_CAPTURE(CheckSteps, Reference, &pm::ReferenceRunCheck)
    ->Name("ReferenceCheckSteps")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CheckSteps, Fast, &pm::RunCheck)
    ->Name("CheckSteps")
    ->Unit(benchmark::kMicrosecond);

// The counter to the step limit: the run a class's files take longest over.
void CounterToTheLimit(benchmark::State& state, Runner run) {
  const pm::CatalogueProgram program = BinaryCounter();
  const pm::CatalogueCheck check = CounterCheck();
  for (auto _ : state) {
    const pm::CheckOutcome outcome = run(program, check, pm::kDefaultStepLimit);
    if (outcome.ended != pm::CheckOutcome::Ended::kStepLimit) bench::Fail(state, "it ended");
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(state.iterations() * pm::kDefaultStepLimit);
}
BENCHMARK_CAPTURE(CounterToTheLimit, Reference, &pm::ReferenceRunCheck)
    ->Name("ReferenceCounterToTheLimit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CounterToTheLimit, Fast, &pm::RunCheck)
    ->Name("CounterToTheLimit")
    ->Unit(benchmark::kMillisecond);

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pm::CatalogueText Tasks() {
  pm::CatalogueText text;
  pm::CatalogueError error;
  pm::ParseCatalogue(ReadFile(POSTMACHINE_EXAMPLES_DIR "/tasks.pmc"), text, error);
  return text;
}

// Every check of the example tasks, each a whole run.
void ChecksOfTheExampleTasks(benchmark::State& state) {
  const pm::CatalogueText tasks = Tasks();
  std::size_t checks = 0;
  for (auto _ : state) {
    checks = 0;
    for (const pm::CatalogueProgram& program : tasks.programs)
      for (const pm::CatalogueCheck& check : program.checks) {
        benchmark::DoNotOptimize(pm::RunCheck(program, check));
        ++checks;
      }
  }
  if (checks == 0) bench::Fail(state, "no checks in examples/tasks.pmc");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(checks));
}
BENCHMARK(ChecksOfTheExampleTasks)->Unit(benchmark::kMicrosecond);

// 30 students' files, each the six example programs without checks, read and graded on the
// teacher's six tasks of three checks: the work of `--check --tasks` after the files are read.
void ClassOfThirty(benchmark::State& state) {
  pm::CatalogueText teacher = Tasks();
  pm::CatalogueText student = teacher;
  for (pm::CatalogueProgram& program : teacher.programs) program.checks.resize(kChecksPerTask);
  for (pm::CatalogueProgram& program : student.programs) program.checks.clear();
  const std::string file = pm::FormatCatalogue(student);
  for (auto _ : state) {
    std::vector<pm::CheckedFile> files;
    for (int s = 0; s < kStudents; ++s) {
      pm::CheckedCatalogue read;
      pm::CatalogueError error;
      pm::ParseCatalogueForChecks(file, read, error);
      files.push_back(pm::CheckCatalogue("s.pmc", read, &teacher, "t.pmc", pm::kDefaultStepLimit));
    }
    benchmark::DoNotOptimize(
        pm::GradeSheetCsv(pm::MakeGradeBook(files, pm::GradeColumns(files, &teacher)).grades, ','));
    if (pm::CheckExitCode(files) != 0) bench::Fail(state, "a check of the examples failed");
  }
  state.SetItemsProcessed(state.iterations() * kStudents);
}
BENCHMARK(ClassOfThirty)->Unit(benchmark::kMillisecond);

// Both runners on the same checks, the best of a few rounds each, and the ratio of their
// speeds; false when they end a check differently.
struct SideBySide {
  const char* what;
  pm::CatalogueProgram program;
  pm::CatalogueCheck check;
  int runs;  // in a round
};

double BestSeconds(Runner run, const SideBySide& c, int rounds, pm::CheckOutcome& outcome) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < c.runs; ++i) {
      outcome = run(c.program, c.check, pm::kDefaultStepLimit);
      benchmark::DoNotOptimize(outcome);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

bool PrintSideBySide() {
  const int rounds = bench::Repeats(5, 1);
  const std::vector<SideBySide> cases = {
      {"add one, longest case", AddOne(), LongestCase(), bench::Repeats(2000, 20)},
      {"binary counter to the limit", BinaryCounter(), CounterCheck(), 1},
  };
  std::printf("%-30s %12s %14s %14s %7s\n", "check", "steps", "reference/s", "fast/s", "ratio");
  bool same = true;
  for (const SideBySide& c : cases) {
    pm::CheckOutcome want, got;
    const double reference = BestSeconds(&pm::ReferenceRunCheck, c, rounds, want);
    const double fast = BestSeconds(&pm::RunCheck, c, rounds, got);
    const double steps = static_cast<double>(want.steps) * c.runs;
    std::printf("%-30s %12lld %14.3g %14.3g %7.1f\n", c.what, static_cast<long long>(want.steps),
                steps / reference, steps / fast, reference / fast);
    if (want.steps != got.steps || want.ended != got.ended || want.tape.marked != got.tape.marked) {
      std::printf("  the two runners ended this check differently\n");
      same = false;
    }
  }
  std::fflush(stdout);
  return same;
}

// A class as a teacher has it: 300 files, each the six example programs, ten of them a binary
// counter under every task's name instead, which runs to the step limit on 13 of the 20
// checks (and into a loop or off the tape on the others). Graded the way the check mode graded
// before its own machine and its threads (one file after another, every check on the former runner;
// the report not even written), then by the check mode now (`RunCheckMode`, the files read from
// disk, the report written) on every processor the process may use.
bool PrintClass() {
  const int students = bench::Repeats(300, 30);
  const int slow = bench::Repeats(10, 1);
  const pm::CatalogueText teacher = Tasks();
  pm::CatalogueText right = teacher, counting = teacher;
  for (pm::CatalogueProgram& program : right.programs) program.checks.clear();
  for (pm::CatalogueProgram& program : counting.programs) program.checks.clear();
  const pm::CatalogueProgram counter = BinaryCounter();
  for (pm::CatalogueProgram& program : counting.programs) {
    program.op = counter.op;
    program.next = counter.next;
    program.alt = counter.alt;
  }
  // The limit of every run; a quick run's a tenth of it.
  const std::int64_t limit = bench::Repeats<std::int64_t>(pm::kDefaultStepLimit, 1'000'000);

  char name[] = "/tmp/postmachine-class-XXXXXX";
  if (mkdtemp(name) == nullptr) return false;
  const std::filesystem::path folder = name;
  pm::CheckOptions options;
  options.steps = limit;
  options.steps_given = true;
  options.tasks = (folder / "tasks.pmc").string();
  std::ofstream(*options.tasks, std::ios::binary) << pm::FormatCatalogue(teacher);
  std::vector<std::string> texts;
  for (int s = 0; s < students; ++s) {
    const bool counts = s % (students / slow) == 0;
    texts.push_back(pm::FormatCatalogue(counts ? counting : right));
    options.files.push_back((folder / ("s" + std::to_string(s) + ".pmc")).string());
    std::ofstream(options.files.back(), std::ios::binary) << texts.back();
  }

  const auto start = std::chrono::steady_clock::now();
  std::size_t passed = 0;
  for (const std::string& text : texts) {
    pm::CheckedCatalogue read;
    pm::CatalogueError error;
    pm::ParseCatalogueForChecks(text, read, error);
    for (const pm::CatalogueProgram& task : teacher.programs)
      for (const pm::CatalogueProgram& program : read.text.programs)
        if (program.name == task.name)
          for (const pm::CatalogueCheck& check : task.checks)
            passed += pm::ReferenceRunCheck(program, check, limit).Passed();
  }
  const double before =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto again = std::chrono::steady_clock::now();
  const pm::CheckModeResult result = pm::RunCheckMode(options);
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
  std::filesystem::remove_all(folder);
  std::printf("\na class of %d files, %d running to the limit of %lld steps, on %d processors\n",
              students, slow, static_cast<long long>(limit), pm::UsableProcessors());
  std::printf("%-44s %10.3f s\n", "one after another, the former runner", before);
  std::printf("%-44s %10.3f s\n", "the check mode now (--jobs by default)", now);
  std::printf("%-44s %10.1f\n", "ratio", before / now);
  std::fflush(stdout);
  // The same verdicts: the slow files fail their first task, the others pass all.
  return result.code == 1 && passed > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = PrintSideBySide() && PrintClass();
  const int code = bench::RunBenchmarks(argc, argv);
  return same ? code : 1;
}
