// What checking a class's files found, and the report that tells it to a person (the grade
// sheet is check/grade_sheet.h). Pure code: the files come in as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "check/check_run.h"

namespace pm {

struct CheckedCheck {
  CatalogueCheck check;
  CheckOutcome outcome;
};

// One program of a file run on the checks of a column: a file may hold two of one name.
struct GradedProgram {
  int line = 0;       // its `program` line in the file
  std::string error;  // "FILE:LINE: what": it could not be read, and none of its checks ran
  std::vector<CheckedCheck> checks;
  int Passed() const;
};

// A column of the grades in one file: a task's checks (or a program's own) and the programs
// of that name that ran them.
struct CheckedProgram {
  std::string name;         // code-page bytes
  std::string checks_file;  // the file the checks were read from, as given: TASKS or FILE
  std::vector<CatalogueCheck> checks;
  std::vector<GradedProgram> programs;  // none: no program of the name
  std::vector<std::string> near;        // with none: the file's names a hair from this one
  bool Missing() const { return programs.empty(); }
  // The checks passed: by the one program, or the better of several.
  int Passed() const;
  const GradedProgram* Best() const;
};

struct CheckedFile {
  std::string file;   // as given
  std::string error;  // why it could not be read, "FILE:LINE: what"; "" when it was
  std::vector<CheckedProgram> programs;
  std::vector<std::string> names;  // the file's programs, told when one is missing
  std::vector<std::string> notes;  // what the file has that cannot be read, but costs no column
  std::size_t unread_checks = 0;   // the checks it could not be given, when it was not read
  // Its checks, those of a file not read counted as not passed, and those passed.
  std::size_t Checks() const;
  int Passed() const;
};

// Runs the checks of a catalogue read from `file`: its programs' own checks (a task's on the
// programs of its name), or with `tasks`, read from `tasks_file`, the checks of every program
// or task there that has checks on the programs of its name in the file. A program whose
// commands could not be read is not run; nor, graded on its own checks, one whose checks
// could not be read.
CheckedFile CheckCatalogue(const std::string& file, const CheckedCatalogue& catalogue,
                           const CatalogueText* tasks, const std::string& tasks_file,
                           std::int64_t step_limit);
// A file that could not be read, `error` saying why as ProblemText does: with `tasks`, all their
// checks count as not passed.
CheckedFile UnreadFile(const std::string& file, const std::string& error,
                       const CatalogueText* tasks);

// A name of `names` that differs from `name` only in letter case, ё for е, blanks, or one
// letter: what a student most likely meant.
std::vector<std::string> NearNames(const std::string& name, const std::vector<std::string>& names);

std::string TextReport(const std::vector<CheckedFile>& files);
// What a run did, "stopped after 12 steps", and why a failed check failed.
std::string HappenedText(const CheckOutcome& outcome);
std::string FailureText(const CheckedCheck& checked);
// Whether the tape at the end says anything: after a stop or a fault, not after a run cut off.
bool TapeAtTheEndShown(const CheckOutcome& outcome);

// A failed check's tapes on one ruler, so that a shift shows at once: the tape before, the
// expected one and the tape at the end, each cell three columns wide (" v ", " . ", the head's
// "[v]"), the cell where the tape before began in the same columns on every line.
struct RulerTape {
  std::string label;  // "before:", "expected:", "got:" in the user's language
  std::string cells;
};
std::vector<RulerTape> TapesOnOneRuler(const CheckedCheck& checked);

// 0 when every check passed, 1 when one failed (or a program or its checks could not be read)
// or there was none, 2 when a file could not be read.
int CheckExitCode(const std::vector<CheckedFile>& files);

}  // namespace pm
