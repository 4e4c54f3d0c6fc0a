// A check runs a program on its tape through the machine's own command execution, nothing
// drawn, until the stop command, a fault, a loop, an empty position or the step limit, and
// compares the end with what the check expects. Pure code: no console, no file.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_format.h"

namespace pm {

inline constexpr std::int64_t kDefaultStepLimit = 10'000'000;

struct CheckOutcome {
  enum class Ended { kStopped, kFault, kLoop, kEmptyPosition, kStepLimit };
  enum class Verdict { kPassed, kWrongCells, kWrongHead, kWrongPattern, kNoFault, kNoStop };
  Ended ended = Ended::kStopped;
  Verdict verdict = Verdict::kPassed;
  std::int64_t steps = 0;         // executed, the stop command and a faulting command counted
  int command = 0;                // where the run ended
  std::int64_t loop_from = 0;     // kLoop: the state after this many steps comes back...
  std::int64_t loop_length = 0;   // ...after this many more
  std::int64_t mark_lost_at = 0;  // the first step that pushed a mark off the tape; 0: none
  std::int64_t step_limit = 0;    // the run's
  // The tape at the end, widened from the check's tape before to every mark and the head, the
  // head in brackets; its first cell stands `tape_from` cells from the first cell of the tape
  // before (0, or less where the marks or the head went further left).
  TapePicture tape;
  int tape_from = 0;
  bool Passed() const { return verdict == Verdict::kPassed; }
};

CheckOutcome RunCheck(const CatalogueProgram& program, const CatalogueCheck& check,
                      std::int64_t step_limit = kDefaultStepLimit);

}  // namespace pm
