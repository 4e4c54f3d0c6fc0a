/*
 * Copies the constant tables into the working program, moving zero-based entries to one-based
 * commands.
 */
#include "machine/add_one.h"

namespace pm {

void LoadAddOneProgram(MachineState& st) {
  for (int i = 1; i <= AddOneTables::kCommands; ++i) {
    st.WorkOp[i] = AddOneProgram.op[static_cast<std::size_t>(i - 1)];
    st.WorkAlt[i] = AddOneProgram.alt[static_cast<std::size_t>(i - 1)];
  }
  // Stops at command 22, the last entry of `next`.
  for (int i = 1; i <= AddOneTables::kCommands - 1; ++i)
    st.WorkNext[i] = AddOneProgram.next[static_cast<std::size_t>(i - 1)];
}

}  // namespace pm
