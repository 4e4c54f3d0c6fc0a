// The checks' speed, against the core's own command execution in the same run: machine steps
// per second of a check on the built-in program's longest case (a single mark in cell -26,
// 2746 commands), checks per second on the example tasks, and the time to grade a class of
// 30 students' files of six tasks with three checks each.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/catalogue_format.h"
#include "check/check_report.h"
#include "check/check_run.h"
#include "check/grade_sheet.h"
#include "longest_case.h"
#include "machine/add_one.h"
#include "machine/context.h"
#include "machine/run_screen.h"

namespace {

constexpr int kStudents = 30;
constexpr std::size_t kChecksPerTask = 3;

using bench::kLongestCaseCell;
using bench::kLongestCaseCommands;

// The core's command execution, as the core benchmark measures it.
BENCHMARK(bench::ExecuteOnly)->Name("CoreExecuteOnly")->Unit(benchmark::kMicrosecond);

// The same run as a check: the built-in program from the catalogue's side, the mark before it,
// the cycle detector comparing every step.
void CheckSteps(benchmark::State& state) {
  pm::MachineState st;
  pm::LoadAddOneProgram(st);
  pm::CatalogueProgram program;
  for (int p = 1; p < pm::kProgramSize && st.WorkOp[p] != 0; ++p) {
    program.op.push_back(st.WorkOp[p]);
    program.next.push_back(st.WorkNext[p]);
    program.alt.push_back(st.WorkAlt[p]);
  }
  pm::CatalogueCheck check;
  check.kind = pm::CatalogueCheck::Kind::kShifted;
  check.before.marked.assign(27, false);
  check.before.marked[0] = true;
  check.before.head = 26;
  check.after.marked = {true};
  for (auto _ : state) {
    const pm::CheckOutcome outcome = pm::RunCheck(program, check);
    if (outcome.steps != kLongestCaseCommands) bench::Fail(state, "an unexpected course");
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(state.iterations() * kLongestCaseCommands);
}
BENCHMARK(CheckSteps)->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv);
}
