// Commands per second of the machine itself, on the built-in program's longest case: a single
// mark in cell -26, which takes 2746 commands to the stop.
#include <benchmark/benchmark.h>

#include "machine/add_one.h"
#include "machine/context.h"
#include "machine/run_screen.h"

namespace {

constexpr int kLongestCaseCell = -26;
constexpr long kLongestCaseCommands = 2746;

// Waits that take no time and a keyboard nobody touches.
class FreeConsole : public pm::Console {
 public:
  std::uint8_t WaitKey() override { return 27; }
  bool KeyWaiting() override { return false; }
  void PauseMs(int) override {}
  void StartTone(int) override {}
  void StopTone() override {}

 protected:
  void Beep() override {}
};

void PrepareLongestCase(pm::MachineState& st) {
  pm::LoadAddOneProgram(st);
  st.Tape.Fill(pm::BlankChar);
  st.Tape[kLongestCaseCell] = pm::MarkChar;
  st.CurCmd = 1;
  st.RunError = false;
  st.RunMode = pm::kFast;
}

void CheckCommands(benchmark::State& state, long commands) {
  if (commands != kLongestCaseCommands) state.SkipWithError("the run took an unexpected course");
}

// Command execution alone: the tape cells the commands touch, no listing, no pace.
void ExecuteOnly(benchmark::State& state) {
  FreeConsole console;
  pm::MachineState st;
  pm::Context ctx{console, st};
  for (auto _ : state) {
    PrepareLongestCase(st);
    long commands = 1;
    while (pm::ExecuteCommand(ctx)) ++commands;
    CheckCommands(state, commands);
  }
  state.SetItemsProcessed(state.iterations() * kLongestCaseCommands);
}
BENCHMARK(ExecuteOnly)->Unit(benchmark::kMicrosecond);

// The whole run loop, the listing redrawn into the screen model every turn, on a console whose
// waits cost nothing.
void RunLoopIntoModel(benchmark::State& state) {
  FreeConsole console;
  pm::MachineState st;
  pm::Context ctx{console, st};
  for (auto _ : state) {
    PrepareLongestCase(st);
    pm::RunProgram(ctx);
    benchmark::DoNotOptimize(console.Screen().AllCells());
  }
  state.SetItemsProcessed(state.iterations() * kLongestCaseCommands);
}
BENCHMARK(RunLoopIntoModel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
