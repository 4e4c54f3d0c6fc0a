// The check runner as it was before the checks had a machine of their own: every step through
// the command execution of that time (kept here as it was), the whole MachineState compared by
// the cycle detector. Kept only for the tests
// and the benchmarks, never linked into the program: RunCheck must end every run as this does.
#pragma once

#include <cstdint>

#include "check/check_run.h"
#include "machine/tape.h"

namespace pm {

// One command as the program executed it before its rules were stated once.
Executed ReferenceExecuteOnTape(MachineState& st);

CheckOutcome ReferenceRunCheck(const CatalogueProgram& program, const CatalogueCheck& check,
                               std::int64_t step_limit = kDefaultStepLimit);

}  // namespace pm
