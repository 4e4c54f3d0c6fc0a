/*
 * Checks the help screens by playing prepared keys to them and comparing the whole screen, text
 * and colours, with the expected pages. A test queues its keys first and then calls the help
 * function, which runs until it has read the key that ends it. The scripted console keeps a
 * picture of the screen at each wait for a key, so pages already replaced can still be examined.
 * The final screen, the cursor, the colour and the last key are checked afterwards.
 */
#include "help/help.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "support/by_name.h"
#include "support/help_pages_expected.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::Key;
using test::RowText;
using test::ScriptedConsole;

// In a text attribute the high half is the background and the low half the foreground: 7 is light
// grey, 1 blue. In 0xF0 the top bit adds blinking to the same grey, with black text.
constexpr std::uint8_t kBlueOnGrey = 0x71;
constexpr std::uint8_t kBlinkingBlackOnGrey = 0xF0;

std::size_t Glyphs(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Every row of the screen against the page: its text from column 1, blue on light grey,
// the rows after `plain_rows` blinking black where their text stands.
void ExpectPage(const TextScreen& screen, std::span<const std::string> page,
                std::size_t plain_rows) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    // Rows below the end of the page must be blank, yet still blue on grey.
    const std::string text = i < page.size() ? page[i] : "";
    EXPECT_EQ(RowText(screen, row), test::Padded(text)) << "row " << row;
    // Counted in characters, since a Cyrillic letter takes two bytes but one column. With
    // plain_rows 22, row 23 is the first that can blink.
    const std::size_t prompt_end = i < page.size() && i >= plain_rows ? Glyphs(text) : 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool prompt = static_cast<std::size_t>(column) <= prompt_end;
      ASSERT_EQ(screen.At(column, row).attr, prompt ? kBlinkingBlackOnGrey : kBlueOnGrey)
          << "column " << column << " row " << row;
    }
  }
}

struct Help : testing::Test {
  ScriptedConsole con;
  MachineState st;
  // Built from the two members above, so it has to be declared after them.
  Context ctx{con, st};

  void ExpectReturn(int column, int row, std::uint8_t attr) {
    EXPECT_EQ(con.Screen().CursorColumn(), column);
    EXPECT_EQ(con.Screen().CursorRow(), row);
    EXPECT_EQ(con.Screen().TextAttribute, attr);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
  const TextScreen& AtKeyWait(std::size_t n) { return con.KeyWaits().at(n)->screen; }
};

TEST_F(Help, IntroShowsBothPagesForAnyKeyThenReturnsOnAnyKey) {
  con.SetBackground(1);  // the page clears in whatever colours are in effect
  con.Press(Key{'x'}).Press(Key{'q'});
  ShowIntro(ctx);
  ExpectPage(AtKeyWait(0), expected::kIntroPage1, 22);
  ExpectPage(AtKeyWait(1), expected::kIntroPage2, 17);
  ExpectPage(con.Screen(), expected::kIntroPage2, 17);
  ExpectReturn(1, 19, kBlinkingBlackOnGrey);
  // The last key read stays in the state: 'q' from page two, not the 'x' that turned page one.
  EXPECT_EQ(st.Help.HelpKey, 'q');
}

TEST_F(Help, IntroEscOnFirstPageReturnsAtOnce) {
  con.Press(test::kEsc);
  ShowIntro(ctx);
  ExpectPage(con.Screen(), expected::kIntroPage1, 22);
  ExpectReturn(1, 25, kBlinkingBlackOnGrey);
  EXPECT_EQ(con.KeyWaits().size(), 1u);
}

TEST_F(Help, IntroKeyWithoutCharacterShowsPageTwoWhichTakesItsScanCode) {
  // F1 comes as two bytes, 0 and then 59, so a single press answers both pages.
  con.Press(test::kF1);
  ShowIntro(ctx);
  ExpectPage(con.Screen(), expected::kIntroPage2, 17);
  EXPECT_EQ(st.Help.HelpKey, 59);
  ExpectReturn(1, 19, kBlinkingBlackOnGrey);
}

TEST_F(Help, MainMenuHelpEscOnFirstPage) {
  con.Press(test::kEsc);
  HelpMainMenu(ctx);
  ExpectPage(con.Screen(), expected::kHelpMainMenuPage1, 17);
  ExpectReturn(1, 20, kBlinkingBlackOnGrey);
}

TEST_F(Help, MainMenuHelpSecondPageWaitsForEscOnly) {
  // As bytes these are 2 + 1 + 1 + 1 + 2 + 1 = 8, F1 and Down giving two each, hence eight waits:
  // one on page one and seven on page two.
  con.Press({test::kF1, Key{'a'}, test::kEnter, test::kSpace, test::kDown, test::kEsc});
  HelpMainMenu(ctx);
  ExpectPage(AtKeyWait(0), expected::kHelpMainMenuPage1, 17);
  // F1's 0 turned the page; its 59 and every other byte until ESC were read and ignored.
  ASSERT_EQ(con.KeyWaits().size(), 8u);
  for (std::size_t n = 1; n < 8; ++n) ExpectPage(AtKeyWait(n), expected::kHelpMainMenuPage2, 19);
  ExpectReturn(1, 21, kBlinkingBlackOnGrey);
}

// The pages differ in length, so a case carries a pointer and a size, joined again into a span by
// the test.
struct SinglePageCase {
  const char* name;
  void (*show)(Context&);
  const std::string* rows;
  std::size_t size, plain_rows;
  int cursor_row;
  std::uint8_t attr;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes.
void PrintTo(const SinglePageCase& c, std::ostream* os) {
  *os << c.name;
}

class SinglePageHelp : public testing::TestWithParam<SinglePageCase> {};

TEST_P(SinglePageHelp, ShowsItsPageAndLeavesOnEscOnly) {
  const SinglePageCase& c = GetParam();
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  // ';' has code 59, the same as F1's second byte, and neither may close the page. F1 counts
  // twice, so the five keys make six waits.
  con.Press({Key{'x'}, test::kEnter, test::kF1, Key{';'}, test::kEsc});
  c.show(ctx);
  ASSERT_EQ(con.KeyWaits().size(), 6u);
  for (const auto* wait : con.KeyWaits())
    ExpectPage(wait->screen, std::span(c.rows, c.size), c.plain_rows);
  EXPECT_EQ(con.Screen().CursorColumn(), 1);
  EXPECT_EQ(con.Screen().CursorRow(), c.cursor_row);
  EXPECT_EQ(con.Screen().TextAttribute, c.attr);
  EXPECT_EQ(st.Help.HelpKey, 27);
}

INSTANTIATE_TEST_SUITE_P(
    Help, SinglePageHelp,
    testing::Values(
        SinglePageCase{"ModesMenu", HelpModesMenu, expected::kHelpModesMenuPage.data(),
                       expected::kHelpModesMenuPage.size(), 13, 15, kBlinkingBlackOnGrey},
        SinglePageCase{"RunModes", HelpRunModes, expected::kHelpRunModesPage.data(),
                       expected::kHelpRunModesPage.size(), 8, 9, kBlueOnGrey},
        SinglePageCase{"InitialData", HelpInitialData, expected::kHelpInitialDataPage.data(),
                       expected::kHelpInitialDataPage.size(), 8, 10, kBlinkingBlackOnGrey}),
    test::ByName());

}  // namespace
}  // namespace pm
