// The grade sheet's cells as a spreadsheet imports them, and the names a student most likely
// meant when a task's program is missing.
#include "check/grade_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"

namespace pm {
namespace {

// The one data row of a sheet of one text cell.
std::string CsvOfText(const std::string& text, char separator = ',') {
  GradeTable table;
  table.header = {"h"};
  table.rows = {{GradeCell::Text(text)}};
  const std::string csv = GradeSheetCsv(table, separator);
  const std::string head = "\xEF\xBB\xBFh\r\n";
  EXPECT_EQ(csv.substr(0, head.size()), head);
  return csv.substr(head.size(), csv.size() - head.size() - 2);
}

TEST(GradeSheet, ATextCellThatASpreadsheetWouldEvaluateOrTakeForANumberStaysText) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"=2+3", "\"'=2+3\""},
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1", "\"'+1\""},
      {"-x", "\"'-x\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"0012", "\"'0012\""},
      {"1e5", "\"'1e5\""},
      {"12.03", "\"'12.03\""},
      {"1/2", "\"'1/2\""},
      {"10%", "\"'10%\""},
      {"1 000", "\"'1 000\""},
      {"a,b", "\"a,b\""},
      {"a\"b", "\"a\"\"b\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"x=1", "x=1"},
      {"3 задача", "3 задача"},
      {"", ""},
      {"e", "e"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvOfText(c.text), c.field) << c.text;
  EXPECT_EQ(CsvOfText("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(CsvOfText("a;b", ','), "a;b");
}

TEST(GradeSheet, NumbersAreWrittenAsNumbers) {
  GradeTable table;
  table.header = {"a", "b"};
  table.rows = {{GradeCell::Number(12), GradeCell::Number(0)}};
  EXPECT_EQ(GradeSheetCsv(table, ';'),
            "\xEF\xBB\xBF"
            "a;b\r\n12;0\r\n");
}

// Names as the file holds them, in code-page bytes.
std::string Cp(const char* utf8) {
  return Utf8ToCp866Shown(utf8);
}

TEST(NearNames, CaseYoBlanksLookAlikesAndOneLetterAreNear) {
  const std::vector<std::string> names = {Cp("Прибавить единицу"),
                                          Cp("четность числа"),
                                          Cp("сдвиг "),
                                          Cp("cдвиг") /* Latin c */,
                                          Cp("сдвиги"),
                                          Cp("сдвигать"),
                                          Cp("удвоение"),
                                          Cp("ёж и ёлка")};
  const struct {
    std::string name;
    std::vector<std::string> near;
  } cases[] = {
      {Cp("прибавить единицу"), {Cp("Прибавить единицу")}},
      {Cp("чётность числа"), {Cp("четность числа")}},
      {Cp("сдвиг"), {Cp("сдвиг "), Cp("cдвиг"), Cp("сдвиги")}},
      {Cp("еж и елка"), {Cp("ёж и ёлка")}},
      {Cp("удвоение"), {}},  // the same name is no near one
      {Cp("деление"), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NearNames(c.name, names), c.near) << Cp866ToUtf8(c.name);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

CheckedCheck Ran(bool passed, std::int64_t steps) {
  CheckedCheck c;
  c.outcome.steps = steps;
  c.outcome.verdict = passed ? CheckOutcome::Verdict::kPassed : CheckOutcome::Verdict::kWrongCells;
  return c;
}

GradedProgram Program(std::string commands, std::vector<CheckedCheck> checks = {}) {
  GradedProgram program;
  program.line = 2;
  program.commands = std::move(commands);
  program.checks = std::move(checks);
  return program;
}

CheckedFile File(std::string name, std::vector<CheckedProgram> columns) {
  CheckedFile file;
  file.file = std::move(name);
  file.programs = std::move(columns);
  return file;
}

CheckedProgram Column(std::string name, std::vector<GradedProgram> programs) {
  CheckedProgram column;
  column.name = std::move(name);
  column.checks.resize(programs.empty() ? 0 : programs[0].checks.size());
  column.programs = std::move(programs);
  return column;
}

// The grades tell per task the most steps a passed check took, as a number, or nothing; the
// checks table the steps of every run.
TEST(GradeSheet, TheStepsOfThePassedChecks) {
  const std::vector<CheckedFile> files = {
      File("f", {Column("a", {Program("1 6 0\n", {Ran(true, 3), Ran(false, 9), Ran(true, 5)})}),
                 Column("b", {Program("1 6 0\n", {Ran(false, 4)})})}),
  };
  const GradeBook book = MakeGradeBook(files, {{"a", 3}, {"b", 1}});
  const std::vector<std::string> header = {"file",     "a (3)",    "b (1)",   "passed", "checks",
                                           "a: steps", "b: steps", "same as", "reason"};
  EXPECT_EQ(book.grades.header, header);
  ASSERT_EQ(book.grades.rows.size(), 1u);
  EXPECT_EQ(book.grades.rows[0][5], GradeCell::Number(5));
  EXPECT_EQ(book.grades.rows[0][6], GradeCell::Text(""));
  EXPECT_EQ(book.checks.header[6], "steps");
  std::vector<GradeCell> steps;
  for (const auto& row : book.checks.rows) steps.push_back(row[6]);
  EXPECT_EQ(steps, (std::vector<GradeCell>{GradeCell::Number(3), GradeCell::Number(9),
                                           GradeCell::Number(5), GradeCell::Number(4)}));
}

// Programs of one name alike command for command, one a file; a program without commands, or
// of another name, is alike with none.
TEST(SamePrograms, OneProgramAFileOfOneNameWithCommands) {
  std::vector<CheckedFile> files = {
      File("one", {Column("a", {Program("1 6 0\n")}), Column("b", {Program("")})}),
      // Two alike in one file: the first is the file's.
      File("two",
           {Column("a", {Program("1 6 0\n"), Program("1 6 0\n")}), Column("b", {Program("")})}),
      File("other", {Column("a", {Program("1 4 2\n2 6 0\n")}), Column("b", {Program("1 6 0\n")})}),
      File("three", {Column("a", {Program("1 4 2\n2 6 0\n")})}),
  };
  files.push_back(CheckedFile{});
  files.back().file = "unread";
  files.back().error = "unread: no";
  NameSamePrograms(files);
  const std::vector<SamePrograms> groups = FindSamePrograms(files);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "a");
  ASSERT_EQ(groups[0].programs.size(), 2u);
  EXPECT_EQ(groups[0].programs[0].file, 0u);
  EXPECT_EQ(groups[0].programs[1].file, 1u);
  EXPECT_EQ(groups[0].programs[1].program, 0u);
  EXPECT_EQ(groups[1].programs.size(), 2u);
  EXPECT_EQ(groups[1].programs[0].file, 2u);
  EXPECT_EQ(groups[1].programs[1].file, 3u);
  EXPECT_EQ(files[0].programs[0].programs[0].same_in, std::vector<std::string>{"two"});
  EXPECT_EQ(files[1].programs[0].programs[0].same_in, std::vector<std::string>{"one"});
  EXPECT_TRUE(files[1].programs[0].programs[1].same_in.empty());
  EXPECT_TRUE(files[0].programs[1].programs[0].same_in.empty());
  EXPECT_TRUE(files[2].programs[1].programs[0].same_in.empty());
  EXPECT_EQ(files[3].programs[0].programs[0].same_in, std::vector<std::string>{"other"});
  const GradeBook book = MakeGradeBook(files, {{"a", 0}, {"b", 0}});
  EXPECT_EQ(book.grades.rows[0][7], GradeCell::Text("\"a\": two"));
  EXPECT_EQ(book.grades.rows[2][7], GradeCell::Text("\"a\": three"));
  EXPECT_EQ(book.grades.rows[4][7], GradeCell::Text(""));
}

// A right answer that the whole class shares is named by its first files and a count, not by
// a list as long as the class on every row.
TEST(SamePrograms, TheFirstFilesAreNamedThenHowManyMore) {
  std::vector<std::string> files;
  for (char c = 'a'; c <= 'j'; ++c) files.push_back(std::string(1, c) + ".pmc");
  const struct {
    std::size_t count;
    std::string text;
  } cases[] = {
      {1, "a.pmc"},
      {8, "a.pmc, b.pmc, c.pmc, d.pmc, e.pmc, f.pmc, g.pmc, h.pmc"},
      {9, "a.pmc, b.pmc, c.pmc, d.pmc, e.pmc, f.pmc, g.pmc, h.pmc and 1 more file"},
      {10, "a.pmc, b.pmc, c.pmc, d.pmc, e.pmc, f.pmc, g.pmc, h.pmc and 2 more files"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameFilesText({files.begin(), files.begin() + static_cast<long>(c.count)}), c.text)
        << c.count;
}

}  // namespace
}  // namespace pm
