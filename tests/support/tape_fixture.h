// Tapes for tests, written and read as lists of marked cells.
#pragma once

#include <initializer_list>
#include <vector>

#include "machine/state.h"

namespace pm::test {

// Filling first drops marks left by an earlier call, so the tape holds just the listed cells.
inline void SetMarks(MachineState& st, std::initializer_list<int> cells) {
  st.Tape.Fill(BlankChar);
  for (int k : cells) st.Tape[k] = MarkChar;
}

// Both ends are marked: -2 and 1 mark four cells, and a first above last leaves the tape blank.
inline void SetMarkRange(MachineState& st, int first, int last) {
  st.Tape.Fill(BlankChar);
  for (int k = first; k <= last; ++k) st.Tape[k] = MarkChar;
}

// The cells come out in ascending order, so expected lists must be written that way.
inline std::vector<int> Marks(const MachineState& st) {
  std::vector<int> cells;
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    if (st.Tape[k] == MarkChar) cells.push_back(k);
  return cells;
}

inline std::vector<int> Range(int first, int last) {
  std::vector<int> cells;
  for (int k = first; k <= last; ++k) cells.push_back(k);
  return cells;
}

}  // namespace pm::test
