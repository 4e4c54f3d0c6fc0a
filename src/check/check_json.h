// What checking a class's files found as one JSON document, for programs that read the
// grades (`postmachine --check --json`); docs/check-json.md tells its schema, and
// docs/check-result.schema.json is that schema as JSON Schema. Pure code.
#pragma once

#include <string>
#include <vector>

#include "check/check_report.h"
#include "check/grade_sheet.h"

namespace pm {

// The version of the document's schema, its "version": raised when a field changes its
// meaning or goes; new fields are added within a version.
inline constexpr int kCheckJsonVersion = 1;

// The document: every file with its columns, programs and checks, the columns of the grades,
// the groups of files with the same program, the totals and `exit_code`. `tasks_file`: the
// file of --tasks, or null. UTF-8: names turned from the code page, file names through
// Printable.
std::string CheckJson(const std::vector<CheckedFile>& files,
                      const std::vector<GradeColumn>& columns, const std::string* tasks_file,
                      int exit_code);

}  // namespace pm
