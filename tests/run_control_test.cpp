#include "shell/run_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/add_one.h"
#include "machine/run_screen.h"
#include "support/help_pages_expected.h"
#include "support/program_run.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Compose;
using test::kDown;
using test::kEnter;
using test::kEsc;
using test::Key;
using test::kF1;
using test::kRight;
using test::Repeat;
using test::RowText;
using test::ScriptedConsole;

constexpr std::uint8_t kYellowOnBlue = 0x1E;

void ExpectModesMenu(const TextScreen& s, int pointer_row) {
  auto item = [&](int row, int column, std::string_view text) {
    const bool here = row == pointer_row;
    return Compose(
        {{20, "│"}, {25, here ? "►" : " "}, {column, text}, {53, here ? "◄" : " "}, {60, "│"}});
  };
  EXPECT_EQ(RowText(s, 6), Compose({{20, "┌" + Repeat("─", 39) + "┐"}}));
  EXPECT_EQ(RowText(s, 8), Compose({{20, "│"}, {32, " РЕЖИМЫ РАБОТЫ:"}, {60, "│"}}));
  EXPECT_EQ(RowText(s, 10), item(10, 32, "Запуск пpогpаммы "));
  EXPECT_EQ(RowText(s, 12), item(12, 28, "Задание исходных данных"));
  EXPECT_EQ(RowText(s, 15), Compose({{20, "└" + Repeat("─", 39) + "┘"}}));
  EXPECT_EQ(RowText(s, 18), Compose({{25, "ESC-выход в пpедыдущее меню"}}));
  EXPECT_EQ(RowText(s, 20), Compose({{34, "F1-помощь"}}));
  EXPECT_EQ(RowText(s, 1), Compose({}));
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(s.At(column, row).attr, kYellowOnBlue) << column << ", " << row;
}

const std::string kTapeTop =
    "┌────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬───┐";

// The run-modes menu over the tape whose marked cells (of -7..8) are given.
void ExpectRunModesMenu(const TextScreen& s, int pointer_row, std::vector<int> marks = {}) {
  auto item = [&](int row, int column, std::string_view text) {
    const bool here = row == pointer_row;
    return Compose(
        {{20, "│"}, {25, here ? "►" : " "}, {column, text}, {53, here ? "◄" : " "}, {58, "│"}});
  };
  EXPECT_EQ(RowText(s, 1), Compose({{39, "▼"}}));
  EXPECT_EQ(RowText(s, 2), kTapeTop);
  for (int k = -7; k <= 8; ++k) {
    const bool marked = std::find(marks.begin(), marks.end(), k) != marks.end();
    EXPECT_EQ(s.At(38 + 5 * k, 3).byte, marked ? 'v' : ' ') << "cell " << k;
  }
  EXPECT_EQ(RowText(s, 6), Compose({{20, "┌" + Repeat("─", 37) + "┐"}}));
  EXPECT_EQ(RowText(s, 8), Compose({{20, "│"}, {32, "РЕЖИМЫ РАБОТЫ"}, {58, "│"}}));
  EXPECT_EQ(RowText(s, 10), item(10, 32, "Автоматический"));
  EXPECT_EQ(RowText(s, 12), item(12, 34, "Шаговый"));
  EXPECT_EQ(RowText(s, 14), Compose({{20, "└" + Repeat("─", 37) + "┘"}}));
  EXPECT_EQ(RowText(s, 18), Compose({{27, "ESC-выход в пpедыдущее меню"}}));
  EXPECT_EQ(RowText(s, 20), Compose({{33, "F1-помощь"}}));
}

// The speed box over the run-modes screen; `swapped` after its help, with the items exchanged.
void ExpectSpeedMenu(const TextScreen& s, int pointer_row, bool swapped) {
  auto item = [&](int row, std::string_view text) {
    const bool here = row == pointer_row;
    return std::vector<std::pair<int, std::string_view>>{
        {44, "│"}, {48, here ? "►" : " "}, {56, text}, {74, here ? "◄" : " "}, {76, "│"}};
  };
  const std::string top = "┌" + Repeat("─", 31) + "┐";
  EXPECT_EQ(RowText(s, 10), swapped ? Compose({{20, "│"}, {34, "Шаговый"}, {44, top}})
                                    : Compose({{20, "│"}, {32, "Автоматическ"}, {44, top}}));
  EXPECT_EQ(RowText(s, 12), swapped ? Compose({{20, "│"},
                                               {32, "Автоматичес"},
                                               {44, "│"},
                                               {46, "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"},
                                               {76, "│"}})
                                    : Compose({{20, "│"},
                                               {34, "Шаговый"},
                                               {44, "│"},
                                               {46, "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"},
                                               {76, "│"}}));
  const auto fast = item(14, "Быстpый");
  EXPECT_EQ(RowText(s, 14),
            Compose({{20, "└" + Repeat("─", 22)}, fast[0], fast[1], fast[2], fast[3], fast[4]}));
  const auto slow = item(16, "Медленный");
  EXPECT_EQ(RowText(s, 16), Compose({slow[0], slow[1], slow[2], slow[3], slow[4]}));
  EXPECT_EQ(RowText(s, 18), Compose({{44, "└" + Repeat("─", 31) + "┘"}}));
  EXPECT_EQ(RowText(s, 20), Compose({{27, "ESC-выход в пpедыдущее меню"}}));
  EXPECT_EQ(RowText(s, 22), Compose({{33, "F1-помощь"}}));
}

struct RunControlTest : testing::Test {
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};

  // Runs the run control on the built-in program (or a user program) until it returns.
  void Go(bool user_program = false) {
    if (!user_program) LoadAddOneProgram(st);
    st.UserProgram = user_program;
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { RunControl(ctx, user_program); }))
        << "the run control did not return";
  }
  const TextScreen& AtKeyWait(std::size_t n) { return con.KeyWaits().at(n)->screen; }
  std::size_t KeyWaitCount() { return con.KeyWaits().size(); }
  int LastPauseMs() {
    for (auto w = con.Waits().rbegin(); w != con.Waits().rend(); ++w)
      if (w->kind == ScriptedConsole::WaitKind::Pause) return w->ms;
    return 0;
  }
  // Editor: three marks in cells -2..0, as Down Right Down Right Down leaves them; ESC.
  void EnterThreeMarks() { con.Press({kDown, kEnter, kDown, kRight, kDown, kRight, kDown, kEsc}); }
};

TEST_F(RunControlTest, BuiltInProgramIsRefusedBeforeAnyMark) {
  con.Press({kEnter, kEsc});
  Go();
  const auto& pause = con.Waits().at(1);
  ASSERT_EQ(pause.kind, ScriptedConsole::WaitKind::Pause);
  EXPECT_EQ(pause.ms, 1500);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(pause.screen, row),
              row == 10 ? Compose({{25, " ОШИБКА : НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ "}}) : Compose({}));
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(pause.screen.At(column, row).attr, kYellowOnBlue);
  }
  EXPECT_TRUE(con.Tones().empty());
  ExpectModesMenu(AtKeyWait(1), 10);
}

TEST_F(RunControlTest, TypicalPathRunsFastAlignsAndWaitsForAKey) {
  st.Tape[5] = MarkChar;  // the run control starts from a blank tape
  EnterThreeMarks();
  con.Press({kEnter, kEnter, kEnter});  // Запуск, Автоматический, Быстpый
  con.At(100'000).Press(kDown);         // the key after the aligned result, then ESC
  con.Press(kEsc);
  Go();
  EXPECT_EQ(test::Marks(st), test::Range(0, 3));
  // Waits from the end: modes menu (ESC), modes menu (Down's scan code), the run screen.
  const std::size_t n = KeyWaitCount();
  const TextScreen& aligned = AtKeyWait(n - 3);
  for (int k = -7; k <= 8; ++k)
    EXPECT_EQ(aligned.At(38 + 5 * k, 3).byte, k >= 0 && k <= 3 ? 'v' : ' ') << "cell " << k;
  EXPECT_EQ(aligned.At(4, 20).byte, '2') << "the listing of the stop command";
  // The scan code left by the wait moves the modes menu's pointer.
  ExpectModesMenu(AtKeyWait(n - 1), 12);
  EXPECT_EQ(st.RunMode, kFast);
  EXPECT_FALSE(st.RunError);
}

TEST_F(RunControlTest, RunModesMenuTakesThePermissionBack) {
  EnterThreeMarks();
  con.Press({kEnter, kEsc});  // Запуск, then ESC in the run-modes menu
  con.Press({kEnter, kEsc});  // Запуск again: refused
  Go();
  const std::size_t n = KeyWaitCount();
  ExpectRunModesMenu(AtKeyWait(n - 3), 10, {-2, -1, 0});
  ExpectModesMenu(AtKeyWait(n - 1), 10);
  EXPECT_EQ(LastPauseMs(), 1500) << "the refusal came last";
}

TEST_F(RunControlTest, EveryRunTakesThePermissionBackAndTheEditorStartsEmpty) {
  EnterThreeMarks();
  con.Press({kEnter, kDown, kEnter});          // Запуск, Шаговый
  con.At(1000).Press(kEsc);                    // ends the step run at once
  con.After(10).Press(Key{'k'});               // the wait after the alignment
  con.After(10).Press({kEnter});               // Запуск: refused now
  con.After(10).Press({kDown, kEnter, kEsc});  // the editor again: empty
  con.After(10).Press(kEsc);
  Go();
  EXPECT_EQ(LastPauseMs(), 1500) << "refused after the run";
  const std::size_t n = KeyWaitCount();
  const TextScreen& editor = AtKeyWait(n - 2);
  for (int k = -7; k <= 8; ++k) EXPECT_EQ(editor.At(38 + 5 * k, 3).byte, ' ') << "cell " << k;
  EXPECT_TRUE(test::Marks(st).empty());
}

TEST_F(RunControlTest, AcceptedDataStayAcceptedThroughAnEmptyEditorVisit) {
  EnterThreeMarks();
  con.Press({kDown, kEnter, kEsc});  // the editor again, left at once: the tape is empty now
  con.Press({kEnter, kDown, kEnter});
  con.At(1000).Press(kEsc);  // the step run on the empty tape
  con.After(10).Press(Key{'k'});
  con.After(10).Press(kEsc);
  Go();
  EXPECT_TRUE(test::Marks(st).empty()) << "aligning an empty tape moves nothing";
  const std::size_t n = KeyWaitCount();
  ExpectModesMenu(AtKeyWait(n - 1), 10);
}

TEST_F(RunControlTest, EscLeadsOneLevelBackFromEveryMenu) {
  EnterThreeMarks();
  con.Press({kEnter, kEnter, kEsc});  // run-modes, speed, ESC
  con.Press(kEsc);                    // run-modes, ESC
  con.Press(kEsc);                    // modes, ESC
  Go();
  const std::size_t n = KeyWaitCount();
  ExpectSpeedMenu(AtKeyWait(n - 3), 14, false);
  ExpectRunModesMenu(AtKeyWait(n - 2), 10, {-2, -1, 0});
  ExpectModesMenu(AtKeyWait(n - 1), 10);
}

TEST_F(RunControlTest, F1InEveryMenuShowsItsHelpThenTheMenuAgain) {
  con.Press({kDown, kF1, kEsc});  // modes menu help, from the second item
  EnterThreeMarks();
  con.Press({kEnter, kDown, kF1, kEsc});  // run-modes help
  con.Press({kEnter, kF1, kEsc});         // speed help: the swapped backdrop
  con.Press({kDown, kEsc, kEsc, kEsc});
  Go();
  // Modes menu (Down: 2 waits, F1: 2), its help, the menu again.
  EXPECT_EQ(RowText(AtKeyWait(4), 1), test::Padded(expected::kHelpModesMenuPage[0]));
  ExpectModesMenu(AtKeyWait(5), 10);
  const std::size_t n = KeyWaitCount();
  // From the end: modes, run-modes, speed (ESC), speed (Down: 2), help, speed (F1: 2), ...
  ExpectModesMenu(AtKeyWait(n - 1), 10);
  ExpectRunModesMenu(AtKeyWait(n - 2), 10, {-2, -1, 0});
  ExpectSpeedMenu(AtKeyWait(n - 3), 16, true);
  ExpectSpeedMenu(AtKeyWait(n - 5), 14, true);
  EXPECT_EQ(RowText(AtKeyWait(n - 6), 1), test::Padded(expected::kHelpRunModesPage[0]));
  ExpectSpeedMenu(AtKeyWait(n - 8), 14, false);
  ExpectRunModesMenu(AtKeyWait(n - 9), 10, {-2, -1, 0});  // after the run-modes help
  EXPECT_EQ(RowText(AtKeyWait(n - 10), 1), test::Padded(expected::kHelpRunModesPage[0]));
}

TEST_F(RunControlTest, UserProgramRunsOnAnEmptyTapeAndReturnsWithoutAWait) {
  st.WorkOp[1] = OpMark;
  st.WorkNext[1] = 2;
  st.WorkOp[2] = OpStop;
  con.Press({kEnter, kDown, kEnter});  // Запуск: allowed at once; Шаговый
  con.At(1000).Press(kEnter);          // executes the mark
  con.After(10).Press(kEnter);         // executes the stop
  con.After(10).Press(kEsc);
  Go(true);
  EXPECT_EQ(test::Marks(st), std::vector<int>{0});
  ExpectModesMenu(AtKeyWait(KeyWaitCount() - 1), 10);
  EXPECT_EQ(con.KeyWaits().size(), 7u) << "no wait after a user program's run";
}

TEST_F(RunControlTest, KeyEndingAUserRunReachesTheModesMenu) {
  st.WorkOp[1] = OpRight;
  st.WorkNext[1] = 1;                   // never stops
  con.Press({kEnter, kEnter, kEnter});  // Запуск, Автоматический, Быстpый
  con.At(1200).Press(kEnter);           // ends the run; the modes menu takes it: Запуск again
  con.After(10).Press(kEsc);            // run-modes menu
  con.After(10).Press(kEsc);
  Go(true);
  ExpectRunModesMenu(AtKeyWait(KeyWaitCount() - 2), 10);
}

TEST_F(RunControlTest, KeyEndingABuiltInRunEndsTheWaitAfterTheAlignmentAtOnce) {
  EnterThreeMarks();
  con.Press({kEnter, kEnter, kEnter});  // Запуск, Автоматический, Быстpый
  con.At(1200).Press(Key{'k'});         // ends the run at the turn of 1500 ms
  con.After(10).Press(kEsc);            // the modes menu
  Go();
  const std::size_t n = KeyWaitCount();
  const auto& after_alignment = *con.KeyWaits().at(n - 2);
  EXPECT_EQ(after_alignment.at_ms, 1500) << "no pause between the run's end and the wait";
  EXPECT_EQ(after_alignment.screen.At(38, 3).byte, MarkChar) << "aligned: a mark under the head";
  EXPECT_NE(RowText(after_alignment.screen, 8).find("Адpес"), std::string::npos)
      << "still the run screen";
  EXPECT_EQ(con.KeyWaits().at(n - 1)->at_ms, 1500) << "the key that ended the run ended the wait";
  ExpectModesMenu(AtKeyWait(n - 1), 10);
}

TEST_F(RunControlTest, FaultGoesStraightBackToTheModesMenu) {
  st.WorkOp[1] = OpErase;  // on the empty tape: a fault
  st.WorkNext[1] = 1;
  con.Press({kEnter, kEnter, kEnter});
  con.At(3000).Press(Key{'x'});  // acknowledges the fault
  con.After(10).Press(kEsc);
  Go(true);
  EXPECT_TRUE(st.RunError);
  ASSERT_EQ(con.Tones().size(), 1u);
  const std::size_t n = KeyWaitCount();
  EXPECT_EQ(RowText(AtKeyWait(n - 2), 1), Compose({{1, "ОШИБКА"}, {39, "▼"}}));
  ExpectModesMenu(AtKeyWait(n - 1), 10);
}

}  // namespace
}  // namespace pm
