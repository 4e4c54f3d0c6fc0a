/*
 * Holds SpokenPlace to its exact wording: a table pairs tape places with the sentence expected for
 * each, and a loop compares them.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/state.h"
#include "machine/tape_view.h"

namespace pm {
namespace {

struct SpokenCase {
  TapePlace place;
  std::string said;  // in the sources' English: the tests run without a translation
};

TEST(SpokenPlace, SaysTheCellWhatItHoldsAndTheCommandToCome) {
  // Cases without a command end after the cell's contents; the others add the command, and only
  // the jump names two addresses. The negative cell expects U+2212, the minus sign, not an ASCII
  // hyphen.
  const SpokenCase cases[] = {
      {{.cell = 0, .marked = false}, "Cell 0: empty."},
      {{.cell = 12, .marked = true}, "Cell 12: a mark."},
      {{.cell = -3, .marked = true}, "Cell \u22123: a mark."},
      {{.cell = 1, .marked = false, .command = 1, .code = OpLeft, .next = 2},
       "Cell 1: empty. Next: command 1, step left, then 2."},
      {{.cell = 1, .marked = false, .command = 2, .code = OpRight, .next = 3},
       "Cell 1: empty. Next: command 2, step right, then 3."},
      {{.cell = 2, .marked = true, .command = 3, .code = OpJump, .next = 4, .alt = 5},
       "Cell 2: a mark. Next: command 3, jump: to 4 if empty, to 5 if marked."},
      {{.cell = 0, .marked = false, .command = 4, .code = OpMark, .next = 9},
       "Cell 0: empty. Next: command 4, put a mark, then 9."},
      {{.cell = 0, .marked = true, .command = 5, .code = OpErase, .next = 1},
       "Cell 0: a mark. Next: command 5, erase the mark, then 1."},
      {{.cell = 7, .marked = false, .command = 6, .code = OpStop},
       "Cell 7: empty. Next: command 6, stop."},
      {{.cell = 0, .marked = false, .command = 8, .code = 0},
       "Cell 0: empty. Next: command 8, no command."},
  };
  // EXPECT_EQ, unlike ASSERT_EQ, lets the loop go on after a mismatch, so one run reports every
  // wrong sentence.
  for (const auto& [place, said] : cases) EXPECT_EQ(SpokenPlace(place), said);
}

}  // namespace
}  // namespace pm
