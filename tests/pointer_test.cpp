// A click or a tap stands for the keys a student would press for it: the program must go
// through the very same screens, at the same moments, as with those keys.
#include "shell/pointer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "help/texts.h"
#include "machine/tape_view.h"
#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::Key;
using test::ScriptedConsole;
using namespace test;  // the keys

// A key, or a click when `row` is not 0.
struct Act {
  Key key{0};
  int column = 0, row = 0;
  long at_ms = -1;  // when it comes; -1: typed ahead with the one before
};
Act K(Key key) {
  return {key};
}
Act C(int column, int row) {
  return {Key{0}, column, row};
}
Act At(long ms, Act act) {
  act.at_ms = ms;
  return act;
}
int LastRow(std::span<const std::string_view> page) {
  return static_cast<int>(page.size());
}

struct Case {
  const char* name;
  std::vector<Act> to_screen;  // keys that reach the screen clicked on
  std::vector<Act> clicks;     // what is clicked there (with keys after it, if any)
  std::vector<Act> keys;       // the same by the keyboard
};

const int kHead = ShownCellColumn(0);
const std::vector<Act> kToModesMenu = {K(kEsc), K(kEnter)};
const std::vector<Act> kToEditor = {K(kEsc), K(kEnter), K(kDown), K(kEnter)};
// The built-in program with a mark under the head: the run-modes menu.
const std::vector<Act> kToRunModes = {K(kEsc),  K(kEnter), K(kDown), K(kEnter),
                                      K(kDown), K(kEsc),   K(kEnter)};

const Case kCases[] = {
    {"IntroGoesOnToItsSecondPage", {}, {C(40, 5)}, {K(kEnter)}},
    {"IntroEscPromptSkipsToTheMenu",
     {},
     {C(30, LastRow(help::kIntroPage1)), K(kDown)},
     {K(kEsc), K(kDown)}},
    {"IntroSecondPageGoesOn", {K(kEnter)}, {C(1, 1), K(kDown)}, {K(kEnter), K(kDown)}},
    {"MenuItemUnderThePointerIsChosen", {K(kEsc)}, {C(40, 10)}, {K(kEnter)}},
    {"MenuOtherItemIsPointedAtAndChosen", {K(kEsc)}, {C(26, 12)}, {K(kDown), K(kEnter)}},
    {"MenuItemBackUpIsChosen", {K(kEsc), K(kDown)}, {C(52, 10)}, {K(kUp), K(kEnter)}},
    {"MenuOutsideTheItemsIsNothing",
     {K(kEsc)},
     {C(40, 11), C(24, 12), C(54, 10), C(40, 18), K(kDown)},
     {K(kDown)}},
    {"HelpPageGoesOnThenLeavesOnEsc",
     {K(kEsc), K(kF1)},
     {C(40, 3), C(40, 3), K(kDown)},
     {K(kEnter), K(kEsc), K(kDown)}},
    {"HelpPageEscPromptLeaves",
     {K(kEsc), K(kF1)},
     {C(40, LastRow(help::kHelpMainMenuPage1)), K(kDown)},
     {K(kEsc), K(kDown)}},
    {"ModesMenuSecondItemOpensTheEditor", kToModesMenu, {C(30, 12)}, {K(kDown), K(kEnter)}},
    {"EditorCellToTheRightComesUnderTheHead",
     kToEditor,
     {C(ShownCellColumn(3), 3)},
     {K(kRight), K(kRight), K(kRight)}},
    {"EditorCellToTheLeftComesUnderTheHead",
     kToEditor,
     {C(ShownCellColumn(-7) - 1, 2)},
     {K(kLeft), K(kLeft), K(kLeft), K(kLeft), K(kLeft), K(kLeft), K(kLeft)}},
    {"EditorLastCellComesUnderTheHead",
     kToEditor,
     {C(ShownCellColumn(8) + 1, 4)},
     {K(kRight), K(kRight), K(kRight), K(kRight), K(kRight), K(kRight), K(kRight), K(kRight)}},
    {"EditorHeadCellIsMarkedThenErased",
     kToEditor,
     {C(kHead, 3), C(kHead + 2, 3), C(kHead - 1, 4)},
     {K(kDown), K(kUp), K(kDown)}},
    {"EditorRulesFrameAndLegendAreNothing",
     kToEditor,
     {C(kHead + 3, 3), C(kHead, 1), C(kHead, 5), C(80, 3), C(25, 12), K(kRight)},
     {K(kRight)}},
    {"EditorHelpPageLeavesOnEsc",
     {K(kEsc), K(kEnter), K(kDown), K(kEnter), K(kF1)},
     {C(40, 10), K(kRight)},
     {K(kEsc), K(kRight)}},
    {"RunModesStepItemStartsAStepRun", kToRunModes, {C(34, 12)}, {K(kDown), K(kEnter)}},
    {"StepRunTakesOneStepPerClick",
     [] {
       std::vector<Act> to = kToRunModes;
       to.push_back(K(kDown));
       to.push_back(K(kEnter));
       return to;
     }(),
     // A run's turn starts with a look for a key waiting: the steps come one by one.
     {At(1000, C(40, 15)), At(2000, C(1, 1)), At(3000, C(80, 25))},
     {At(1000, K(kEnter)), At(2000, K(kSpace)), At(3000, K(Key{'x'}))}},
    {"SpeedBoxSecondItemIsChosen",
     {kToRunModes[0], kToRunModes[1], kToRunModes[2], kToRunModes[3], kToRunModes[4],
      kToRunModes[5], kToRunModes[6], K(kEnter)},
     {C(60, 16)},
     {K(kDown), K(kEnter)}},
    {"SpeedBoxOutsideItsItemsIsNothing",
     {kToRunModes[0], kToRunModes[1], kToRunModes[2], kToRunModes[3], kToRunModes[4],
      kToRunModes[5], kToRunModes[6], K(kEnter)},
     {C(40, 10), C(30, 14), C(60, 15), K(kEsc)},
     {K(kEsc)}},
    {"NamePromptTakesNoClick",
     {K(kEsc), K(kDown), K(kEnter)},
     {C(40, 10), C(1, 1), K(Key{'a'})},
     {K(Key{'a'})}},
    // The op-code field of the entry grid's first line: on the field, on the hint, on the grid
    // and off it, a click is no key; the digit after them is echoed as without them.
    {"EntryNumberFieldTakesNoClick",
     {K(kEsc), K(kDown), K(kEnter), K(Key{'a'}), K(kEnter)},
     {C(15, 9), C(53, 9), C(40, 12), C(1, 1), C(80, 25), K(Key{'4'})},
     {K(Key{'4'})}},
};

void Script(ScriptedConsole& con, const std::vector<Act>& acts) {
  for (const Act& act : acts) {
    if (act.at_ms >= 0) con.At(act.at_ms);
    if (act.row != 0)
      con.Click(act.column, act.row);
    else
      con.Press(act.key);
  }
}

struct Ran {
  ScriptedConsole con;
  MachineState st;
};

void RunScript(Ran& ran, const std::vector<Act>& to_screen, const std::vector<Act>& acts) {
  Script(ran.con, to_screen);
  Script(ran.con, acts);
  test::RunWholeProgram(ran.con, ran.st);
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class ClickAsKeys : public testing::TestWithParam<Case> {};

TEST_P(ClickAsKeys, GoesThroughTheSameScreensAsTheKeys) {
  const Case& c = GetParam();
  Ran clicked, typed;
  RunScript(clicked, c.to_screen, c.clicks);
  RunScript(typed, c.to_screen, c.keys);
  const auto& a = clicked.con.Waits();
  const auto& b = typed.con.Waits();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind) << "wait " << i;
    EXPECT_EQ(a[i].at_ms, b[i].at_ms) << "wait " << i;
    EXPECT_EQ(a[i].ms, b[i].ms) << "wait " << i;
    ASSERT_TRUE(a[i].screen.AllCells() == b[i].screen.AllCells()) << "wait " << i;
  }
  EXPECT_EQ(clicked.con.Tones().size(), typed.con.Tones().size());
  EXPECT_TRUE(clicked.st.Tape == typed.st.Tape);
  EXPECT_EQ(clicked.st.MenuChoice, typed.st.MenuChoice);
  EXPECT_EQ(clicked.st.RunMode, typed.st.RunMode);
  EXPECT_EQ(clicked.st.CurCmd, typed.st.CurCmd);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfTarget, ClickAsKeys, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run at its own pace polls for a key between its turns: a click there is nothing at all,
// where a key would end the run.
TEST(ClickAsKeysInARun, AClickMetByAPollIsNothing) {
  Ran clicked, plain;
  for (Ran* ran : {&clicked, &plain}) {
    Script(ran->con, kToRunModes);
    Script(ran->con, {K(kEnter), K(kEnter)});  // the fast pace
    ran->con.At(1200);
    if (ran == &clicked) ran->con.Click(40, 15);
    ran->con.At(60000).Press(kEsc);
    test::RunWholeProgram(ran->con, ran->st);
  }
  ASSERT_EQ(clicked.con.Waits().size(), plain.con.Waits().size());
  EXPECT_TRUE(clicked.con.Screen().AllCells() == plain.con.Screen().AllCells());
  EXPECT_TRUE(clicked.st.Tape == plain.st.Tape);
}

// Each kind of screen gives keys for a click on its targets, so that a table above cannot
// pass with clicks that give nothing anywhere.
TEST(KeysForClick, OffTheScreenIsNothing) {
  TextScreen screen;
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}})
    EXPECT_EQ(KeysForClick(screen, column, row), "");
}

}  // namespace
}  // namespace pm
