#include "check/check_report.h"

#include <algorithm>

#include "console/cp866.h"
#include "console/messages.h"
#include "console/printable.h"

namespace pm {

namespace {

// The grade sheet's words are a file format for spreadsheets and scripts, not messages: they
// stay as they are in every language.
constexpr const char* kGradeFile = "file";
constexpr const char* kGradeError = "ошибка";

// A count as ngettext takes it: the last six digits are what any language's plural forms
// look at, and an unsigned long of 32 bits (the page's) holds them.
unsigned long PluralOf(std::int64_t n) {
  return static_cast<unsigned long>(n < 1000000 ? n : n % 1000000 + 1000000);
}

long long Number(std::int64_t n) {
  return static_cast<long long>(n);
}

std::string Quoted(const std::string& name) {
  return "\"" + Cp866ToUtf8(name) + "\"";
}

std::string GradeField(std::string field, char separator) {
  const bool formula =
      !field.empty() && std::string_view("=+-@").find(field[0]) != std::string::npos;
  if (!formula && field.find_first_of(std::string("\"\r\n") + separator) == std::string::npos)
    return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int CheckedProgram::Passed() const {
  return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                        [](const CheckedCheck& c) { return c.outcome.Passed(); }));
}

CheckedFile CheckCatalogue(const std::string& file, const CatalogueText& catalogue,
                           const CatalogueText* tasks, std::int64_t step_limit) {
  CheckedFile out;
  out.file = file;
  for (const CatalogueProgram& program : catalogue.programs)
    if (!program.task) out.names.push_back(program.name);
  auto run = [&](const CatalogueProgram* program, const CatalogueProgram& checks) {
    CheckedProgram checked;
    checked.name = checks.name;
    checked.missing = program == nullptr;
    for (const CatalogueCheck& check : checks.checks) {
      CheckedCheck one{check, {}};
      if (program) {
        one.outcome = RunCheck(*program, check, step_limit);
      } else {
        one.outcome.verdict = CheckOutcome::Verdict::kNoStop;
      }
      checked.checks.push_back(std::move(one));
    }
    out.programs.push_back(std::move(checked));
  };
  auto named = [&](const std::string& name) -> const CatalogueProgram* {
    for (const CatalogueProgram& program : catalogue.programs)
      if (!program.task && program.name == name) return &program;
    return nullptr;
  };
  const CatalogueText& source = tasks ? *tasks : catalogue;
  for (const CatalogueProgram& wanted : source.programs) {
    if (wanted.checks.empty()) continue;
    run(tasks || !wanted.task ? named(wanted.name) : nullptr, wanted);
  }
  return out;
}

std::vector<GradeColumn> GradeColumns(const std::vector<CheckedFile>& files,
                                      const CatalogueText* tasks) {
  std::vector<GradeColumn> columns;
  auto add = [&](const std::string& name, std::size_t checks) {
    for (const GradeColumn& column : columns)
      if (column.name == name) return;
    columns.push_back({name, checks});
  };
  if (tasks) {
    for (const CatalogueProgram& program : tasks->programs)
      if (!program.checks.empty()) add(program.name, program.checks.size());
  } else {
    for (const CheckedFile& file : files)
      for (const CheckedProgram& program : file.programs) add(program.name, program.checks.size());
  }
  return columns;
}

std::string CheckText(const CatalogueCheck& check) {
  std::string out = "check " + FormatTapePicture(check.before);
  switch (check.kind) {
    case CatalogueCheck::Kind::kAligned: return out + " -> " + FormatTapePicture(check.after);
    case CatalogueCheck::Kind::kShifted: return out + " ~> " + FormatTapePicture(check.after);
    case CatalogueCheck::Kind::kFault: return out + " -> fault";
  }
  return out;
}

std::string HappenedText(const CheckOutcome& o) {
  using Ended = CheckOutcome::Ended;
  const std::string tape = FormatTapePicture(o.tape);
  std::string out;
  switch (o.ended) {
    case Ended::kStopped:
      out = Format(ngettext("stopped after %lld step with the tape %s",
                            "stopped after %lld steps with the tape %s", PluralOf(o.steps)),
                   Number(o.steps), tape.c_str());
      break;
    case Ended::kFault:
      out = Format(_("fault at step %lld in command %d on the tape %s"), Number(o.steps), o.command,
                   tape.c_str());
      break;
    case Ended::kLoop:
      out = Format(
          ngettext("never stops (a loop of %lld step from step %lld)",
                   "never stops (a loop of %lld steps from step %lld)", PluralOf(o.loop_length)),
          Number(o.loop_length), Number(o.loop_from));
      break;
    case Ended::kEmptyPosition:
      out = Format(_("never stops (an empty position: command %d)"), o.command);
      break;
    case Ended::kStepLimit:
      out = Format(
          ngettext("no stop within %lld step", "no stop within %lld steps", PluralOf(o.step_limit)),
          Number(o.step_limit));
      break;
  }
  if (o.mark_lost_at > 0)
    out += Format(_("; a mark was pushed off the tape at step %lld"), Number(o.mark_lost_at));
  return out;
}

std::string FailureText(const CheckedCheck& c) {
  using Verdict = CheckOutcome::Verdict;
  std::string why;
  switch (c.outcome.verdict) {
    case Verdict::kPassed: return "";
    case Verdict::kWrongCells: why = _("wrong cells"); break;
    case Verdict::kWrongHead: why = _("the head ends elsewhere"); break;
    case Verdict::kWrongPattern: why = _("other marks"); break;
    case Verdict::kNoFault: why = _("no fault"); break;
    case Verdict::kNoStop: why = _("no stop"); break;
  }
  std::string expected;
  const std::string after = FormatTapePicture(c.check.after);
  switch (c.check.kind) {
    case CatalogueCheck::Kind::kAligned: expected = Format(_("expected %s"), after.c_str()); break;
    case CatalogueCheck::Kind::kShifted:
      expected = Format(_("expected the marks %s anywhere"), after.c_str());
      break;
    case CatalogueCheck::Kind::kFault: expected = _("expected a fault"); break;
  }
  return why + ": " + HappenedText(c.outcome) + "; " + expected;
}

std::string TextReport(const std::vector<CheckedFile>& files) {
  std::string out;
  int all = 0, passed = 0;
  for (const CheckedFile& file : files) {
    if (!file.error.empty()) {
      out += file.error + "\n\n";
      continue;
    }
    int file_all = 0, file_passed = 0;
    std::string block;
    for (const CheckedProgram& program : file.programs) {
      const int n = static_cast<int>(program.checks.size());
      file_all += n;
      file_passed += program.Passed();
      block += "  " + Quoted(program.name) + ": " + std::to_string(program.Passed()) + "/" +
               std::to_string(n) + "\n";
      if (program.missing) {
        std::string names;
        for (const std::string& name : file.names)
          names += (names.empty() ? "" : ", ") + Quoted(name);
        block += "    " +
                 (names.empty()
                      ? std::string(_("no program of this name; the file has none"))
                      : Format(_("no program of this name; the file has: %s"), names.c_str())) +
                 "\n";
        continue;
      }
      for (const CheckedCheck& c : program.checks) {
        if (c.outcome.Passed()) continue;
        block += "    " + Format(_("line %d"), c.check.line) + ": " + CheckText(c.check) +
                 "\n      " + FailureText(c) + "\n";
      }
    }
    out += Printable(file.file) + ": " +
           (file_all == 0 ? std::string(_("no checks at all"))
                          : Format(ngettext("%d of %d check passed", "%d of %d checks passed",
                                            PluralOf(file_all)),
                                   file_passed, file_all)) +
           "\n" + block + "\n";
    all += file_all;
    passed += file_passed;
  }
  // Two numbers, each with its own plural form: the files, then the checks.
  const std::string checked_files =
      Format(ngettext("%zu file", "%zu files", PluralOf(static_cast<std::int64_t>(files.size()))),
             files.size());
  out += Format(ngettext("%s, %d of %d check passed", "%s, %d of %d checks passed", PluralOf(all)),
                checked_files.c_str(), passed, all) +
         "\n";
  return out;
}

std::string GradeSheet(const std::vector<CheckedFile>& files,
                       const std::vector<GradeColumn>& columns, char separator) {
  std::string out = "\xEF\xBB\xBF" + GradeField(kGradeFile, separator);
  for (const GradeColumn& column : columns)
    out += separator +
           GradeField(Cp866ToUtf8(column.name) + " (" + std::to_string(column.checks) + ")",
                      separator);
  out += "\r\n";
  for (const CheckedFile& file : files) {
    out += GradeField(file.file, separator);
    for (const GradeColumn& column : columns) {
      out += separator;
      if (!file.error.empty()) {
        out += GradeField(kGradeError, separator);
        continue;
      }
      int passed = 0;
      for (const CheckedProgram& program : file.programs)
        if (program.name == column.name) {
          passed = program.Passed();
          break;
        }
      out += std::to_string(passed);
    }
    out += "\r\n";
  }
  return out;
}

// The grades alone, a number per task, and no checks yet.
GradeBook MakeGradeBook(const std::vector<CheckedFile>& files,
                        const std::vector<GradeColumn>& columns) {
  GradeBook book;
  book.grades.title = "grades";
  book.checks.title = "checks";
  book.grades.header.push_back(kGradeFile);
  for (const GradeColumn& column : columns) book.grades.header.push_back(Cp866ToUtf8(column.name));
  for (const CheckedFile& file : files) {
    std::vector<GradeCell> row{GradeCell::Text(Printable(file.file))};
    for (const GradeColumn& column : columns) {
      if (!file.error.empty()) {
        row.push_back(GradeCell::Text(kGradeError));
        continue;
      }
      int passed = 0;
      for (const CheckedProgram& program : file.programs)
        if (program.name == column.name) {
          passed = program.Passed();
          break;
        }
      row.push_back(GradeCell::Number(passed));
    }
    book.grades.rows.push_back(std::move(row));
  }
  return book;
}

int CheckExitCode(const std::vector<CheckedFile>& files) {
  bool failed = false, any = false;
  for (const CheckedFile& file : files) {
    if (!file.error.empty()) return 2;
    for (const CheckedProgram& program : file.programs) {
      any = any || !program.checks.empty();
      failed = failed || program.Passed() < static_cast<int>(program.checks.size());
    }
  }
  return failed || !any ? 1 : 0;
}

}  // namespace pm
