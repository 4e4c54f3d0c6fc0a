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

TEST(NearNames, CaseYoBlanksLookAlikesAndOneLetterAreNear) {
  const std::vector<std::string> names = {std::string("Прибавить единицу"_cp),
                                          std::string("четность числа"_cp),
                                          std::string("сдвиг "_cp),
                                          std::string("cдвиг"_cp) /* Latin c */,
                                          std::string("сдвиги"_cp),
                                          std::string("сдвигать"_cp),
                                          std::string("удвоение"_cp),
                                          std::string("ёж и ёлка"_cp)};
  const struct {
    std::string name;
    std::vector<std::string> near;
  } cases[] = {
      {std::string("прибавить единицу"_cp), {std::string("Прибавить единицу"_cp)}},
      {std::string("чётность числа"_cp), {std::string("четность числа"_cp)}},
      {std::string("сдвиг"_cp),
       {std::string("сдвиг "_cp), std::string("cдвиг"_cp), std::string("сдвиги"_cp)}},
      {std::string("еж и елка"_cp), {std::string("ёж и ёлка"_cp)}},
      {std::string("удвоение"_cp), {}},  // the same name is no near one
      {std::string("деление"_cp), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NearNames(c.name, names), c.near) << Cp866ToUtf8(c.name);
}

}  // namespace
}  // namespace pm
