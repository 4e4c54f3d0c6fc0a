// The command line: `postmachine [--no-mouse] [--record=CAST] [FILE]`, `postmachine
// --replay=CAST`, `--help`, `--version`, and `--` before a file whose name begins with "-";
// `postmachine --check [--tasks TASKS] [--steps N] [--jobs N]
// [--csv[=;] | --json] [--xlsx BOOK] [--feedback DIR [--force]] FILE...` checks programs
// instead of starting the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/check_run.h"

namespace pm {

struct CheckOptions {
  std::optional<std::string> tasks;
  std::int64_t steps = kDefaultStepLimit;
  bool steps_given = false;             // --steps: over every file's step limits
  std::optional<char> csv;              // the grade sheet's separator
  bool json = false;                    // the whole result as JSON instead of the report
  std::optional<std::string> xlsx;      // where the grade book goes as a workbook
  std::optional<std::string> feedback;  // the folder of a report for each file
  bool force = false;                   // a report there already is replaced
  int jobs = 0;  // files graded at once; 0: as many as the processors the program may use
  std::vector<std::string> files;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kWrongUse, kCheck };
  Action action = Action::kRun;
  std::optional<std::string> file;    // the catalogue file, with kRun
  bool mouse = true;                  // --no-mouse leaves the mouse to the terminal
  std::optional<std::string> record;  // --record=FILE: the session goes there
  std::optional<std::string> replay;  // --replay=FILE: the session comes from there
  std::string error;                  // what is wrong, with kWrongUse
  CheckOptions check;                 // with kCheck
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();
std::string VersionText();

}  // namespace pm
