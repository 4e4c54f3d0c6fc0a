#include "shell/check_mode.h"

#include <optional>

#include "check/check_report.h"
#include "check/grade_sheet.h"
#include "console/document_file.h"
#include "console/printable.h"
#include "entry/catalogue_format.h"

namespace pm {

namespace {

// The catalogue in a file, or why it cannot be had: "FILE: what" or "FILE:LINE: what".
std::optional<CatalogueText> ReadCatalogue(const std::string& path, std::string& error) {
  std::string contents;
  const std::string unreadable = ReadDocumentOnly(path, kMaxCatalogueBytes, contents);
  if (!unreadable.empty()) {
    error = Printable(path) + ": " + unreadable;
    return std::nullopt;
  }
  CatalogueText text;
  CatalogueError bad;
  if (ParseCatalogue(contents, text, bad)) return text;
  error = ErrorInFile(path, bad);
  return std::nullopt;
}

}  // namespace

CheckModeResult RunCheckMode(const CheckOptions& options) {
  CheckModeResult result;
  std::optional<CatalogueText> tasks;
  if (options.tasks) {
    std::string error;
    tasks = ReadCatalogue(*options.tasks, error);
    if (!tasks) {
      result.err = "postmachine: " + error + "\n";
      result.code = 2;
      return result;
    }
  }
  std::vector<CheckedFile> files;
  for (const std::string& path : options.files) {
    std::string error;
    const std::optional<CatalogueText> text = ReadCatalogue(path, error);
    if (!text) {
      result.err += "postmachine: " + error + "\n";
      files.push_back(UnreadFile(path, error, tasks ? &*tasks : nullptr));
      continue;
    }
    files.push_back(CheckCatalogue(path, *text, tasks ? &*tasks : nullptr,
                                   options.tasks.value_or(""), options.steps));
  }
  if (options.csv) {
    const GradeBook book = MakeGradeBook(files, GradeColumns(files, tasks ? &*tasks : nullptr));
    result.out = GradeSheetCsv(book.grades, *options.csv);
  } else {
    result.out = TextReport(files);
  }
  result.code = CheckExitCode(files);
  return result;
}

}  // namespace pm
