/*
 * Checks the drawing helpers, the key reader and the two item selectors against a console that
 * plays queued keys and keeps a snapshot of the screen for each wait. A test queues its keys
 * first, calls the function with a Context over that console and a MachineState, then looks at the
 * result, the cells and the state's flags. One table drives both selectors through a shared test
 * body, while F1 has its own test because it ends a selector with the help page still showing.
 */
#include "shell/kit.h"

#include <gtest/gtest.h>

#include <vector>

#include "help/help.h"
#include "support/by_name.h"
#include "support/help_pages_expected.h"
#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::Key;
using test::RowText;
using test::ScriptedConsole;

struct Kit : testing::Test {
  ScriptedConsole con;
  MachineState st;
  // Must stay below con and st: members are initialised in declaration order, and ctx is built
  // from both.
  Context ctx{con, st};
};

TEST_F(Kit, DrawFrameDrawsEdgesThenCornersAndLeavesTheInside) {
  // The text goes in before the frame is drawn, so row 8 shows that DrawFrame writes the sides at
  // columns 20 and 60 and leaves columns 21 to 59 alone.
  con.MoveCursor(22, 8);
  con.WriteText("inside");
  DrawFrame(ctx, 20, 6, 60, 15);
  EXPECT_EQ(RowText(con.Screen(), 6),
            test::Padded("                   ┌───────────────────────────────────────┐"));
  EXPECT_EQ(RowText(con.Screen(), 8),
            test::Padded("                   │ inside                                │"));
  EXPECT_EQ(RowText(con.Screen(), 15),
            test::Padded("                   └───────────────────────────────────────┘"));
}

TEST_F(Kit, FillScreenPaintsColumnByColumnWithItsPause) {
  // Background 15 ends up as 7 in the cells: the expected 0x70 is background 7 with foreground 0.
  con.SetBackground(15);
  con.SetForeground(0);
  FillScreen(ctx, 10);
  const auto& waits = con.Waits();
  ASSERT_EQ(waits.size(), 80u);
  EXPECT_EQ(con.Now(), 800);
  // After the pause of column 40: columns 1..40 painted, 41.. not yet.
  const TextScreen& mid = waits[39].screen;
  // waits counts from 0, so entry 39 is the pause of column 40. The bottom cell of that column is
  // painted while the top cell of column 41 is not: a whole column is filled before its pause.
  EXPECT_EQ(mid.At(40, 25).attr, 0x70);
  EXPECT_EQ(mid.At(41, 1).attr, StartAttribute);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(con.Screen().At(column, row), (Cell{' ', 0x70}));
  // The last blank scrolled the screen; the cursor rests on the last row.
  EXPECT_EQ(con.Screen().CursorColumn(), 1);
  EXPECT_EQ(con.Screen().CursorRow(), 25);
}

TEST_F(Kit, FillScreenWithoutPauseNeverWaits) {
  FillScreen(ctx, 0);
  EXPECT_TRUE(con.Waits().empty());
}

TEST_F(Kit, ReadKeyCodeGivesScanCodesAndCharactersAlike) {
  // Keys without a character arrive as 0 and a scan code, and ReadKeyCode returns the scan code
  // alone. Up therefore gives 72, just like the letter H, and a caller cannot tell them apart.
  const std::vector<std::pair<Key, int>> cases = {
      {test::kUp, 72}, {Key{'H'}, 72},    {test::kDown, 80},  {Key{'P'}, 80},     {test::kF1, 59},
      {Key{';'}, 59},  {test::kLeft, 75}, {test::kRight, 77}, {test::kEnter, 13}, {Key{'h'}, 'h'},
  };
  for (const auto& [key, code] : cases) con.Press(key);
  for (const auto& [key, code] : cases) EXPECT_EQ(ReadKeyCode(ctx), code);
  EXPECT_EQ(con.KeysLeft(), 0u);
}

struct SelectorCase {
  const char* name;
  bool speed;  // SelectSpeed rather than SelectItem
  std::vector<Key> keys;
  int result;
  int arrow_row;  // where the arrows stand when it returns
};

void PrintTo(const SelectorCase& c, std::ostream* os) {
  *os << c.name;
}

class Selectors : public testing::TestWithParam<SelectorCase> {};

TEST_P(Selectors, ResultAndPointer) {
  const SelectorCase& c = GetParam();
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  for (Key k : c.keys) con.Press(k);
  const int result = c.speed ? SelectSpeed(ctx, HelpRunModes) : SelectItem(ctx, ShowContextHelp);
  EXPECT_EQ(result, c.result);
  const int left = c.speed ? 48 : 25, right = c.speed ? 74 : 53;
  const int first = c.speed ? 14 : 10;
  // Both item rows are checked, so an arrow left behind on the row the pointer came from fails the
  // test as well.
  for (int row : {first, first + 2}) {
    const bool here = row == c.arrow_row;
    EXPECT_EQ(con.Screen().At(left, row).byte, here ? 16 : ' ') << "row " << row;
    EXPECT_EQ(con.Screen().At(right, row).byte, here ? 17 : ' ') << "row " << row;
  }
  EXPECT_EQ(con.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, Selectors,
    testing::Values(
        SelectorCase{"EnterOnFirst", false, {test::kEnter}, 5, 10},
        SelectorCase{"DownThenEnter", false, {test::kDown, test::kEnter}, 6, 12},
        SelectorCase{"UpFromFirstWraps", false, {test::kUp, test::kEnter}, 6, 12},
        SelectorCase{"DownTwiceComesBack", false, {test::kDown, test::kDown, test::kEnter}, 5, 10},
        SelectorCase{"CharacterTwinsMove", false, {Key{'P'}, test::kEnter}, 6, 12},
        SelectorCase{"UpperHMovesToo", false, {Key{'H'}, test::kEnter}, 6, 12},
        SelectorCase{"LowerCaseChangesNothing", false, {Key{'h'}, Key{'p'}, test::kEnter}, 5, 10},
        SelectorCase{"OtherKeysChangeNothing",
                     false,
                     {test::kLeft, test::kRight, test::kSpace, Key{'x'}, test::kHome, test::kEnter},
                     5,
                     10},
        SelectorCase{"EscOnSecond", false, {test::kDown, test::kEsc}, 27, 12},
        SelectorCase{"SpeedEnterOnFirst", true, {test::kEnter}, 7, 14},
        SelectorCase{"SpeedDownThenEnter", true, {test::kDown, test::kEnter}, 8, 16},
        SelectorCase{"SpeedEsc", true, {test::kEsc}, 27, 14}),
    test::ByName());

TEST_F(Kit, EscSetsEscPressedOnlyInSelectItem) {
  con.Press(test::kEsc).Press(test::kEsc);
  // SelectSpeed goes first because both calls share st: once SelectItem has set EscPressed, the
  // check that SelectSpeed leaves it alone would fail.
  EXPECT_EQ(SelectSpeed(ctx, HelpRunModes), kSelectorEsc);
  EXPECT_FALSE(st.EscPressed);
  EXPECT_EQ(SelectItem(ctx, ShowContextHelp), kSelectorEsc);
  EXPECT_TRUE(st.EscPressed);
}

// F1 shows the help that HelpContext names; the selector then returns 11 at once.
TEST(KitHelp, F1ShowsTheHelpOfTheContext) {
  struct Case {
    int help_context;
    bool speed;
    // Screen rows count from 1 and page lines from 0, so row 4 goes with index 3.
    int row;
    std::string text;
  };
  const Case cases[] = {
      {2, false, 4, expected::kHelpMainMenuPage1[3]},
      {3, false, 1, expected::kHelpModesMenuPage[0]},
      {4, false, 1, expected::kHelpRunModesPage[0]},
      {2, true, 1, expected::kHelpRunModesPage[0]},  // the speed menu's help, whatever the context
      {3, true, 1, expected::kHelpRunModesPage[0]},
  };
  for (const Case& c : cases) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    st.HelpContext = static_cast<std::int16_t>(c.help_context);
    // The help page takes the ESC. The selector then returns without redrawing its menu, so the
    // page is still there to compare.
    con.Press(test::kF1).Press(test::kEsc);
    EXPECT_EQ(c.speed ? SelectSpeed(ctx, HelpRunModes) : SelectItem(ctx, ShowContextHelp),
              kSelectorHelp);
    EXPECT_EQ(RowText(con.Screen(), c.row), test::Padded(c.text))
        << "context " << c.help_context << (c.speed ? " speed" : "");
    EXPECT_FALSE(st.EscPressed) << "the ESC that left the help is not the menu's";
  }
}

}  // namespace
}  // namespace pm
