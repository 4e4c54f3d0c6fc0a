#include "check/check_report.h"

#include <algorithm>

#include "console/cp866.h"

namespace pm {

namespace {

// The messages of the reports, in one place for their translations.
namespace text {
constexpr const char* kStopped = "stopped after %S steps with the tape %T";
constexpr const char* kFault = "fault at step %S in command %C on the tape %T";
constexpr const char* kLoop = "never stops (a loop of %L steps from step %S)";
constexpr const char* kEmpty = "never stops (an empty position: command %C)";
constexpr const char* kLimit = "no stop within %N steps";
constexpr const char* kMarkLost = "; a mark was pushed off the tape at step %S";
constexpr const char* kWrongCells = "wrong cells";
constexpr const char* kWrongHead = "the head ends elsewhere";
constexpr const char* kWrongPattern = "other marks";
constexpr const char* kNoFault = "no fault";
constexpr const char* kNoStop = "no stop";
constexpr const char* kExpected = "expected %T";
constexpr const char* kExpectedPattern = "expected the marks %T anywhere";
constexpr const char* kExpectedFault = "expected a fault";
constexpr const char* kLine = "line %N";
constexpr const char* kMissing = "no program of this name; the file has: %T";
constexpr const char* kMissingNone = "no program of this name; the file has none";
constexpr const char* kFileSummary = "%P of %N checks passed";
constexpr const char* kSummary = "%F file(s), %P of %N checks passed";
constexpr const char* kNoChecks = "no checks at all";
constexpr const char* kGradeFile = "file";
constexpr const char* kGradeError = "ошибка";
}  // namespace text

// Puts the values into a message: %S, %C, %T and the others each stand for one.
std::string Fill(std::string message, std::initializer_list<std::pair<char, std::string>> values) {
  for (const auto& [key, value] : values) {
    const std::string mark = std::string("%") + key;
    const std::size_t at = message.find(mark);
    if (at != std::string::npos) message.replace(at, mark.size(), value);
  }
  return message;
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
      out = Fill(text::kStopped, {{'S', std::to_string(o.steps)}, {'T', tape}});
      break;
    case Ended::kFault:
      out = Fill(text::kFault,
                 {{'S', std::to_string(o.steps)}, {'C', std::to_string(o.command)}, {'T', tape}});
      break;
    case Ended::kLoop:
      out = Fill(text::kLoop,
                 {{'L', std::to_string(o.loop_length)}, {'S', std::to_string(o.loop_from)}});
      break;
    case Ended::kEmptyPosition: out = Fill(text::kEmpty, {{'C', std::to_string(o.command)}}); break;
    case Ended::kStepLimit: out = Fill(text::kLimit, {{'N', std::to_string(o.step_limit)}}); break;
  }
  if (o.mark_lost_at > 0) out += Fill(text::kMarkLost, {{'S', std::to_string(o.mark_lost_at)}});
  return out;
}

std::string FailureText(const CheckedCheck& c) {
  using Verdict = CheckOutcome::Verdict;
  std::string why;
  switch (c.outcome.verdict) {
    case Verdict::kPassed: return "";
    case Verdict::kWrongCells: why = text::kWrongCells; break;
    case Verdict::kWrongHead: why = text::kWrongHead; break;
    case Verdict::kWrongPattern: why = text::kWrongPattern; break;
    case Verdict::kNoFault: why = text::kNoFault; break;
    case Verdict::kNoStop: why = text::kNoStop; break;
  }
  std::string expected;
  const std::string after = FormatTapePicture(c.check.after);
  switch (c.check.kind) {
    case CatalogueCheck::Kind::kAligned: expected = Fill(text::kExpected, {{'T', after}}); break;
    case CatalogueCheck::Kind::kShifted:
      expected = Fill(text::kExpectedPattern, {{'T', after}});
      break;
    case CatalogueCheck::Kind::kFault: expected = text::kExpectedFault; break;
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
                 (names.empty() ? std::string(text::kMissingNone)
                                : Fill(text::kMissing, {{'T', names}})) +
                 "\n";
        continue;
      }
      for (const CheckedCheck& c : program.checks) {
        if (c.outcome.Passed()) continue;
        block += "    " + Fill(text::kLine, {{'N', std::to_string(c.check.line)}}) + ": " +
                 CheckText(c.check) + "\n      " + FailureText(c) + "\n";
      }
    }
    out += file.file + ": " +
           (file_all == 0 ? std::string(text::kNoChecks)
                          : Fill(text::kFileSummary, {{'P', std::to_string(file_passed)},
                                                      {'N', std::to_string(file_all)}})) +
           "\n" + block + "\n";
    all += file_all;
    passed += file_passed;
  }
  out += Fill(text::kSummary, {{'F', std::to_string(files.size())},
                               {'P', std::to_string(passed)},
                               {'N', std::to_string(all)}}) +
         "\n";
  return out;
}

std::string GradeSheet(const std::vector<CheckedFile>& files,
                       const std::vector<GradeColumn>& columns, char separator) {
  std::string out = "\xEF\xBB\xBF" + GradeField(text::kGradeFile, separator);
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
        out += GradeField(text::kGradeError, separator);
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
