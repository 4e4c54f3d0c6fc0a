#include "shell/check_mode.h"

#include <optional>

#include "catalogue/catalogue_format.h"
#include "check/check_json.h"
#include "check/check_report.h"
#include "check/grade_sheet.h"
#include "console/cp866.h"
#include "platform/document_file.h"
#include "platform/grade_workbook.h"
#include "platform/messages.h"
#include "platform/problem.h"

namespace pm {

namespace {

// The file's bytes, or why they cannot be had.
std::optional<std::string> ReadFile(const std::string& path, Problem& problem) {
  std::string contents;
  const std::string unreadable = ReadDocumentOnly(path, kMaxCatalogueBytes, contents);
  if (!unreadable.empty()) {
    problem = {path, 0, unreadable};
    return std::nullopt;
  }
  return contents;
}

// Two entries with checks of one name would make two columns of one name, or one column
// graded on either's checks: a teacher's file has one of each.
bool OneEntryWithChecksOfAName(const CatalogueText& text, CatalogueError& error) {
  for (std::size_t k = 0; k < text.programs.size(); ++k)
    for (std::size_t i = 0; i < k; ++i)
      if (!text.programs[i].checks.empty() && !text.programs[k].checks.empty() &&
          text.programs[i].name == text.programs[k].name) {
        error = {text.programs[k].line,
                 Format(_("checks for \"%s\" again, after those of line %d: one program or task "
                          "of a name has checks"),
                        Cp866ToUtf8(text.programs[k].name).c_str(), text.programs[i].line),
                 kFaultLine};
        return false;
      }
  return true;
}

// The teacher's tasks, read as strictly as the program reads its catalogue: a fault there
// would grade the whole class wrongly.
std::optional<CatalogueText> ReadTasks(const std::string& path, Problem& problem) {
  const std::optional<std::string> contents = ReadFile(path, problem);
  if (!contents) return std::nullopt;
  CatalogueText text;
  CatalogueError bad;
  if (ParseCatalogue(*contents, text, bad) && OneEntryWithChecksOfAName(text, bad)) return text;
  problem = ProblemIn(path, bad);
  return std::nullopt;
}

// A student's file, read for grading: a fault in one program costs that program only.
std::optional<CheckedCatalogue> ReadWork(const std::string& path, Problem& problem) {
  const std::optional<std::string> contents = ReadFile(path, problem);
  if (!contents) return std::nullopt;
  CheckedCatalogue read;
  CatalogueError bad;
  if (ParseCatalogueForChecks(*contents, read, bad)) return read;
  problem = ProblemIn(path, bad);
  return std::nullopt;
}

}  // namespace

CheckModeResult RunCheckMode(const CheckOptions& options) {
  CheckModeResult result;
  if (options.xlsx && !GradeWorkbookAvailable()) {
    result.err =
        ProblemLine({"", 0, _("--xlsx: this postmachine was built without workbook support")});
    result.code = 2;
    return result;
  }
  std::optional<CatalogueText> tasks;
  if (options.tasks) {
    Problem problem;
    tasks = ReadTasks(*options.tasks, problem);
    if (!tasks) {
      result.err = ProblemLine(problem);
      result.code = 2;
      return result;
    }
  }
  std::vector<CheckedFile> files;
  for (const std::string& path : options.files) {
    Problem problem;
    const std::optional<CheckedCatalogue> read = ReadWork(path, problem);
    if (!read) {
      result.err += ProblemLine(problem);
      files.push_back(UnreadFile(path, ProblemText(problem), tasks ? &*tasks : nullptr));
      continue;
    }
    files.push_back(
        CheckCatalogue(path, *read, tasks ? &*tasks : nullptr, options.tasks.value_or(""),
                       options.steps_given ? std::optional(options.steps) : std::nullopt));
  }
  NameSamePrograms(files);
  const std::vector<GradeColumn> columns = GradeColumns(files, tasks ? &*tasks : nullptr);
  const GradeBook book = MakeGradeBook(files, columns);
  result.code = CheckExitCode(files);
  if (options.json)
    result.out = CheckJson(files, columns, options.tasks ? &*options.tasks : nullptr, result.code);
  else
    result.out = options.csv ? GradeSheetCsv(book.grades, *options.csv) : TextReport(files);
  if (options.xlsx) {
    const std::string failed = WriteGradeWorkbook(book, *options.xlsx);
    if (!failed.empty()) {
      result.err += ProblemLine({*options.xlsx, 0, failed});
      result.code = 2;
    }
  }
  return result;
}

}  // namespace pm
