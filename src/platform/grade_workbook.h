// The grade book written as a spreadsheet workbook (.xlsx), for `postmachine --check
// --xlsx=FILE`: a sheet per table, the header bold and frozen, text kept as text (a student's
// "=2+3" or "0012" is never taken for a formula or a number), the columns as wide as their
// longest cell. Written through a temporary file in FILE's folder, so that FILE is either the
// old file or the whole new workbook; a file that is not a workbook is never replaced.
#pragma once

#include <string>

#include "platform/grade_book.h"

namespace pm {

// False when the program was built without libxlsxwriter.
bool GradeWorkbookAvailable();

// "" when the workbook is at `path`, or why it is not (in the user's language, the `what` of
// a problem of `path`); then `path` is as it was and no temporary file is left.
std::string WriteGradeWorkbook(const GradeBook& book, const std::string& path);

}  // namespace pm
