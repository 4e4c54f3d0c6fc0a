#include "shell/check_mode.h"

#include <optional>

#include "check/check_report.h"
#include "console/document_file.h"
#include "console/messages.h"
#include "console/printable.h"
#include "entry/catalogue_format.h"
#include "shell/grade_workbook.h"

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
  if (options.xlsx && !GradeWorkbookAvailable()) {
    result.err = "postmachine: " +
                 std::string(_("--xlsx: this postmachine was built without workbook support")) +
                 "\n";
    result.code = 2;
    return result;
  }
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
      CheckedFile unread;
      unread.file = path;
      unread.error = error;
      result.err += "postmachine: " + error + "\n";
      files.push_back(std::move(unread));
      continue;
    }
    files.push_back(CheckCatalogue(path, *text, tasks ? &*tasks : nullptr, options.steps));
  }
  const std::vector<GradeColumn> columns = GradeColumns(files, tasks ? &*tasks : nullptr);
  result.out = options.csv ? GradeSheet(files, columns, *options.csv) : TextReport(files);
  result.code = CheckExitCode(files);
  if (options.xlsx) {
    const std::string failed = WriteGradeWorkbook(MakeGradeBook(files, columns), *options.xlsx);
    if (!failed.empty()) {
      result.err += "postmachine: " + Printable(*options.xlsx) + ": " + failed + "\n";
      result.code = 2;
    }
  }
  return result;
}

}  // namespace pm
