// The same keys, at the same times, given to the program's own screen model on a scripted
// console: what the terminal showed before each key must be what the model held then.
#pragma once

#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "terminal_names.h"

namespace bench {

struct TimedKey {
  pm::test::Key key;
  long at_ms;        // since the program started
  TermScreen shown;  // the terminal just before the key
};

struct ReplayResult {
  int keys_compared = 0;
  int keys_matching = 0;
  std::string first_difference;  // empty when every screen matched
};

ReplayResult ReplayOnModel(const std::vector<TimedKey>& keys);

}  // namespace bench
