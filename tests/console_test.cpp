#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::Key;
using test::RowText;
using test::ScriptedConsole;

struct LineCase {
  const char* name;
  std::vector<Key> keys;  // Enter is pressed after them
  std::string returned;   // code-page bytes
  std::string echoed;     // row 1 as UTF-8, unpadded
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of a dump of the
// struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadTextLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadTextLine, ReturnsAndEchoes) {
  const LineCase& c = GetParam();
  ScriptedConsole con;
  for (Key k : c.keys) con.Press(k);
  con.Press(test::kEnter);
  con.MoveCursor(1, 1);
  EXPECT_EQ(con.ReadTextLine(), c.returned);
  EXPECT_EQ(RowText(con.Screen(), 1), test::Padded(c.echoed));
  EXPECT_EQ(con.Screen().CursorColumn(), 1) << "Enter echoes a line end";
  EXPECT_EQ(con.Screen().CursorRow(), 2);
  EXPECT_EQ(con.KeysLeft(), 0u);
}

// The cast keeps bytes above 127 positive where char is signed: "П" arrives as 143, not as a
// negative number.
std::vector<Key> Typed(std::string_view bytes) {
  std::vector<Key> keys;
  for (char b : bytes) keys.push_back({static_cast<std::uint8_t>(b)});
  return keys;
}

std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// F1 arrives as two bytes, 0 and then scan code 59, which is also ';'. The line must therefore
// drop both bytes: treating the second as typed text would give "a;b" instead of "ab".
INSTANTIATE_TEST_SUITE_P(
    Console, ReadTextLine,
    testing::Values(
        LineCase{"EnterAlone", {}, "", ""}, LineCase{"Plain", Typed("abc"), "abc", "abc"},
        LineCase{"Cyrillic", Typed("Прог"_cp), std::string("Прог"_cp), "Прог"},
        LineCase{"BackspaceDropsAndWipesOne", Join(Typed("abc"), {test::kBackspace}), "ab", "ab"},
        LineCase{"BackspaceOnEmptyLine", Join({test::kBackspace}, Typed("x")), "x", "x"},
        LineCase{"EscDropsAll", Join(Join(Typed("abc"), {test::kEsc}), Typed("d")), "d", "d"},
        LineCase{"KeysWithoutCharacterIgnored",
                 Join(Join(Typed("a"), {test::kF1, test::kLeft, test::kDown}), Typed("b")), "ab",
                 "ab"},
        LineCase{"TabAndControlBytesIgnored",
                 Join(Typed("a"), {test::kTab, Key{1}, Key{26}, Key{7}, Key{10}}), "a", "a"}),
    test::ByName());

TEST(ReadTextLineLimit, TakesAtMost126Bytes) {
  ScriptedConsole con;
  con.Type(std::string(130, 'x')).Press(test::kEnter);
  con.MoveCursor(1, 1);
  EXPECT_EQ(con.ReadTextLine(), std::string(126, 'x'));
  // 126 bytes echoed: row 1 full, 46 on row 2; the four beyond were neither taken nor shown.
  EXPECT_EQ(RowText(con.Screen(), 2), test::Padded(std::string(46, 'x')));
  EXPECT_EQ(con.Screen().CursorRow(), 3);
}

// A line that wraps onto the next row, or scrolls the screen, is wiped wherever its bytes
// stand; the cursor goes back to where the first byte was echoed.
struct WrappedWipe {
  const char* name;
  // From column 48, 33 of the 40 bytes fill row 18 and 7 go to row 19. From column 60 of row 25,
  // 21 fit and the other 19 scroll the screen, so the line's start moves up to row 24.
  int column, row;         // where the line starts
  std::vector<Key> erase;  // after 40 bytes
  int cursor_column, cursor_row;
};

TEST(ReadTextLineWipe, ErasesAcrossTheWrap) {
  const std::vector<Key> backspaces(40, test::kBackspace);
  const WrappedWipe cases[] = {
      {"EscFromRow18", 48, 18, {test::kEsc}, 48, 18},
      {"BackspacesFromRow18", 48, 18, backspaces, 48, 18},
      {"EscAfterAScroll", 60, 25, {test::kEsc}, 60, 24},
      {"BackspacesAfterAScroll", 60, 25, backspaces, 60, 24},
  };
  for (const WrappedWipe& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    con.MoveCursor(1, 10);
    con.WriteText("above");
    con.Type(std::string(40, 'n'));
    for (Key k : c.erase) con.Press(k);
    con.Press(test::kEnter);
    con.MoveCursor(c.column, c.row);
    // The wipe has to be looked at while ReadTextLine is still running, since Enter then moves the
    // cursor on. This hook runs inside that call, once only Enter is left in the queue.
    con.on_key_wait = [&] {
      if (con.KeysLeft() != 1) return;  // just before Enter
      for (int row = 17; row <= 25; ++row) EXPECT_EQ(RowText(con.Screen(), row), test::Padded(""));
      EXPECT_EQ(con.Screen().CursorColumn(), c.cursor_column);
      EXPECT_EQ(con.Screen().CursorRow(), c.cursor_row);
    };
    EXPECT_EQ(con.ReadTextLine(), "");
    // The scroll moved "above" from row 10 to row 9. Enter on row 24 only steps down to row 25, so
    // there is no second scroll.
    EXPECT_EQ(RowText(con.Screen(), c.row == 25 ? 9 : 10), test::Padded("above"));
  }
}

TEST(ConsoleOutput, WriteNumberIsSignedDecimalWithoutWidth) {
  ScriptedConsole con;
  con.WriteNumber(0);
  con.WriteChar(' ');
  con.WriteNumber(-16);
  con.WriteChar(' ');
  con.WriteNumber(32767);
  EXPECT_EQ(RowText(con.Screen(), 1), test::Padded("0 -16 32767"));
}

// Starting at column 5 of row 3 shows both halves of the line end: the return brings the column to
// 1, the feed brings the row to 4.
TEST(ConsoleOutput, ByteSevenBeepsAndLineEndIsCarriageReturnLineFeed) {
  ScriptedConsole con;
  con.MoveCursor(5, 3);
  con.WriteChar(7);
  EXPECT_EQ(con.Beeps(), 1);
  con.WriteLineEnd();
  EXPECT_EQ(con.Screen().CursorColumn(), 1);
  EXPECT_EQ(con.Screen().CursorRow(), 4);
}

TEST(ScriptedConsoleClock, KeysArriveAtTheirTimesAndPausesAdvanceTheClock) {
  ScriptedConsole con;
  con.At(1000).Press(test::kEsc);
  EXPECT_FALSE(con.KeyWaiting());
  con.PauseMs(500);
  EXPECT_FALSE(con.KeyWaiting());
  con.PauseMs(500);
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.WaitKey(), 27);
  EXPECT_EQ(con.Now(), 1000);
  // The only scripted key is already taken, so a further wait ends the script instead of blocking
  // forever.
  EXPECT_THROW(con.WaitKey(), test::ScriptEnded);
}

// Nothing pauses before the first wait, so WaitKey itself moves the clock to 250. The tone's start
// and its length of 1000 are then measured on that same clock.
TEST(ScriptedConsoleClock, WaitKeyBlocksUntilTheKeysTimeAndTonesAreLogged) {
  ScriptedConsole con;
  con.At(250).Press(test::kF1);
  EXPECT_EQ(con.WaitKey(), 0);
  EXPECT_EQ(con.Now(), 250);
  EXPECT_TRUE(con.KeyWaiting()) << "the scan code of F1 still waits";
  EXPECT_EQ(con.WaitKey(), 59);
  con.StartTone(2000);
  con.PauseMs(1000);
  con.StopTone();
  ASSERT_EQ(con.Tones().size(), 1u);
  EXPECT_EQ(con.Tones()[0].hz, 2000);
  EXPECT_EQ(con.Tones()[0].start_ms, 250);
  EXPECT_EQ(con.Tones()[0].length_ms, 1000);
}

TEST(ScriptedConsoleClock, PollingWithoutKeysEndsOnceIdle) {
  ScriptedConsole con;
  con.SetIdleLimitMs(2000);
  EXPECT_THROW(
      {
        for (;;) {
          con.KeyWaiting();
          con.PauseMs(500);
        }
      },
      test::ScriptEnded);
  // The limit of 2000 plus one polling step of 500, as the idle time may be noticed only after the
  // pause that passes it.
  EXPECT_LE(con.Now(), 2500);
}

}  // namespace
}  // namespace pm
