/*
 * Runs EditInitialData on a scripted console, then checks the tape it leaves, the screen, the
 * cursor, the tone and the waits. Each test queues its keys first, ending with the Esc that leaves
 * the editor, then runs it and reads the outcome from the console's record and the machine state.
 * Marks counts cells from where the head stands at the end, so a head move shifts the numbers a
 * test expects.
 */
#include "shell/editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/help_pages_expected.h"
#include "support/program_run.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Compose;
using test::kDown;
using test::kEsc;
using test::Key;
using test::kF1;
using test::kLeft;
using test::kRight;
using test::kUp;
using test::Marks;
using test::Repeat;
using test::RowText;
using test::ScriptedConsole;

constexpr std::uint8_t kBlackOnGrey = 0x70;

// `marks` counts from the head. Cells lie five columns apart: -7 in column 3, 0 in column 38, 8 in
// column 78; a mark beyond them is not checked here.
void ExpectEditorScreen(const TextScreen& s, const std::vector<int>& marks) {
  EXPECT_EQ(RowText(s, 1), Compose({{39, "▼"}}));
  for (int k = -7; k <= 8; ++k) {
    const bool marked = std::find(marks.begin(), marks.end(), k) != marks.end();
    EXPECT_EQ(s.At(38 + 5 * k, 3).byte, marked ? 'v' : ' ') << "cell " << k;
  }
  EXPECT_EQ(RowText(s, 10), Compose({{15, "┌" + Repeat("─", 44) + "┐"}}));
  EXPECT_EQ(RowText(s, 12), Compose({{15, "│"}, {25, "Шаг вправо"}, {50, "►"}, {60, "│"}}));
  EXPECT_EQ(RowText(s, 14), Compose({{15, "│"}, {25, "Шаг влево"}, {50, "◄"}, {60, "│"}}));
  EXPECT_EQ(RowText(s, 16), Compose({{15, "│"}, {25, "Поставить метку"}, {50, "▼"}, {60, "│"}}));
  EXPECT_EQ(RowText(s, 18), Compose({{15, "│"}, {25, "Стереть метку"}, {50, "▲"}, {60, "│"}}));
  EXPECT_EQ(RowText(s, 20), Compose({{15, "└" + Repeat("─", 44) + "┘"}}));
  EXPECT_EQ(RowText(s, 22), Compose({{10, "ESC-выход в предыдущее меню  ;"}, {50, "F1-помощь"}}));
  // ASSERT returns at the first wrong cell, so a wrong colour gives one failure and not up to
  // 2000; the cursor checks below are then skipped.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(s.At(column, row).attr, kBlackOnGrey) << column << ", " << row;
  EXPECT_EQ(s.CursorColumn(), 59);
  EXPECT_EQ(s.CursorRow(), 22);
}

struct Editor : testing::Test {
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};

  // The run yields false when the keys run out before the editor returns. A failed ASSERT ends
  // only this method, and the test goes on to its own checks.
  void Edit() {
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { EditInitialData(ctx); }));
  }
  const TextScreen& AtKeyWait(std::size_t n) { return con.KeyWaits().at(n)->screen; }
};

TEST_F(Editor, FirstDrawingClearsTheTape) {
  test::SetMarks(st, {-3, 0, 7});
  con.Press(kEsc);
  Edit();
  ExpectEditorScreen(con.Screen(), {});
  EXPECT_TRUE(Marks(st).empty());
}

TEST_F(Editor, ArrowsMoveTheHeadAndPutAndEraseMarks) {
  // Marks go on cells 0, 1 and 2, then the head steps back to 1 and erases it. Cells 0 and 2
  // remain, which are -1 and 1 from the head.
  con.Press({kDown, kRight, kDown, kRight, kDown, kLeft, kUp, kEsc});
  Edit();
  EXPECT_EQ(Marks(st), (std::vector<int>{-1, 1}));
  ExpectEditorScreen(con.Screen(), {-1, 1});
  EXPECT_TRUE(con.Tones().empty());
}

TEST_F(Editor, CharacterTwinsActAsTheArrowsAndF1) {
  con.Press({Key{'P'}, Key{'M'}, Key{'P'}, Key{'K'}, Key{'H'}, Key{';'}, kEsc, kEsc});
  Edit();
  EXPECT_EQ(Marks(st), std::vector<int>{1});
  // Wait 0 comes before the first key, so wait 6 is the one after `;`, with the help page up.
  EXPECT_EQ(RowText(AtKeyWait(6), 1), test::Padded(expected::kHelpInitialDataPage[0]));
}

TEST_F(Editor, RefusedEditsToneShowErrorAndLeaveTheTape) {
  for (bool put : {true, false}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    if (put)
      con.Press({kDown, kDown, kEsc});  // a second put on the same cell
    else
      con.Press({kUp, kEsc});  // an erase on an empty cell
    EditInitialData(ctx);
    ASSERT_EQ(con.Tones().size(), 1u);
    EXPECT_EQ(con.Tones()[0].hz, 1500);
    EXPECT_EQ(con.Tones()[0].length_ms, 200);
    const auto& waits = con.Waits();
    const auto shown = std::find_if(waits.begin(), waits.end(), [](const auto& w) {
      return w.kind == ScriptedConsole::WaitKind::Pause && w.ms == 1000;
    });
    ASSERT_NE(shown, waits.end());
    EXPECT_EQ(std::prev(shown)->ms, 200) << "the tone's pause comes first";
    EXPECT_EQ(RowText(shown->screen, 1), Compose({{1, " ERROR "}, {39, "▼"}}));
    EXPECT_EQ(RowText(con.Screen(), 1), Compose({{39, "▼"}})) << "the message is wiped";
    EXPECT_EQ(Marks(st), put ? std::vector<int>{0} : std::vector<int>{});
    // The two pauses, 200 and 1000 ms, are all the time that passes on the console's clock.
    EXPECT_EQ(con.Now(), 1200);
  }
}

TEST_F(Editor, KeysDuringARefusalAreHandledAfterItInOrder) {
  con.Press({kUp, kDown, kRight, kEsc});  // all typed at once
  Edit();
  EXPECT_EQ(Marks(st), std::vector<int>{-1});
}

TEST_F(Editor, HelpKeepsTheTape) {
  // The marks at 0 and -1 are 1 and 0 seen from the head, which ends at -1. The redraw after help
  // must not clear the tape as the first drawing does.
  con.Press({kDown, kLeft, kDown, kF1, Key{'x'}, kEsc, kEsc});
  Edit();
  ExpectEditorScreen(con.Screen(), {0, 1});
  EXPECT_FALSE(st.EditorFirstEntry);
}

TEST_F(Editor, KeysThatDoNothingStillBringTheCursorBack) {
  con.Press({Key{'x'}, Key{'5'}, test::kEnter, test::kHome, Key{'p'}, kEsc});
  Edit();
  const auto waits = con.KeyWaits();
  for (const auto* w : waits) ExpectEditorScreen(w->screen, {});
}

// Before every key the editor reads, the console is told the head's cell and what it holds:
// moves count it from the cleared tape's 0, refusals leave it, help keeps it.
TEST_F(Editor, TellsTheHeadsCellBeforeEveryKey) {
  test::SetMarks(st, {0});
  // Eleven keys give ten places, because the first Esc is read by the help and not by the editor.
  // The second Down and the Up are refused, so the place before each is told again after it.
  con.Press({kRight, kRight, kDown, kDown, kLeft, kLeft, kLeft, kUp, kF1, kEsc, kEsc});
  Edit();
  const std::vector<TapePlace> expected = {
      {.cell = 0},
      {.cell = 1},
      {.cell = 2},
      {.cell = 2, .marked = true},
      {.cell = 2, .marked = true},
      {.cell = 1},
      {.cell = 0},
      {.cell = -1},
      {.cell = -1},
      {.cell = -1},
  };
  EXPECT_EQ(con.Places(), expected);
}

TEST_F(Editor, EscAtOnceLeavesAnEmptyTape) {
  test::SetMarks(st, {2});
  con.Press(kEsc);
  Edit();
  EXPECT_TRUE(Marks(st).empty());
  EXPECT_EQ(con.KeysLeft(), 0u);
}

}  // namespace
}  // namespace pm
