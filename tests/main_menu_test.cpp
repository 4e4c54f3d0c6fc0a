/*
 * Plays the whole program with scripted keys, from the opening sweep to the farewell, and compares
 * the screen and the machine state at chosen waits. Scripts for a full run start with a key for
 * the introduction, which comes before the main menu. Waits are found by index, and a key without
 * a character uses up two of them, so adding or removing a key shifts every later index. A few
 * tests call MainMenu directly to look at its result or its help alone.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/add_one.h"
#include "support/help_pages_expected.h"
#include "support/program_run.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Compose;
using test::Key;
using test::Repeat;
using test::RowText;
using test::ScriptedConsole;

// The high digit is the background, 1 for blue, and the low digit the foreground, 14 for yellow.
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr long kSweepMs = 800;

const std::string kFrameTop = Compose({{20, "┌" + Repeat("─", 39) + "┐"}});
const std::string kFrameBottom = Compose({{20, "└" + Repeat("─", 39) + "┘"}});
const std::string kFrameSides = Compose({{20, "│"}, {60, "│"}});

// The main menu's 25 rows with the pointer on item row 10 or 12.
std::vector<std::string> MainMenuRows(int pointer_row) {
  std::vector<std::string> rows(25, Compose({}));
  // The sides go in first for all rows between the borders; the title and the items then replace
  // whole rows, so this loop has to run before them. Screen row r is rows[r - 1]: rows[5] is row 6
  // and rows[14] is row 15.
  for (int r = 7; r <= 14; ++r) rows[static_cast<std::size_t>(r - 1)] = kFrameSides;
  rows[5] = kFrameTop;
  rows[14] = kFrameBottom;
  rows[7] = Compose({{20, "│"}, {32, "ВАРИАНТЫ РАБОТЫ:"}, {60, "│"}});
  auto item = [&](int row, std::string_view text) {
    const bool here = row == pointer_row;
    rows[static_cast<std::size_t>(row - 1)] =
        Compose({{20, "│"}, {25, here ? "►" : " "}, {32, text}, {53, here ? "◄" : " "}, {60, "│"}});
  };
  item(10, "Готовая пpогpамма");
  item(12, "Ввод пpогpаммы");
  rows[17] = Compose({{32, "ESC-выход в DOS"}});
  rows[19] = Compose({{34, "F1-помощь"}});
  return rows;
}

// Compares the text of every row and the attribute of every cell. The ASSERT leaves only this
// function at the first wrong colour; the calling test goes on.
void ExpectMainMenu(const TextScreen& screen, int pointer_row) {
  const std::vector<std::string> rows = MainMenuRows(pointer_row);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(screen, row), rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.At(column, row).attr, kYellowOnBlue) << column << ", " << row;
  }
}

struct Program : testing::Test {
  ScriptedConsole con;
  MachineState st;

  // The outcome's returned is false when the keys run out while the program still asks for one, as
  // after a lone ESC that only leaves the introduction.
  test::Outcome Run() { return test::RunWholeProgram(con, st); }
  const TextScreen& AtKeyWait(std::size_t n) { return con.KeyWaits().at(n)->screen; }
};

TEST_F(Program, StartsWithTheSweepThenTheIntroThenTheMainMenu) {
  // What the terminal showed before the start: the sweep paints over it column by column.
  for (int row = 1; row <= 24; ++row) {
    // Row 25 is left out: a character written in its last column would scroll the screen and move
    // the rows above.
    con.MoveCursor(1, row);
    con.WriteText(std::string(80, '#'));
  }
  con.Press(test::kEsc);  // leaves the introduction at its first page
  const test::Outcome outcome = Run();
  EXPECT_FALSE(outcome.returned);
  const auto& waits = con.Waits();
  // 80 pauses of the sweep, then one key wait each for the introduction and the menu.
  ASSERT_GE(waits.size(), 82u);
  for (std::size_t i = 0; i < 80; ++i) {
    ASSERT_EQ(waits[i].kind, ScriptedConsole::WaitKind::Pause);
    ASSERT_EQ(waits[i].ms, 10);
    // Column i + 1 is painted black on light grey at its pause, the next not yet.
    const int column = static_cast<int>(i) + 1;
    EXPECT_EQ(waits[i].screen.At(column, 13).attr, 0x70);
    EXPECT_EQ(waits[i].screen.At(column, 13).byte, ' ');
    if (i < 79) {
      EXPECT_EQ(waits[i].screen.At(column + 1, 13).attr, StartAttribute);
      EXPECT_EQ(waits[i].screen.At(column + 1, 13).byte, '#') << "column " << column + 1;
    }
  }
  // The ESC was queued before the start, yet the first key is asked for only after all 80 pauses
  // of 10 ms.
  EXPECT_EQ(con.KeyWaits()[0]->at_ms, kSweepMs);
  EXPECT_EQ(RowText(AtKeyWait(0), 1), test::Padded(expected::kIntroPage1[0]));
  ExpectMainMenu(AtKeyWait(1), 10);
  EXPECT_EQ(st.HelpContext, 2);
  EXPECT_EQ(st.CurSlot, 1);
}

TEST_F(Program, IntroSecondPageAlsoLeadsToTheMainMenu) {
  // The first key turns to the second page and the next one leaves it, so the menu's own wait is
  // the third.
  con.Press({Key{'a'}, Key{'b'}});
  Run();
  ASSERT_EQ(con.KeyWaits().size(), 3u);
  EXPECT_EQ(RowText(AtKeyWait(1), 1), test::Padded(expected::kIntroPage2[0]));
  ExpectMainMenu(AtKeyWait(2), 10);
}

TEST_F(Program, EscInTheMainMenuSaysGoodbyeForOneSecondAndEndsWithZero) {
  // The second ESC is held back until 5000 ms, so the farewell starts at a known time and its 1000
  // ms end at 6000.
  con.Press(test::kEsc).At(5000).Press(test::kEsc);
  const test::Outcome outcome = Run();
  ASSERT_TRUE(outcome.returned);
  EXPECT_EQ(outcome.exit_code, 0);
  const auto& last = con.Waits().back();
  EXPECT_EQ(last.kind, ScriptedConsole::WaitKind::Pause);
  EXPECT_EQ(last.ms, 1000);
  EXPECT_EQ(last.at_ms, 5000);
  EXPECT_EQ(con.Now(), 6000);
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 13 ? Compose({{30, "G O O D   B Y E"}}) : Compose({});
    EXPECT_EQ(RowText(con.Screen(), row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(con.Screen().At(column, row).attr, kYellowOnBlue);
  }
}

TEST_F(Program, PointerMovesWithArrowsAndTheirCharacterTwins) {
  con.Press(test::kEsc).Press({test::kDown, test::kUp, Key{'P'}, Key{'H'}, test::kEsc});
  Run();
  const auto waits = con.KeyWaits();
  // Waits: intro, menu, then after Down's 0 its scan code, and so on.
  ExpectMainMenu(AtKeyWait(1), 10);
  // Down takes waits 1 and 2, Up 3 and 4, P only 5 and H only 6, so the effect of each shows at
  // the wait after its last byte.
  ExpectMainMenu(AtKeyWait(3), 12);  // after Down
  ExpectMainMenu(AtKeyWait(5), 10);  // after Up
  ExpectMainMenu(AtKeyWait(6), 12);  // after "P"
  ExpectMainMenu(AtKeyWait(7), 10);  // after "H"
}

TEST_F(Program, IgnoredKeysLeaveTheMenuAsItWas) {
  con.Press(test::kEsc).Press(test::kDown);
  con.Press({Key{'h'}, Key{'p'}, Key{'x'}, test::kLeft, test::kRight, test::kSpace, test::kTab,
             Key{0xA0}, test::kHome, Key{1}});
  con.Press(test::kEsc);
  Run();
  const auto waits = con.KeyWaits();
  ASSERT_GE(waits.size(), 5u);
  // Wait 0 is the introduction and waits 1 and 2 take Down's two bytes, so 3 is the first with the
  // pointer on row 12. Waits between the two bytes of an arrow are compared too.
  for (std::size_t n = 3; n + 1 < waits.size(); ++n) ExpectMainMenu(waits[n]->screen, 12);
  // The farewell's first letter shows that ESC still worked after all the ignored keys.
  EXPECT_EQ(con.Screen().At(30, 13).byte, 'G');
}

TEST_F(Program, F1ShowsTheMainMenuHelpThenTheMenuAnewOnItsFirstItem) {
  con.Press(test::kEsc).Press({test::kDown, test::kF1});
  con.Press(test::kEsc);                                  // leaves the help on its first page
  con.Press({Key{';'}, Key{'x'}, Key{'y'}, test::kEsc});  // ";" is F1: both help pages
  con.Press(test::kEsc);
  const test::Outcome outcome = Run();
  EXPECT_TRUE(outcome.returned);
  const auto waits = con.KeyWaits();
  ASSERT_EQ(waits.size(), 11u);
  // Waits: intro; menu (Down's two bytes, F1's two); help; menu; help page 1, page 2 twice; menu.
  EXPECT_EQ(RowText(waits[5]->screen, 4), test::Padded(expected::kHelpMainMenuPage1[3]));
  ExpectMainMenu(waits[6]->screen, 10);
  EXPECT_EQ(RowText(waits[7]->screen, 4), test::Padded(expected::kHelpMainMenuPage1[3]));
  // The y does not leave the second page, so the page is seen at waits 8 and 9, and the ESC taken
  // at 9 leads back to the menu.
  EXPECT_EQ(RowText(waits[8]->screen, 3), test::Padded(expected::kHelpMainMenuPage2[2]));
  EXPECT_EQ(RowText(waits[9]->screen, 3), test::Padded(expected::kHelpMainMenuPage2[2]));
  ExpectMainMenu(waits[10]->screen, 10);
}

TEST_F(Program, MainMenuOpensItsOwnHelpWhateverContextCameBefore) {
  Context ctx{con, st};
  // Context 4 belongs to the run modes' help, so the check below fails if MainMenu does not set
  // its own before F1 is handled.
  st.HelpContext = 4;
  con.Press({test::kF1, test::kEsc, test::kEnter});
  std::int16_t choice = 0;
  MainMenu(ctx, choice);
  EXPECT_EQ(choice, kChoiceReadyProgram);
  EXPECT_EQ(RowText(AtKeyWait(2), 4), test::Padded(expected::kHelpMainMenuPage1[3]));
}

TEST_F(Program, MainMenuResults) {
  struct Case {
    std::vector<Key> keys;
    int choice;
  };
  const Case cases[] = {{{test::kEnter}, 1}, {{test::kDown, test::kEnter}, 2}, {{test::kEsc}, 23}};
  for (const Case& c : cases) {
    // These hide the fixture's members, so no case sees keys or flags from the one before.
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    for (Key k : c.keys) con.Press(k);
    std::int16_t choice = 0;
    MainMenu(ctx, choice);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(st.EscPressed, c.choice == 23);
  }
}

TEST_F(Program, StartUpEmptiesTheCatalogue) {
  st.ProgName[7] = "old";
  st.ProgLen[30] = 5;
  st.LibOp[50][30] = 6;
  st.CurSlot = 9;
  st.UserProgram = true;
  con.Press(test::kEsc).Press(test::kEsc);
  Run();
  EXPECT_EQ(st.ProgName[7], "");
  EXPECT_EQ(st.ProgLen[30], 0);
  EXPECT_EQ(st.LibOp[50][30], 0);
  EXPECT_EQ(st.CurSlot, 1);
  EXPECT_FALSE(st.UserProgram);
}

TEST_F(Program, EveryTurnStartsWithAZeroedWorkingProgram) {
  std::vector<MachineState> seen;
  // Copies the whole state at each key wait, since later turns overwrite st.
  con.on_key_wait = [&] { seen.push_back(st); };
  // Intro; main menu: Enter; modes menu: ESC back; main menu again.
  con.Press(test::kEsc).Press(test::kEnter).Press(test::kEsc);
  st.WorkOp[30] = 6;  // left over from nowhere: the first turn must clear it
  Run();
  ASSERT_EQ(seen.size(), 4u);
  ProgramWords zero{};
  // seen[0] is the introduction, before the first turn, and is not compared. seen[1] is the main
  // menu, where the 6 put into WorkOp must be gone.
  EXPECT_EQ(seen[1].WorkOp, zero);
  EXPECT_EQ(seen[2].WorkOp[1], OpJump) << "the built-in program is loaded for the run control";
  EXPECT_EQ(seen[2].WorkOp[23], OpStop);
  EXPECT_FALSE(seen[2].UserProgram);
  EXPECT_EQ(seen[3].WorkOp, zero) << "the built-in program lives for one turn only";
  EXPECT_EQ(seen[3].WorkNext, zero);
  EXPECT_EQ(seen[3].WorkAlt, zero);
  EXPECT_FALSE(seen[3].EscPressed);
}

TEST_F(Program, EnterProgramClearsTheTapeAndAnAbandonedEntryComesBackToTheMenu) {
  st.Tape[-50] = MarkChar;
  st.Tape[0] = MarkChar;
  st.Tape[50] = MarkChar;
  std::vector<std::vector<int>> marks_seen;
  con.on_key_wait = [&] { marks_seen.push_back(test::Marks(st)); };
  con.Press(test::kEsc).Press({test::kDown, test::kEnter});
  con.Type("a").Press({test::kEnter, test::kEsc});  // a name, then ESC in the first field
  Run();
  ASSERT_GE(marks_seen.size(), 5u);
  // Wait 0 is the introduction, 1 and 2 are Down and 3 is Enter, so 4 is the first one inside the
  // entry, where the name is typed.
  EXPECT_TRUE(marks_seen[4].empty()) << "the tape is clear when the entry screen asks";
  ExpectMainMenu(con.KeyWaits().back()->screen, 10);
  EXPECT_EQ(st.CurSlot, 1) << "nothing was stored";
  EXPECT_TRUE(st.ProgAborted[1]);
}

}  // namespace
}  // namespace pm
