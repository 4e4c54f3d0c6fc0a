#include "shell/check_mode.h"

#include <atomic>
#include <optional>
#include <thread>

#include "catalogue/catalogue_format.h"
#include "check/check_json.h"
#include "check/check_report.h"
#include "check/feedback.h"
#include "check/grade_sheet.h"
#include "platform/cp866.h"
#include "platform/document_file.h"
#include "platform/grade_workbook.h"
#include "platform/messages.h"
#include "platform/printable.h"
#include "platform/problem.h"
#include "platform/processors.h"
#include "platform/report_folder.h"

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

// Why the reports cannot go into their folder: two files would share a report, a report
// would be a file the run reads or writes, or one is there and may not be replaced. Nothing
// has been written when this says anything; the folder may have been made.
std::string FeedbackRefusal(const CheckOptions& options, ReportFolder& folder) {
  std::string said;
  for (const auto& [later, first] : SharedFeedbackNames(options.files))
    said +=
        ProblemLine({options.files[later], 0,
                     Format(_("its report would be %s, as that of %s"),
                            Printable(folder.PathOf(FeedbackName(options.files[later]))).c_str(),
                            Printable(options.files[first]).c_str())});
  if (!said.empty()) return said;
  const std::string unmade = folder.Open();
  if (!unmade.empty()) return ProblemLine({*options.feedback, 0, unmade});
  std::vector<std::string> ours = options.files;
  if (options.tasks) ours.push_back(*options.tasks);
  if (options.xlsx) ours.push_back(*options.xlsx);
  for (const std::string& file : options.files) {
    const std::string name = FeedbackName(file);
    bool read = false;
    for (const std::string& other : ours) read = read || folder.IsFile(name, other);
    if (read)
      said += ProblemLine(
          {folder.PathOf(name), 0, _("a report here would replace a file of this run")});
    else if (!options.force && folder.Has(name))
      said += ProblemLine({folder.PathOf(name), 0, _("is there already (--force replaces it)")});
  }
  return said;
}

// work(0) to work(count - 1) on `jobs` threads (this one among them), each index taken once:
// the threads share only the index of the next. Where no more threads are to be had, those
// there are do the work.
template <typename Work>
void OnThreads(std::size_t jobs, std::size_t count, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < std::min(jobs, count); ++k) {
    try {
      helpers.emplace_back(take);
    } catch (const std::system_error&) {
      break;
    }
  }
  take();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

CheckModeResult RunCheckMode(const CheckOptions& options, CheckProgress* progress) {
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
  ReportFolder folder(options.feedback.value_or(""));
  if (options.feedback) {
    result.err = FeedbackRefusal(options, folder);
    if (!result.err.empty()) {
      result.code = 2;
      return result;
    }
  }

  // Two rounds on every thread: each file read and planned into its own place (with what it
  // tells on stderr), then every check of the class run, whichever file it is of, so that a
  // file whose programs never stop shares its runs out. A file is done, its report written,
  // when its last run is.
  const std::size_t count = options.files.size();
  const std::size_t jobs =
      static_cast<std::size_t>(options.jobs > 0 ? options.jobs : UsableProcessors());
  std::vector<CheckedFile> files(count);
  std::vector<std::string> told(count);
  std::vector<std::optional<CheckedCatalogue>> reads(count);
  std::vector<std::vector<PendingRun>> pending(count);
  std::vector<std::atomic<std::size_t>> left(count);
  const auto done = [&](std::size_t i) {
    // A file that could not be read has its report too: its student learns why. Written
    // before the files are compared with each other, so that a student's report names no
    // other student's file.
    if (options.feedback) {
      const std::string name = FeedbackName(options.files[i]);
      const std::string failed = folder.Write(name, FeedbackText(files[i]), options.force);
      if (!failed.empty()) told[i] += ProblemLine({folder.PathOf(name), 0, failed});
    }
    if (progress) progress->Finished(i);
  };
  if (progress) progress->Begin(count);
  OnThreads(jobs, count, [&](std::size_t i) {
    if (progress) progress->Started(i);
    const std::string& path = options.files[i];
    Problem problem;
    reads[i] = ReadWork(path, problem);
    if (!reads[i]) {
      told[i] = ProblemLine(problem);
      files[i] = UnreadFile(path, ProblemText(problem), tasks ? &*tasks : nullptr);
    } else {
      files[i] = CheckCatalogue(
          path, *reads[i], tasks ? &*tasks : nullptr, options.tasks.value_or(""),
          options.steps_given ? std::optional(options.steps) : std::nullopt, &pending[i]);
    }
    left[i] = pending[i].size();
    if (pending[i].empty()) done(i);
  });
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // file, run
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t k = 0; k < pending[i].size(); ++k) runs.emplace_back(i, k);
  OnThreads(jobs, runs.size(), [&](std::size_t r) {
    const auto [i, k] = runs[r];
    RunPending(files[i], pending[i][k]);
    if (left[i].fetch_sub(1) == 1) done(i);
  });
  if (progress) progress->End();

  for (const std::string& line : told) result.err += line;
  NameSamePrograms(files);
  const std::vector<GradeColumn> columns = GradeColumns(files, tasks ? &*tasks : nullptr);
  // The sheets' tables (a ruler of tapes for every check) only where a sheet is written.
  const std::optional<GradeBook> book =
      options.csv || options.xlsx ? std::optional(MakeGradeBook(files, columns)) : std::nullopt;
  result.code = CheckExitCode(files);
  for (const std::string& line : told)
    if (!line.empty()) result.code = 2;
  if (options.json)
    result.out = CheckJson(files, columns, options.tasks ? &*options.tasks : nullptr, result.code);
  else
    result.out = options.csv ? GradeSheetCsv(book->grades, *options.csv) : TextReport(files);
  if (options.xlsx) {
    const std::string failed = WriteGradeWorkbook(*book, *options.xlsx);
    if (!failed.empty()) {
      result.err += ProblemLine({*options.xlsx, 0, failed});
      result.code = 2;
    }
  }
  return result;
}

}  // namespace pm
