// The built-in program "прибавление единицы": adds one to a number written on the tape in
// unary (n + 1 consecutive marks) wherever it stands within reach of the head.
#pragma once

#include <array>
#include <cstdint>

#include "machine/state.h"

namespace pm {

struct AddOneTables {
  static constexpr int kCommands = 23;
  std::array<std::int16_t, kCommands> op;        // commands 1 to 23
  std::array<std::int16_t, kCommands - 1> next;  // commands 1 to 22; the stop has none
  std::array<std::int16_t, kCommands> alt;       // commands 1 to 23
};

inline constexpr AddOneTables AddOneProgram = {
    {3, 1, 2, 3, 4, 1, 3, 2, 3, 4, 2, 3, 1, 3, 2, 2, 3, 5, 1, 1, 3, 5, 6},
    {2, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 5, 16, 17, 23, 16, 20, 21, 23, 20},
    {3, 0, 0, 3, 0, 0, 15, 0, 8, 0, 0, 19, 0, 13, 0, 0, 18, 0, 0, 0, 22, 0, 0},
};

// Copies the built-in program into a working program the main loop has zeroed; positions
// the tables do not cover keep their 0.
void LoadAddOneProgram(MachineState& st);

}  // namespace pm
