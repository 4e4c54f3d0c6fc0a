// POSTMACHINE_BENCH_QUICK=1: every measurement a few times only, so that `make test` learns
// in seconds that each benchmark still builds and runs its whole course. The figures of such
// a run mean nothing; only its failures count.
#pragma once

#include <cstdlib>
#include <string_view>

namespace bench {

inline bool Quick() {
  const char* value = std::getenv("POSTMACHINE_BENCH_QUICK");
  return value != nullptr && std::string_view(value) == "1";
}

// `full` repetitions, or `quick` in a quick run.
template <typename T>
T Repeats(T full, T quick) {
  return Quick() ? quick : full;
}

}  // namespace bench
