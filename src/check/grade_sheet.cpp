/*
 * Lays the checked files of a class out as two tables, one of grades by file and one of single
 * checks, and writes a table as CSV. GradeColumns settles the columns first; MakeGradeBook then
 * builds both the header and the rows of the grades from that one list, which keeps the cells
 * under their titles. Program names are matched as code-page bytes and turned into UTF-8 only on
 * the way into a cell. GradeSheetCsv takes a finished table and knows nothing of checks.
 */
#include "check/grade_sheet.h"

#include <algorithm>
#include <unordered_set>

#include "platform/cp866.h"
#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

// The cells' words are read by scripts that sort a class's grades: they stay as they are in
// every language. The header is for the teacher, in the teacher's language.
constexpr const char* kNoProgram = "нет программы";
constexpr const char* kFileError = "ошибка файла";
constexpr const char* kProgramError = "программа не прочитана";
constexpr const char* kTwoPrograms = "две программы";

GradeCell Text(std::string text) {
  return GradeCell::Text(std::move(text));
}
GradeCell Number(long long n) {
  return GradeCell::Number(n);
}

// Null when the file has no column of that name, which happens when files are graded on their own
// checks and the columns are gathered from all of them.
const CheckedProgram* ColumnOf(const CheckedFile& file, const GradeColumn& column) {
  for (const CheckedProgram& program : file.programs)
    if (program.name == column.name) return &program;
  return nullptr;
}

// The order of the tests counts: Missing() has to be ruled out before programs[0] is touched. A
// word stands wherever there is no grade, so a 0 in the cell means that a program was read and
// passed nothing.
GradeCell GradeOf(const CheckedFile& file, const GradeColumn& column) {
  if (!file.error.empty()) return Text(kFileError);
  const CheckedProgram* checked = ColumnOf(file, column);
  if (!checked || checked->Missing()) return Text(kNoProgram);
  if (checked->programs.size() > 1) return Text(kTwoPrograms);
  if (!checked->programs[0].error.empty()) return Text(kProgramError);
  return Number(checked->Passed());
}

// The most steps a passed check of the column took, by the program graded (the better of
// two); empty when none passed.
GradeCell StepsOf(const CheckedFile& file, const GradeColumn& column) {
  const CheckedProgram* checked = ColumnOf(file, column);
  const GradedProgram* best = checked ? checked->Best() : nullptr;
  const std::vector<std::int64_t> steps = best ? best->PassedSteps() : std::vector<std::int64_t>();
  // max_element of an empty list gives its end, which must not be dereferenced, so this return has
  // to come first. Passed checks of 12, 40 and 7 steps give 40.
  if (steps.empty()) return Text("");
  return Number(static_cast<long long>(*std::max_element(steps.begin(), steps.end())));
}

// "\"метка\": good.pmc, other.pmc; \"стереть\": good.pmc": for each column, the other files
// with the same program.
std::string SameAs(const CheckedFile& file) {
  std::string out;
  for (const CheckedProgram& column : file.programs) {
    std::vector<std::string> others;
    // Two programs of one name may both match the same other file: the set drops the repeat, the
    // vector keeps the order of first meeting.
    std::unordered_set<std::string> seen;
    for (const GradedProgram& program : column.programs)
      for (const std::string& other : program.same_in)
        if (seen.insert(other).second) others.push_back(other);
    if (others.empty()) continue;
    out +=
        (out.empty() ? "\"" : "; \"") + Cp866ToUtf8(column.name) + "\": " + SameFilesText(others);
  }
  return out;
}

// The cells follow the header MakeGradeBook writes, title for title, so a cell added here needs
// its title there in the same place. With two columns a row has 1 + 2 + 2 + 2 + 2 = 9 cells.
std::vector<GradeCell> GradeRow(const CheckedFile& file, const std::vector<GradeColumn>& columns) {
  std::vector<GradeCell> row{Text(Printable(file.file))};
  for (const GradeColumn& column : columns) row.push_back(GradeOf(file, column));
  row.push_back(Number(file.Passed()));
  row.push_back(Number(static_cast<long long>(file.Checks())));
  for (const GradeColumn& column : columns) row.push_back(StepsOf(file, column));
  row.push_back(Text(SameAs(file)));
  // The file's own error comes first, then those of its programs, joined by "; ".
  std::string reason = file.error;
  for (const CheckedProgram& checked : file.programs) {
    for (const GradedProgram& program : checked.programs)
      if (!program.error.empty()) reason += (reason.empty() ? "" : "; ") + program.error;
  }
  row.push_back(Text(reason));
  return row;
}

std::string RulerLine(const std::vector<RulerTape>& tapes, std::size_t i) {
  return i < tapes.size() ? tapes[i].cells : "";
}

// A row of the second sheet: a check and what one program made of it.
std::vector<GradeCell> CheckRow(const CheckedFile& file, const CheckedProgram& column,
                                const GradedProgram* program, const CheckedCheck* c) {
  std::vector<GradeCell> row{Text(Printable(file.file)), Text(Cp866ToUtf8(column.name))};
  row.push_back(program ? Text(PlaceText(file.file, program->line)) : Text(""));
  // No check to show: either the file has no such program or the program could not be read, and
  // the result cell says which. The row ends after the steps, with no cells for the three tapes.
  if (!c) {
    row.push_back(Text(""));
    row.push_back(Text(""));
    row.push_back(Text(!program ? kNoProgram : program->error));
    row.push_back(Text(""));
    return row;
  }
  row.push_back(Text(PlaceText(column.checks_file, c->check.line)));
  row.push_back(Text(CheckNotation(c->check)));
  row.push_back(Text(c->outcome.Passed() ? _("passed") : FailureText(*c)));
  row.push_back(Number(static_cast<long long>(c->outcome.steps)));
  // The tapes in the ruler's order: before, expected (none for a fault), got (none unless
  // the run ended by itself).
  const std::vector<RulerTape> tapes = TapesOnOneRuler(*c);
  // For a fault check the tape at index 1, if there is one, is the tape got, so the kind decides
  // here and not the number of tapes. The tape got is taken with back() because its index is 1 or
  // 2; when it is not shown, back() would repeat an earlier tape.
  const bool expected = c->check.kind != CatalogueCheck::Kind::kFault;
  row.push_back(Text(RulerLine(tapes, 0)));
  row.push_back(Text(expected ? RulerLine(tapes, 1) : ""));
  row.push_back(Text(TapeAtTheEndShown(c->outcome) ? tapes.back().cells : ""));
  return row;
}

}  // namespace

std::vector<GradeColumn> GradeColumns(const std::vector<CheckedFile>& files,
                                      const CatalogueText* tasks) {
  std::vector<GradeColumn> columns;
  auto add = [&](const std::string& name, std::size_t checks) {
    // One column per name, however many files have it, with the number of checks from where the
    // name was first met.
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

GradeBook MakeGradeBook(const std::vector<CheckedFile>& files,
                        const std::vector<GradeColumn>& columns) {
  GradeBook book;
  book.grades.title = _("grades");
  book.grades.header.push_back(_("file"));
  for (const GradeColumn& column : columns)
    book.grades.header.push_back(Cp866ToUtf8(column.name) + " (" + std::to_string(column.checks) +
                                 ")");
  book.grades.header.push_back(_("passed"));
  book.grades.header.push_back(_("checks"));
  for (const GradeColumn& column : columns)
    book.grades.header.push_back(Format(_("%s: steps"), Cp866ToUtf8(column.name).c_str()));
  book.grades.header.push_back(_("same as"));
  book.grades.header.push_back(_("reason"));
  for (const CheckedFile& file : files) book.grades.rows.push_back(GradeRow(file, columns));

  book.checks.title = _("checks");
  book.checks.header = {_("file"),   _("task"),  _("program"), _("line"),     _("check"),
                        _("result"), _("steps"), _("before"),  _("expected"), _("got")};
  // One flag per title above, in the same order. The last three columns hold the ruler's tapes,
  // whose cells line up only when all characters are equally wide.
  book.checks.fixed_width = {false, false, false, false, false, false, false, true, true, true};
  for (const CheckedFile& file : files)
    for (const CheckedProgram& column : file.programs) {
      // A missing program still gets a row, so its absence shows in this table too.
      if (column.Missing()) book.checks.rows.push_back(CheckRow(file, column, nullptr, nullptr));
      for (const GradedProgram& program : column.programs) {
        // None of the checks of an unread program ran, so the loop below adds nothing to this one
        // row.
        if (!program.error.empty())
          book.checks.rows.push_back(CheckRow(file, column, &program, nullptr));
        for (const CheckedCheck& c : program.checks)
          book.checks.rows.push_back(CheckRow(file, column, &program, &c));
      }
    }
  return book;
}

namespace {

// What LibreOffice and Excel would read as a number, a date or a time rather than text:
// digits with signs, points, commas, colons, slashes, an exponent, a per cent sign, blanks.
bool LooksLikeANumber(const std::string& text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view(" +-.,:/eE%").find(c) == std::string_view::npos) {
      return false;
    }
  }
  // Without a digit it stays text: "..." and the empty text are no numbers, while "12:30", "1e5"
  // and "50%" are. "3a" has already left at its letter.
  return digit;
}

std::string CsvField(const GradeCell& cell, char separator) {
  // A number goes out bare, without the tests below, so that a spreadsheet can sort and add it.
  if (cell.kind == GradeCell::Kind::kNumber) return std::to_string(cell.number);
  std::string text = cell.text;
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  // The apostrophe is added before the quoting, so it ends up inside the quotes: =1+2 is written
  // as "'=1+2".
  if (formula || LooksLikeANumber(text)) text = "'" + text;
  // A text that begins with an apostrophe, added here or its own, is quoted even if nothing else
  // in it calls for quotes. Otherwise the separator in use decides: with ';' the text a,b stays
  // bare and a;b is quoted.
  const bool guarded = !text.empty() && text[0] == '\'';
  if (!guarded && text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos)
    return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string GradeSheetCsv(const GradeTable& table, char separator) {
  // The mark must be the very first bytes: by it Excel takes the text for UTF-8 and not for the
  // local code page.
  std::string out = "\xEF\xBB\xBF";
  auto line = [&](const std::vector<GradeCell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += separator;
      out += CsvField(cells[i], separator);
    }
    out += "\r\n";
  };
  std::vector<GradeCell> header;
  // The titles pass through CsvField like any text, since they contain program names, which may
  // begin with "=" or hold the separator.
  for (const std::string& title : table.header) header.push_back(GradeCell::Text(title));
  line(header);
  for (const auto& row : table.rows) line(row);
  return out;
}

}  // namespace pm
