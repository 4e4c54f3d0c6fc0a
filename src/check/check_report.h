// What checking a class's files found, and the two ways of telling it: a text report for a
// person and a grade sheet (CSV) for a spreadsheet. Pure code: the files come in as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/grade_book.h"
#include "entry/catalogue_format.h"

namespace pm {

struct CheckedCheck {
  CatalogueCheck check;
  CheckOutcome outcome;
};

struct CheckedProgram {
  std::string name;      // code-page bytes
  bool missing = false;  // no program of the name: every check failed unrun
  std::vector<CheckedCheck> checks;
  int Passed() const;
};

struct CheckedFile {
  std::string file;   // as given
  std::string error;  // why it could not be read, "FILE:LINE: what"; "" when it was
  std::vector<CheckedProgram> programs;
  std::vector<std::string> names;  // the file's programs, told when one is missing
};

// Runs the checks of a catalogue read from `file`: its programs' own checks, or with `tasks`
// the checks of every program or task there that has checks, on the program of its name.
CheckedFile CheckCatalogue(const std::string& file, const CatalogueText& text,
                           const CatalogueText* tasks, std::int64_t step_limit);

struct GradeColumn {
  std::string name;  // code-page bytes
  std::size_t checks = 0;
};
// Every program or task that has checks, in the order first met.
std::vector<GradeColumn> GradeColumns(const std::vector<CheckedFile>& files,
                                      const CatalogueText* tasks);

std::string TextReport(const std::vector<CheckedFile>& files);
// UTF-8 with a byte-order mark, RFC 4180, one row per file, one column per task.
std::string GradeSheet(const std::vector<CheckedFile>& files,
                       const std::vector<GradeColumn>& columns, char separator);
// The grade sheet and every check as tables, for the workbook.
GradeBook MakeGradeBook(const std::vector<CheckedFile>& files,
                        const std::vector<GradeColumn>& columns);
// A check in the notation of the catalogue file, "check BEFORE -> AFTER".
std::string CheckText(const CatalogueCheck& check);
// What a run did, "stopped after 12 steps with the tape v[v]", and why a failed check failed.
std::string HappenedText(const CheckOutcome& outcome);
std::string FailureText(const CheckedCheck& checked);

// 0 when every check passed, 1 when one failed or there was none, 2 when a file could not be
// read.
int CheckExitCode(const std::vector<CheckedFile>& files);

}  // namespace pm
