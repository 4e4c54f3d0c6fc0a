// The grade sheet's cells as a spreadsheet imports them, and the names a student most likely
// meant when a task's program is missing.
#include "check/grade_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp866.h"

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
