// What checking a class's files found, and the report that tells it to a person (the grade
// sheet is check/grade_sheet.h). Pure code: the files come in as text.
#pragma once

#include <cstdint>
#include <optional>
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
  // Its commands 1..n, each's op, next and alt, as text: two programs are the same command for
  // command when these are equal. Empty for one whose commands could not be read, or that has
  // none: nothing to tell of such a program.
  std::string commands;
  // The other files (as given) with a program of this name that is the same, in their order;
  // NameSamePrograms fills it in once every file is graded.
  std::vector<std::string> same_in;
  int Passed() const;
  // The steps each passed check took, in the order of the checks.
  std::vector<std::int64_t> PassedSteps() const;
};

// A column of the grades in one file: a task's checks (or a program's own) and the programs
// of that name that ran them.
struct CheckedProgram {
  std::string name;         // code-page bytes
  std::string checks_file;  // the file the checks were read from, as given: TASKS or FILE
  std::vector<CatalogueCheck> checks;
  std::vector<GradedProgram> programs;  // none: no program of the name
  std::vector<std::string> near;        // with none: the file's names a hair from this one
  std::int64_t step_limit = 0;          // the limit its checks ran with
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

// A check that CheckCatalogue, asked to, left to run: the program and where its outcome goes
// among the file's columns, so that the runs of a whole class can be shared among threads
// (one file's programs that never stop would otherwise keep one thread for all their checks).
struct PendingRun {
  const CatalogueProgram* program;  // in the catalogue given to CheckCatalogue
  std::size_t column = 0, graded = 0, check = 0;
};

// Runs the checks of a catalogue read from `file`: its programs' own checks (a task's on the
// programs of its name), or with `tasks`, read from `tasks_file`, the checks of every program
// or task there that has checks on the programs of its name in the file. A program whose
// commands could not be read is not run; nor, graded on its own checks, one whose checks
// could not be read. The runs end after `step_limit` steps when it is given (the command
// line's --steps), else after the step limit of the entry the checks come from, or after
// kDefaultStepLimit.
CheckedFile CheckCatalogue(const std::string& file, const CheckedCatalogue& catalogue,
                           const CatalogueText* tasks, const std::string& tasks_file,
                           std::optional<std::int64_t> step_limit,
                           std::vector<PendingRun>* pending = nullptr);
// Runs a check that CheckCatalogue left to run in `file`.
void RunPending(CheckedFile& file, const PendingRun& run);
// A file that could not be read, `error` saying why as ProblemText does: with `tasks`, all their
// checks count as not passed.
CheckedFile UnreadFile(const std::string& file, const std::string& error,
                       const CatalogueText* tasks);

// A name of `names` that differs from `name` only in letter case, ё for е, blanks, or one
// letter: what a student most likely meant.
std::vector<std::string> NearNames(const std::string& name, const std::vector<std::string>& names);

// The other files of a same program, as the report and the sheet name them: the first few,
// then how many more, since a right answer to a small task is often everybody's.
inline constexpr std::size_t kSameFilesNamed = 8;
std::string SameFilesText(const std::vector<std::string>& files);

// The programs of one name, in files of a class, that are the same command for command: a
// program each, `files[file].programs[column].programs[program]`, in the order of the files.
struct SameProgram {
  std::size_t file = 0, column = 0, program = 0;
};
struct SamePrograms {
  std::string name;                   // code-page bytes
  std::vector<SameProgram> programs;  // two or more, of as many files
};
// Every such group, by the first file and column they are met in.
std::vector<SamePrograms> FindSamePrograms(const std::vector<CheckedFile>& files);
// Tells each program of a group the other files of its group (GradedProgram::same_in).
void NameSamePrograms(std::vector<CheckedFile>& files);

// "3 of 5 checks passed", in the user's language and its plural.
std::string ChecksPassed(int passed, std::size_t all);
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
