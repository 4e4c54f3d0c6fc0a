// `postmachine --check`: reads the files named (only reads: nothing is created, locked or
// changed), runs their checks and tells what it found, for scripts and CI as for a teacher;
// with --xlsx it writes that one workbook as well, with --feedback a report for each file.
// The files are graded on several threads at once, each file's outcome into its own place,
// so that whatever finishes first, everything is told in the order the files were named.
#pragma once

#include <cstddef>
#include <string>

#include "shell/command_line.h"

namespace pm {

struct CheckModeResult {
  std::string out;  // the report or the grade sheet
  std::string err;  // the files that could not be read, the reports that could not be written
  int code = 0;
};

// Told how the grading goes, from the threads that grade (at once: it keeps its own lock).
class CheckProgress {
 public:
  virtual ~CheckProgress() = default;
  virtual void Begin(std::size_t files) = 0;
  // The file `index` of CheckOptions::files is being graded; then it is done.
  virtual void Started(std::size_t index) = 0;
  virtual void Finished(std::size_t index) = 0;
  // Every file is done (or the run was refused): nothing more is told.
  virtual void End() = 0;
};

CheckModeResult RunCheckMode(const CheckOptions& options, CheckProgress* progress = nullptr);

}  // namespace pm
