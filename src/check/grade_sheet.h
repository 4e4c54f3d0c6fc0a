// The grade sheet of a class: a row per file, a column per task, the checks passed in each,
// made into tables (platform/grade_book.h) and written as CSV for any spreadsheet. Pure code.
#pragma once

#include <string>
#include <vector>

#include "check/check_report.h"
#include "platform/grade_book.h"

namespace pm {

struct GradeColumn {
  std::string name;  // code-page bytes
  std::size_t checks = 0;
};
// Every program or task that has checks, in the order first met.
std::vector<GradeColumn> GradeColumns(const std::vector<CheckedFile>& files,
                                      const CatalogueText* tasks);

// The grades (a cell per file and task: the checks passed as a number, or a word that says
// why there is none; then per task the most steps a passed check took, and the other files
// with the same program) and every check that ran, with its steps and its tapes on one ruler.
GradeBook MakeGradeBook(const std::vector<CheckedFile>& files,
                        const std::vector<GradeColumn>& columns);

// The grades as CSV: UTF-8 with a byte-order mark, RFC 4180 quoting, CRLF line ends. A text
// cell that a spreadsheet would take for a formula or a number begins with an apostrophe, as
// OWASP advises against CSV injection: LibreOffice and Excel then import it as text.
std::string GradeSheetCsv(const GradeTable& table, char separator);

}  // namespace pm
