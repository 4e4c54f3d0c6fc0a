/*
 * Checks the text notation for tapes in both directions, from tables of cases. Each good picture
 * is parsed, compared cell by cell and by head position, and then written back in the writer's own
 * form, which may differ from the text read. Each bad one must be refused with a message that
 * contains the expected part, and must leave no cells behind.
 */
#include "catalogue/tape_notation.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

struct GoodPicture {
  const char* text;
  // 1 demands one cell in brackets and -1 refuses any; the good cases with 0 have none.
  int brackets;
  std::string cells;  // v and . one a cell
  // An index into the cells from 0, or -1 without a bracketed cell: in ".v[v]v" it is 2.
  int head;
  std::string written;  // as the writer puts it back
};

std::string CellsOf(const TapePicture& picture) {
  std::string out;
  for (bool marked : picture.marked) out += marked ? 'v' : '.';
  return out;
}

TEST(TapeNotation, ReadsCellsRunsAndTheHead) {
  // The written forms fix the writer's choice for runs: three equal cells are spelled out as
  // "vvv", while four become "v*4".
  const GoodPicture cases[] = {
      {"[v]", 1, "v", 0, "[v]"},
      {"[.]", 1, ".", 0, "[.]"},
      {".v[v]v", 1, ".vvv", 2, ".v[v]v"},
      {"v*3[.].*2v", 1, "vvv...v", 3, "vvv[.]..v"},
      {"v*5", 0, "vvvvv", -1, "v*5"},
      {"vvvv", -1, "vvvv", -1, "v*4"},
      {".*101", 0, std::string(101, '.'), -1, ".*101"},
      {"v*1", 0, "v", -1, "v"},
      {"[v]v*50", 1, std::string(51, 'v'), 0, "[v]v*50"},
  };
  for (const GoodPicture& c : cases) {
    TapePicture picture;
    std::string error;
    ASSERT_TRUE(ParseTapePicture(c.text, c.brackets, picture, error)) << c.text << ": " << error;
    EXPECT_EQ(CellsOf(picture), c.cells) << c.text;
    EXPECT_EQ(picture.head, c.head) << c.text;
    EXPECT_EQ(FormatTapePicture(picture), c.written) << c.text;
  }
}

struct BadPicture {
  const char* text;
  int brackets;
  const char* message;  // a part of it
};

TEST(TapeNotation, RefusesWhatIsNoTape) {
  const BadPicture cases[] = {
      {"[vv]", 1, "exactly one cell"},
      {"[]", 1, "exactly one cell"},
      {"[v", 1, "exactly one cell"},
      {"v]", 1, "\"]\" is not a cell"},
      {"[v][.]", 1, "two cells in brackets"},
      {"vv", 1, "no cell in brackets"},
      {"[v]", -1, "where none may stand"},
      {"x[v]", 1, "\"x\" is not a cell"},
      {"V[v]", 1, "\"V\" is not a cell"},
      {"[v] ", 1, "\" \" is not a cell"},
      {"", 0, "empty"},
      {"v*0", 0, "from 1"},
      {"v*", 0, "from 1"},
      {"v*01", 0, "from 1"},
      {"v*102", 0, "longer than the tape's 101 cells"},
      {"v*99999999999999999999", 0, "longer than the tape's"},
      {"v*100vv", 0, "longer than the tape's"},
      {"[v]*2", 1, "\"*\" is not a cell"},
  };
  for (const BadPicture& c : cases) {
    TapePicture picture;
    std::string error;
    EXPECT_FALSE(ParseTapePicture(c.text, c.brackets, picture, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    // The cells must be empty even when the text begins well, as in "[v" or "v*100vv".
    EXPECT_TRUE(picture.marked.empty()) << c.text;
  }
}

}  // namespace
}  // namespace pm
