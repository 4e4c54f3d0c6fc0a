// The grade sheet as tables of cells, before it is written: as CSV (the grades alone) or as
// a workbook (the grades, then every check with what was expected and what came out). Pure
// data: the writers decide how each kind of cell is kept from being taken for another.
#pragma once

#include <string>
#include <vector>

namespace pm {

struct GradeCell {
  enum class Kind { kText, kNumber };
  Kind kind = Kind::kText;
  std::string text;  // valid UTF-8: a name that was not is escaped before it gets here
  long long number = 0;

  static GradeCell Text(std::string text) { return {Kind::kText, std::move(text), 0}; }
  static GradeCell Number(long long number) { return {Kind::kNumber, "", number}; }
  friend bool operator==(const GradeCell&, const GradeCell&) = default;
};

struct GradeTable {
  std::string title;  // a workbook's sheet name
  std::vector<std::string> header;
  std::vector<std::vector<GradeCell>> rows;
  // Per column: drawn in a font of fixed width, where blanks line cells up (the tapes).
  std::vector<bool> fixed_width;
};

struct GradeBook {
  GradeTable grades;  // a row per file: the file, a column per task, the total, the reason
  GradeTable checks;  // a row per check run: the file, the task, the lines, the tapes, the verdict
};

}  // namespace pm
