// Commands per second of the machine itself, on the built-in program's longest case: a single
// mark in cell -26, which takes 2746 commands to the stop; and the catalogue file read and
// written at its largest.
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/catalogue_format.h"
#include "entry/entry_screen.h"
#include "longest_case.h"
#include "platform/cp866.h"

namespace {

using pm::operator""_cp;

using bench::CheckCommands;
using bench::FreeConsole;
using bench::kLongestCaseCommands;
using bench::PrepareLongestCase;

BENCHMARK(bench::ExecuteOnly)->Name("ExecuteOnly")->Unit(benchmark::kMicrosecond);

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

// The largest catalogue there can be: every slot filled, every program of the most commands
// (all codes, jumps forwards and back), each with a comment block of three lines.
pm::CatalogueText FullCatalogue() {
  constexpr int kCommands = pm::kProgramSize - 1;
  pm::CatalogueText text;
  for (int slot = 1; slot <= pm::kCatalogueCapacity; ++slot) {
    pm::CatalogueProgram program;
    program.name = std::string("задача номер "_cp) + std::to_string(slot);
    program.notes = {"# Задача " + std::to_string(slot) + ": число записано метками подряд.",
                     "# До:    |v|v|v| |", "# После: |v|v|v|v|"};
    for (int i = 1; i <= kCommands; ++i) {
      const int code = i == kCommands ? pm::OpStop : 1 + (i + slot) % 5;
      const int forward = i % kCommands + 1, back = (i + 17) % kCommands + 1;
      program.op.push_back(static_cast<std::int16_t>(code));
      program.next.push_back(static_cast<std::int16_t>(code == pm::OpStop ? 0 : forward));
      program.alt.push_back(static_cast<std::int16_t>(code == pm::OpJump ? back : 0));
    }
    text.programs.push_back(std::move(program));
  }
  text.trailing_notes = {"# Конец каталога."};
  return text;
}

// ParseCatalogue on the file of the full catalogue, as the program reads it at the start.
void ParseFullCatalogue(benchmark::State& state) {
  const std::string file = pm::FormatCatalogue(FullCatalogue());
  pm::CatalogueText text;
  pm::CatalogueError error;
  for (auto _ : state) {
    if (!pm::ParseCatalogue(file, text, error)) bench::Fail(state, "the catalogue was refused");
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(ParseFullCatalogue)->Unit(benchmark::kMicrosecond);

// FormatCatalogue on the same catalogue, as the program writes it back.
void FormatFullCatalogue(benchmark::State& state) {
  const pm::CatalogueText text = FullCatalogue();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string file = pm::FormatCatalogue(text);
    bytes = file.size();
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FormatFullCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv);
}
