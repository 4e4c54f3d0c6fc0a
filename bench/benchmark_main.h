// The main of the Google Benchmark programs. A benchmark that finds its work took a wrong
// course says so with Fail, and the program then exits 1: Google Benchmark itself only
// reports such a benchmark as skipped and exits 0, and a quick run under `make test` would
// pass over it. A quick run (quick.h) gives each benchmark a moment instead of half a second;
// options on the command line still win.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "quick.h"

namespace bench {

inline std::atomic<bool> failed{false};

inline void Fail(benchmark::State& state, const char* why) {
  failed = true;
  state.SkipWithError(why);
}

inline int RunBenchmarks(int argc, char** argv) {
  static char quick_time[] = "--benchmark_min_time=0.001";
  std::vector<char*> args(argv, argv + argc);
  if (Quick()) args.insert(args.begin() + 1, quick_time);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failed ? 1 : 0;
}

}  // namespace bench
