#include "platform/problem.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

struct ProblemCase {
  const char* what;
  Problem problem;
  std::string text;  // as a report quotes it; the line for stderr is the same with the prefix
};

TEST(Problem, OneLineWithThePlaceThePrefixAndEscapes) {
  const ProblemCase cases[] = {
      {"a line of a file", {"tasks.pmc", 12, "bad"}, "tasks.pmc:12: bad"},
      {"the file as a whole",
       {"tasks.pmc", 0, "larger than 1 MiB"},
       "tasks.pmc: larger than 1 MiB"},
      {"no file", {"", 0, "internal fault"}, "internal fault"},
      {"a line of a text of no file", {"", 3, "not UTF-8"}, "3: not UTF-8"},
      {"a name that would retitle the terminal",
       {"\033]0;owned\a.pmc", 2, "bad"},
       "\\e]0;owned\\x07.pmc:2: bad"},
      {"a text that would clear it", {"a.pmc", 0, "x\033[2J\ny"}, "a.pmc: x\\e[2J\\ny"},
      {"a text its maker quoted already stays as it is",
       {"a.pmc", 1, "unknown option -\\e]0;owned\\x07"},
       "a.pmc:1: unknown option -\\e]0;owned\\x07"},
      {"Cyrillic stays", {"задачи.pmc", 0, "файл открыт"}, "задачи.pmc: файл открыт"},
  };
  for (const ProblemCase& c : cases) {
    EXPECT_EQ(ProblemText(c.problem), c.text) << c.what;
    // c.text is already escaped, so the line feed added here is the only raw one.
    EXPECT_EQ(ProblemLine(c.problem), "postmachine: " + c.text + "\n") << c.what;
  }
}

TEST(Problem, PlaceAlone) {
  EXPECT_EQ(PlaceText("a.pmc", 7), "a.pmc:7");
  EXPECT_EQ(PlaceText("a.pmc", 0), "a.pmc");
  EXPECT_EQ(PlaceText("", 0), "");
  EXPECT_EQ(PlaceText("\t.pmc", 1), "\\t.pmc:1");
}

}  // namespace
}  // namespace pm
