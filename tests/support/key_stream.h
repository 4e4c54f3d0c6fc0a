// The whole program driven by an arbitrary stream of bytes: pairs of (gap, key), the gap in
// steps of 40 ms of virtual time, at most 10 s. The program's invariants are checked at every
// key it waits for; the first broken one is the result (empty when none broke).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/context.h"

namespace pm::test {

inline constexpr long kGapStepMs = 40;
inline constexpr long kMaxGapMs = 10'000;

// What is wrong with the state or the screen, or an empty string.
std::string BrokenInvariant(const MachineState& st, const TextScreen& screen);
// Runs the program (again each time it ends) until the stream is used up.
std::string RunKeyStream(const std::uint8_t* data, std::size_t size);

}  // namespace pm::test
