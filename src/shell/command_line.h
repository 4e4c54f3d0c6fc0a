// The command line: `postmachine [FILE]`, `--help`, `--version`, and `--` before a file whose
// name begins with "-".
#pragma once

#include <optional>
#include <string>

namespace pm {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kWrongUse };
  Action action = Action::kRun;
  std::optional<std::string> file;  // the catalogue file, with kRun
  std::string error;                // what is wrong, with kWrongUse
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();
std::string VersionText();

}  // namespace pm
