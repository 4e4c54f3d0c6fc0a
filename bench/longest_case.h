// The built-in program's longest case, which the core's benchmarks and the checks' measure
// alike: a single mark in cell -26, 2746 commands to the stop, run on a console whose waits
// cost nothing and whose keyboard nobody touches.
#pragma once

#include <benchmark/benchmark.h>

#include "benchmark_main.h"
#include "machine/add_one.h"
#include "machine/context.h"
#include "machine/run_screen.h"

namespace bench {

inline constexpr int kLongestCaseCell = -26;
inline constexpr long kLongestCaseCommands = 2746;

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

inline void PrepareLongestCase(pm::MachineState& st) {
  pm::LoadAddOneProgram(st);
  st.Tape.Fill(pm::BlankChar);
  st.Tape[kLongestCaseCell] = pm::MarkChar;
  st.CurCmd = 1;
  st.RunError = false;
  st.RunMode = pm::kFast;
}

inline void CheckCommands(benchmark::State& state, long commands) {
  if (commands != kLongestCaseCommands) Fail(state, "the run took an unexpected course");
}

// Command execution alone: the tape cells the commands touch, no listing, no pace.
inline void ExecuteOnly(benchmark::State& state) {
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

}  // namespace bench
