// Runs the whole program, or one screen of it, on a scripted console.
#pragma once

#include <functional>

#include "machine/context.h"
#include "support/scripted_console.h"

namespace pm::test {

struct Outcome {
  bool returned = false;  // false: the key script ran out first
  int exit_code = -1;
};

// The program from its first step, as main() runs it, with the catalogue kept in `store`.
Outcome RunWholeProgram(ScriptedConsole& con, MachineState& st, CatalogueStore* store = nullptr);
// One procedure; true when it returned before the key script ran out.
bool RunUntilScriptEnds(const std::function<void()>& procedure);

}  // namespace pm::test
