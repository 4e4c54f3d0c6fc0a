/*
 * Runs a table of texts through Printable and checks two things in each row: control bytes and
 * bytes that form no valid UTF-8 come out as visible escapes while other text passes unchanged,
 * and a second pass changes nothing.
 */
#include "platform/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

struct PrintableCase {
  const char* what;
  std::string text;
  std::string shown;
};

TEST(Printable, EscapesWhatATerminalWouldTakeAsACommand) {
  const PrintableCase cases[] = {
      {"plain text", "tasks.pmc", "tasks.pmc"},
      {"Cyrillic and glyphs", "задачи ← ♪.pmc", "задачи ← ♪.pmc"},
      {"a title sequence", "\033]0;owned\a", "\\e]0;owned\\x07"},
      {"a clear sequence", "\033[2J", "\\e[2J"},
      {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"delete", "a\x7f", "a\\x7f"},
      {"a C1 control in UTF-8 (CSI)",
       "a\xc2\x9b"
       "2J",
       "a\\xc2\\x9b2J"},
      {"a lone byte of no UTF-8",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"a sequence cut at the end", "a\xd0", "a\\xd0"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const PrintableCase& c : cases) {
    EXPECT_EQ(Printable(c.text), c.shown) << c.what;
    // This holds because the backslash itself is never escaped: "\\e[2J" is plain ASCII to the
    // second pass.
    EXPECT_EQ(Printable(Printable(c.text)), c.shown) << c.what << ": escaped twice";
  }
}

}  // namespace
}  // namespace pm
