// `postmachine --check`: reads the files named (only reads: nothing is created, locked or
// changed), runs their checks and tells what it found, for scripts and CI as for a teacher;
// with --xlsx it writes that one workbook as well.
#pragma once

#include <string>

#include "shell/command_line.h"

namespace pm {

struct CheckModeResult {
  std::string out;  // the report or the grade sheet
  std::string err;  // the files that could not be read
  int code = 0;
};

CheckModeResult RunCheckMode(const CheckOptions& options);

}  // namespace pm
