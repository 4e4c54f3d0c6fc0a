/*
 * Runs the program or a single procedure and turns ScriptEnded into an ordinary result; other
 * exceptions pass through to the caller.
 */
#include "support/program_run.h"

#include "shell/main_menu.h"

namespace pm::test {

Outcome RunWholeProgram(ScriptedConsole& con, MachineState& st, CatalogueStore* store) {
  Context ctx{con, st, store};
  try {
    return {true, RunPostMachine(ctx)};
  } catch (const ScriptEnded&) {
    return {};
  }
}

bool RunUntilScriptEnds(const std::function<void()>& procedure) {
  try {
    procedure();
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

}  // namespace pm::test
