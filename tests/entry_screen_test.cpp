/*
 * Runs EnterProgram, and in the last tests the whole program, on a scripted console, then checks
 * the stored programs, the working copy and the screens. A test queues its keys, runs the code
 * until it returns or the keys run out, and then reads the machine state and the screen recorded
 * at each wait. Commands count from 1, and ProgLen holds the end position, one past the last
 * command, so three commands give 4. The tests cover a new entry, its address check, the grid's
 * paging, and restoring, deleting or refusing a program by name.
 */
#include "entry/entry_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "machine/run_screen.h"
#include "support/by_name.h"
#include "support/program_run.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

using test::Compose;
using test::kEnter;
using test::kEsc;
using test::Key;
using test::kSpace;
using test::Repeat;
using test::RowText;
using test::ScriptedConsole;

// The words the grid asks for, command by command (the code, then its addresses).
using Words = std::vector<std::vector<int>>;
// Space pressed in place of a word's number.
constexpr int kSpaceWord = std::numeric_limits<int>::min();

// One call can type whole commands or just a run of codes, as nothing here checks how many words a
// command needs. The caller must give as many as the grid will ask for, or the later keys land in
// the wrong field.
void TypeWords(ScriptedConsole& con, const Words& commands) {
  for (const auto& command : commands)
    for (int word : command) {
      // The marker is the lowest int, so it cannot be confused with the 0 and the negative numbers
      // that the tests type as real words.
      if (word == kSpaceWord)
        con.Press(kSpace);
      else
        con.Type(std::to_string(word)).Press(kEnter);
    }
}

// A name, a program, and Space to end it.
void TypeProgram(ScriptedConsole& con, std::string_view name, const Words& commands) {
  // The last Space must arrive where the grid asks for a code, since there it ends the program.
  // With no commands it does so at command 1, which leaves an empty program with ProgLen 1.
  con.Type(name).Press(kEnter);
  TypeWords(con, commands);
  con.Press(kSpace);
}

// Stores a program in a slot as an accepted entry would have left it.
void StoreInSlot(MachineState& st, int slot, std::string_view name, const Words& commands) {
  // Only the slot's own entries are written. CurSlot stays as it was, so a test that wants the
  // slot to count as used moves CurSlot past it.
  st.ProgName[slot] = std::string(name);
  int p = 1;
  for (const auto& c : commands) {
    st.LibOp[slot][p] = static_cast<std::int16_t>(c[0]);
    // Words that are not given keep the value already in the slot, which is 0 in a fresh state.
    if (c.size() > 1) st.LibNext[slot][p] = static_cast<std::int16_t>(c[1]);
    if (c.size() > 2) st.LibAlt[slot][p] = static_cast<std::int16_t>(c[2]);
    ++p;
  }
  // After the loop `p` is one past the last command: 2 for a lone stop, 1 for no commands.
  st.ProgLen[slot] = static_cast<std::int16_t>(p);
}

struct Entry : testing::Test {
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};

  // Fails when the keys run out before EnterProgram returns, for instance because the screen
  // started over and wants a name again.
  void Enter() {
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { EnterProgram(ctx); }));
  }
  // Waits count from 0, and wait n shows the screen after n keys have been handled. A name takes
  // one wait for each letter and one for Enter.
  const TextScreen& AtKeyWait(std::size_t n) { return con.KeyWaits().at(n)->screen; }
  // The first screen that shows `text` on `row`, at a key wait.
  const TextScreen* FirstWaitShowing(int row, std::string_view text) {
    // The waits are searched in the order they happened, so the result shows the text before any
    // later key changed the screen. The caller must check for null.
    for (const auto* w : con.KeyWaits())
      if (RowText(w->screen, row).find(text) != std::string::npos) return &w->screen;
    return nullptr;
  }
};

TEST_F(Entry, NamePromptScreen) {
  // The entry has to be finished for EnterProgram to return, though only the screen before the
  // first key is looked at.
  TypeProgram(con, "x", {});
  Enter();
  const TextScreen& s = AtKeyWait(0);
  EXPECT_EQ(RowText(s, 16), Compose({{45, "┌" + Repeat("─", 32) + "┐"}}));
  EXPECT_EQ(RowText(s, 17), Compose({{45, "│"}, {47, "Введите имя новой программы:"}, {78, "│"}}));
  EXPECT_EQ(RowText(s, 20), Compose({{45, "└" + Repeat("─", 32) + "┘"}}));
  EXPECT_EQ(s.At(47, 17).attr, 0xF0) << "the prompt blinks black on light grey";
  EXPECT_EQ(s.At(45, 16).attr, 0x74) << "the box is red on light grey";
  EXPECT_EQ(s.At(1, 1).attr, 0x74);
  EXPECT_EQ(s.CursorColumn(), 47);
  EXPECT_EQ(s.CursorRow(), 18);
}

TEST_F(Entry, NewProgramScreenAndOutcome) {
  // Codes 4 and 2 take one address and code 6 takes none, so five numbers are typed. The closing
  // Space is pressed at command 4, which becomes the end position.
  TypeProgram(con, "add", {{4, 2}, {2, 3}, {6}});
  Enter();
  EXPECT_EQ(st.ProgName[1], "add");
  EXPECT_EQ(st.ProgLen[1], 4);
  EXPECT_FALSE(st.Restored);
  EXPECT_FALSE(st.ProgAborted[1]);
  EXPECT_EQ(st.WorkOp[1], 4);
  EXPECT_EQ(st.WorkNext[2], 3);
  EXPECT_EQ(st.WorkOp[3], 6);
  // The end position has been numbered on the screen but holds no code.
  EXPECT_EQ(st.WorkOp[4], 0);
  const TextScreen& s = con.Screen();
  EXPECT_EQ(RowText(s, 3), Compose({{11, "ВВОД НОВОЙ ПРОГРАММЫ"}, {52, "ПОДСКАЗКА:"}}));
  EXPECT_EQ(RowText(s, 4), Compose({{2, "┌" + Repeat("─", 37) + "┐"}, {50, "(коды команд)"}}));
  EXPECT_EQ(RowText(s, 5),
            Compose({{2, "│"}, {15, "Команда"}, {40, "│"}, {45, "┌" + Repeat("─", 29) + "┐"}}));
  EXPECT_EQ(
      RowText(s, 6),
      Compose({{2, "│" + Repeat("-", 37) + "│"}, {45, "│"}, {53, "1 - шаг влево"}, {75, "│"}}));
  EXPECT_EQ(RowText(s, 7), Compose({{2, "│"},
                                    {4, "Адpес"},
                                    {13, "Код Оп."},
                                    {25, "Адpес пеpехода"},
                                    {40, "│"},
                                    {45, "│"},
                                    {53, "2 - шаг впpаво"},
                                    {75, "│"}}));
  EXPECT_EQ(RowText(s, 9), Compose({{2, "│"},
                                    {6, "1"},
                                    {15, "4"},
                                    {28, "2"},
                                    {40, "│"},
                                    {45, "│"},
                                    {53, "4 - поставить метку"},
                                    {75, "│"}}));
  // A stop has no address, and the grid shows a dash in its place.
  EXPECT_EQ(RowText(s, 11), Compose({{2, "│"},
                                     {6, "3"},
                                     {15, "6"},
                                     {28, "-"},
                                     {40, "│"},
                                     {45, "│"},
                                     {53, "6 - стоп"},
                                     {75, "│"}}));
  // The number 4 was drawn when the grid asked for the next code, and Space ended the entry
  // without wiping it.
  EXPECT_EQ(RowText(s, 12),
            Compose({{2, "│"}, {6, "4"}, {40, "│"}, {45, "│"}, {49, "ENTER - ввод"}, {75, "│"}}));
  EXPECT_EQ(RowText(s, 13),
            Compose({{2, "│"}, {40, "│"}, {45, "│"}, {51, "ESC - аваpийный выход"}, {75, "│"}}));
  EXPECT_EQ(RowText(s, 14),
            Compose({{2, "│"}, {40, "│"}, {45, "│"}, {48, "пpобел - конец ввода"}, {75, "│"}}));
  EXPECT_EQ(
      RowText(s, 17),
      Compose({{2, "│"}, {40, "│"}, {45, "│"}, {47, "    Имя новой программы:    "}, {78, "│"}}));
  EXPECT_EQ(RowText(s, 18), Compose({{2, "│"}, {40, "│"}, {45, "│"}, {47, "add"}, {78, "│"}}));
  // The low digit of an attribute is the text colour and the next one the background, with 0x80
  // added for blinking: 0x74 is red on light grey, 0x79 light blue on the same, and 0xF0 is 0x70
  // blinking.
  EXPECT_EQ(s.At(11, 3).attr, 0xF0);
  EXPECT_EQ(s.At(52, 3).attr, 0xF0);
  EXPECT_EQ(s.At(53, 6).attr, 0x79) << "hints in light blue";
  EXPECT_EQ(s.At(2, 4).attr, 0x79) << "the grid's frame in light blue";
  EXPECT_EQ(s.At(45, 5).attr, 0x74) << "the hint panel's frame in red";
  EXPECT_EQ(s.At(15, 9).attr, 0x74) << "typed words in red";
}

// `passes` tells whether the address check should accept the program made of `words`.
struct CheckCase {
  const char* name;
  Words words;
  bool passes;
};

// googletest finds this by the argument's namespace and uses it to show the parameter, so a
// failure names the case and not the contents of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

// Thirty commands, the 22nd pointing at 25, then a stop typed as command 21 again.
Words LeftoverAt22() {
  // Index 21 is command 22. The stop replaces command 21, and the Space that follows makes 22 the
  // end position, where the address 25 from the first pass still stands and is too large.
  Words words(30, {1, 1});
  words[21] = {1, 25};
  words.push_back({6});
  return words;
}

// An address must be at least 1 and below the end position. With two commands the end position is
// 3, so 2 is accepted while 3 and 0 are not.
class AddressCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(AddressCheck, FailsOrPasses) {
  const CheckCase& c = GetParam();
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  TypeProgram(con, "p", c.words);
  // An accepted program returns before this key is read, so it does no harm there.
  con.Press(Key{'k'});  // acknowledges a failure
  const bool returned = test::RunUntilScriptEnds([&] { EnterProgram(ctx); });
  // After a failure the screen asks for a name again and finds no more keys, so the run ends
  // without a return. That is how the two outcomes are told apart.
  EXPECT_EQ(returned, c.passes) << "a failed program starts the screen over";
  if (c.passes) {
    EXPECT_EQ(st.ProgLen[1], static_cast<int>(c.words.size()) + 1);
    return;
  }
  EXPECT_EQ(st.ProgLen[1], 0);
  EXPECT_EQ(st.ProgName[1], "");
  // The last wait is the new name prompt, at which the keys ran out. The one before it is the wait
  // for the acknowledging key, with the message still on the screen.
  const TextScreen& failed = con.KeyWaits()[con.KeyWaits().size() - 2]->screen;
  EXPECT_EQ(RowText(failed, 21), Compose({{4, "По-моему , у вас в программе ошибка... "}}));
  EXPECT_EQ(RowText(failed, 22),
            Compose({{4, "Нажмите любую клавишу и введите программу еще раз"}}));
  EXPECT_EQ(RowText(con.Screen(), 17),
            Compose({{45, "│"}, {47, "Введите имя новой программы:"}, {78, "│"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Entry, AddressCheck,
    testing::Values(CheckCase{"Empty", {}, true},
                    CheckCase{"AddressOneBelowTheEnd", {{2, 2}, {6}}, true},
                    CheckCase{"AddressAtTheEnd", {{2, 3}, {6}}, false},
                    CheckCase{"JumpPastTheEnd", {{3, 2, 5}, {6}}, false},
                    CheckCase{"JumpInside", {{3, 2, 1}, {6}}, true},
                    CheckCase{"FirstAddressZero", {{2, 0}, {6}}, false},
                    CheckCase{"FirstAddressNegative", {{5, -1}, {6}}, false},
                    CheckCase{"SecondAddressZero", {{3, 1, 0}, {6}}, false},
                    // Space stores 0 there and the entry goes on.
                    CheckCase{"SpaceInAnAddress", {{2, kSpaceWord}, {6}}, false},
                    CheckCase{"SpaceInTheSecondAddress", {{3, 1, kSpaceWord}, {6}}, false},
                    CheckCase{"StopHoldsZero", {{6}}, true},
                    // The last command is checked as every other one.
                    CheckCase{"LastCommandAtItsLimit", {{6}, {2, 2}}, true},
                    CheckCase{"LastCommandPastTheEnd", {{6}, {2, 3}}, false},
                    CheckCase{"LastCommandAddressZero", {{6}, {5, 0}}, false},
                    CheckCase{"LastJumpSecondPastTheEnd", {{6}, {3, 1, 3}}, false},
                    // After command 30 the grid asks for 21 again: Space at 22 leaves the
                    // first pass's words in the end position, and they are checked too.
                    CheckCase{"LeftoverInTheEndPosition", LeftoverAt22(), false}),
    test::ByName());

TEST_F(Entry, FailedAttemptLeavesNoWordsForTheNextCheck) {
  // The second address 5 lies past the end position 3, so this attempt fails after 5 has been
  // typed into WorkAlt[1].
  TypeProgram(con, "p", {{3, 2, 5}, {6}});
  con.Press(Key{'k'});
  // The stop and the one-address command leave the second address untyped, so a 5 found there
  // afterwards could come only from the first attempt.
  TypeProgram(con, "p", {{2, 2}, {6}});  // WorkAlt[1] is not typed this time
  Enter();
  EXPECT_EQ(st.ProgLen[1], 3);
  EXPECT_EQ(st.WorkAlt[1], 0);
}

TEST_F(Entry, CodesOutsideOneToSixPointToTheHint) {
  con.Type("p").Press(kEnter);
  // Each number is a code typed for the same command: three are refused, and the 6 then becomes
  // command 1. That is why ProgLen ends at 2 and not 5.
  TypeWords(con, {{7}, {0}, {-1}, {6}});
  con.Press(kSpace);
  Enter();
  int hints = 0;
  for (const auto& w : con.Waits()) {
    if (w.kind != ScriptedConsole::WaitKind::Pause) continue;
    EXPECT_EQ(w.ms, 1000);
    // The row is still numbered 1 at every refusal, so a refused code does not move the grid on.
    EXPECT_EQ(RowText(w.screen, 9), Compose({{2, "│"},
                                             {6, "1"},
                                             {15, "см.подсказку"},
                                             {40, "│"},
                                             {45, "│"},
                                             {53, "4 - поставить метку"},
                                             {75, "│"}}));
    ++hints;
  }
  EXPECT_EQ(hints, 3);
  EXPECT_EQ(st.ProgLen[1], 2);
}

TEST_F(Entry, GridPagesAndComesBackToCommand21AfterThirty) {
  con.Type("long").Press(kEnter);
  Words thirty(30, {1, 1});
  // The grid shows ten commands a page in rows 9 to 18, so 11 and 21 each open a page in row 9.
  TypeWords(con, thirty);
  TypeWords(con, {{6}});  // command 21 again
  con.Press(kSpace);
  Enter();
  // The first wait with 11 in row 9 comes before any word of that command is typed, so the page
  // must hold nothing but the number.
  const TextScreen* page2 = FirstWaitShowing(9, "11");
  ASSERT_NE(page2, nullptr);
  EXPECT_EQ(
      RowText(*page2, 9),
      Compose({{2, "│"}, {6, "11"}, {40, "│"}, {45, "│"}, {53, "4 - поставить метку"}, {75, "│"}}));
  for (int row = 10; row <= 18; ++row)
    for (int column = 3; column <= 36; ++column)
      ASSERT_EQ(page2->At(column, row).byte, ' ') << "the rest of the page is blank";
  // Space at command 22 sets the end there, although commands 22 to 30 keep the words of the first
  // pass. Those in 22 point to command 1, so the check accepts them.
  EXPECT_EQ(st.ProgLen[1], 22);
  EXPECT_EQ(st.WorkOp[21], 6) << "command 21 typed again";
  EXPECT_EQ(st.WorkOp[30], 1);
  EXPECT_EQ(RowText(con.Screen(), 9), Compose({{2, "│"},
                                               {6, "21"},
                                               {15, "6"},
                                               {28, "-"},
                                               {40, "│"},
                                               {45, "│"},
                                               {53, "4 - поставить метку"},
                                               {75, "│"}}));
}

TEST_F(Entry, EscInTheSecondAddressAbandonsAtOnce) {
  con.Type("j").Press(kEnter);
  TypeWords(con, {{3, 2}});
  // The digit is typed but not confirmed with Enter, so Esc drops it and WorkAlt[1] stays 0, while
  // the confirmed first address is kept.
  con.Type("1").Press(kEsc);
  Enter();
  EXPECT_TRUE(st.ProgAborted[1]);
  EXPECT_EQ(st.WorkNext[1], 2);
  EXPECT_EQ(st.WorkAlt[1], 0);
  EXPECT_EQ(st.ProgName[1], "j") << "the name was stored before the grid opened";
  EXPECT_EQ(st.ProgLen[1], 0);
}

TEST_F(Entry, RestoreListsTheProgramAndLoadsIt) {
  StoreInSlot(st, 1, "p", {{4, 2}, {3, 3, 1}, {6}});
  // CurSlot is the slot a new program would take, so the stored one in slot 1 counts as an earlier
  // entry.
  st.CurSlot = 2;
  // The `u` accepts the offer, and `g` answers the line that asks for any key; it is also what
  // LastKey must hold at the end.
  con.Type("p").Press(kEnter).Press(Key{'u'}).Press(Key{'g'});
  Enter();
  EXPECT_TRUE(st.Restored);
  EXPECT_FALSE(st.ProgAborted[2]);
  EXPECT_EQ(st.WorkOp, st.LibOp[1]);
  EXPECT_EQ(st.WorkAlt[2], 1);
  EXPECT_EQ(st.ProgName[2], "") << "the name is not stored again";
  // The letter and Enter use waits 0 and 1, so wait 2 is the one at which the offer is answered.
  const TextScreen& offer = AtKeyWait(2);
  EXPECT_EQ(RowText(offer, 17),
            Compose({{45, "│"}, {47, "Такая программа уже есть      "}, {78, "│"}}));
  EXPECT_EQ(RowText(offer, 18),
            Compose({{45, "│"}, {47, "удалить(d),восстановить(u)"}, {78, "│"}}));
  const TextScreen& s = con.Screen();
  EXPECT_EQ(RowText(s, 3), Compose({{1, "Программа p"}, {52, "ПОДСКАЗКА:"}}));
  EXPECT_EQ(RowText(s, 9), Compose({{2, "│"},
                                    {6, "1"},
                                    {15, "4"},
                                    {28, "2"},
                                    {40, "│"},
                                    {45, "│"},
                                    {53, "4 - поставить метку"},
                                    {75, "│"}}));
  // Only the start of the row is compared, up to the two addresses of the jump; the hint panel to
  // the right is left out.
  EXPECT_EQ(
      RowText(s, 10).substr(0, 40),
      Compose({{2, "│"}, {6, "2"}, {15, "3"}, {28, "3"}, {30, ","}, {31, "1"}}).substr(0, 40));
  EXPECT_EQ(RowText(s, 12),
            Compose({{2, "│"}, {40, "│"}, {45, "│"}, {49, "ENTER - ввод"}, {75, "│"}}))
      << "the end position's row is wiped";
  EXPECT_EQ(RowText(s, 22), Compose({{2, "Для запуска пpогpаммы нажмите любую клавишу..."}}));
  EXPECT_EQ(st.LastKey, 'g');
}

TEST_F(Entry, RestoreListingLength) {
  struct Case {
    int commands;
    int last_listed_row;  // 8: none
  };
  // The grid has ten rows: a longer program shows its first ten and nothing below them.
  for (const Case c : {Case{15, 18}, Case{12, 18}, Case{10, 18}, Case{9, 17}, Case{0, 8}}) {
    // Each case needs a fresh console and state, which hide the fixture's own; otherwise the words
    // and screens of the case before would still be there.
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    StoreInSlot(st, 1, "p", Words(static_cast<std::size_t>(c.commands), {1, 1}));
    st.CurSlot = 2;
    con.Type("p").Press(kEnter).Press(Key{'u'}).Press(kEnter);
    EnterProgram(ctx);
    // The last listed row is 8 plus the number of commands, at most 18: nine commands end in row
    // 17, while 10, 12 and 15 all end in row 18. Row 19 is looked at too, so a listing that runs
    // on would show.
    for (int row = 9; row <= 19; ++row)
      EXPECT_EQ(con.Screen().At(6, row).byte == ' ', row > c.last_listed_row)
          << c.commands << " commands, row " << row;
    // The last command must be in the working copy even when it did not fit on the screen, as
    // commands 12 and 15 do not.
    EXPECT_EQ(st.WorkOp[c.commands > 0 ? c.commands : 1], c.commands > 0 ? 1 : 0);
  }
}

TEST_F(Entry, DeleteEmptiesTheSlotAndStartsOver) {
  StoreInSlot(st, 1, "p", {{4, 2}, {6}});
  st.CurSlot = 2;
  con.Type("p").Press(kEnter).Press(Key{'d'});
  // After the deletion the screen asks for a name again, so a complete second entry is needed
  // before EnterProgram returns.
  TypeProgram(con, "q", {});
  Enter();
  EXPECT_EQ(st.ProgName[1], "");
  EXPECT_EQ(st.LibOp[1], ProgramWords{});
  EXPECT_EQ(st.ProgLen[1], 3) << "the end position stays";
  const auto pause = std::find_if(con.Waits().begin(), con.Waits().end(), [](const auto& w) {
    return w.kind == ScriptedConsole::WaitKind::Pause;
  });
  ASSERT_NE(pause, con.Waits().end());
  EXPECT_EQ(pause->ms, 1500);
  EXPECT_EQ(RowText(pause->screen, 19), Compose({{45, "│"}, {47, "ПРОГРАММА УДАЛЕНА"}, {78, "│"}}));
  // The new program goes into slot CurSlot; the slot just emptied is not used again for it.
  EXPECT_EQ(st.ProgName[2], "q");
}

TEST_F(Entry, OnlyLowerCaseDAndUDecideAndDecliningOffersTheNextSlot) {
  StoreInSlot(st, 1, "p", {{6}});
  StoreInSlot(st, 2, "p", {{2, 1}});
  st.CurSlot = 3;
  // The capital `U` counts as a refusal, so the search goes on to slot 2, which holds the same
  // name. The `u` accepts that one, and Enter answers the wait for any key.
  con.Type("p").Press(kEnter).Press(Key{'U'}).Press(Key{'u'}).Press(kEnter);
  Enter();
  EXPECT_EQ(st.WorkOp[1], 2) << "the second slot of the name was restored";
  EXPECT_EQ(st.RestoredSlot, 2);
}

// A stored name is found only as it was typed: letter case and length count.
TEST(EntryLookup, TheNameMustMatchExactly) {
  struct Case {
    const char* typed;
    bool offered;
  };
  for (const Case c : {Case{"Abc", true}, Case{"abc", false}, Case{"ABC", false},
                       Case{"Abc ", false}, Case{"Ab", false}, Case{"Abcd", false}}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    StoreInSlot(st, 1, "Abc", {{6}});
    st.CurSlot = 2;
    con.Type(c.typed).Press(kEnter);
    // A name that matches needs one more key than one that does not. Without it the Space would
    // answer the offer, and the grid would be left waiting.
    if (c.offered) con.Press(Key{'x'});  // declined: the name then opens a new program
    con.Press(kSpace);
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { EnterProgram(ctx); })) << c.typed;
    int offers = 0;
    for (const auto* w : con.KeyWaits())
      offers += RowText(w->screen, 18).find("удалить(d)") != std::string::npos;
    EXPECT_EQ(offers, c.offered ? 1 : 0) << '"' << c.typed << '"';
    // The name is stored as typed, so the trailing space of `Abc ` is part of it and makes it a
    // different name.
    EXPECT_EQ(st.ProgName[2], c.typed);
    EXPECT_EQ(st.ProgName[1], "Abc");
    EXPECT_EQ(st.ProgLen[2], 1);
  }
}

TEST_F(Entry, EmptyNameWalksOverEveryEmptySlotBeforeItIsNew) {
  con.Press(kEnter);
  // An empty slot has an empty name, so the typed empty name matches each slot up to the capacity
  // in turn, and each offer has to be declined.
  for (int slot = 1; slot <= kCatalogueCapacity; ++slot) con.Press(Key{'x'});
  con.Press(kSpace);
  Enter();
  int offers = 0;
  for (const auto* w : con.KeyWaits())
    offers += RowText(w->screen, 18).find("удалить(d)") != std::string::npos;
  EXPECT_EQ(offers, kCatalogueCapacity);
  EXPECT_EQ(st.ProgLen[1], 1) << "then the empty name opens a new program";
}

TEST_F(Entry, ProgramsInTheLastSlotsAreFoundByName) {
  StoreInSlot(st, 30, "late", {{6}});
  // CurSlot stands past the capacity, yet a restore still works: only a new name is refused there.
  st.CurSlot = 31;
  con.Type("late").Press(kEnter).Press(Key{'u'}).Press(kEnter);
  Enter();
  EXPECT_TRUE(st.Restored);
  EXPECT_EQ(st.WorkOp[1], 6);
  // EnterProgram fills just the working copy. StoreProgram then writes it to slot CurSlot, so the
  // tables need room beyond the last slot a new program may take.
  StoreProgram(ctx);
  EXPECT_EQ(st.LibOp[31][1], 6) << "slot 31 of the 50-slot tables takes the restored words";
}

TEST_F(Entry, ANewNameBeyondTheCapacityIsRefused) {
  st.CurSlot = kCatalogueCapacity + 1;
  con.Type("one too many").Press(kEnter);
  Enter();
  EXPECT_TRUE(st.ProgAborted[st.CurSlot]);
  // The last wait is the pause with the message, which shows that no key is asked for after the
  // refusal.
  const auto& pause = con.Waits().back();
  EXPECT_EQ(pause.ms, 1500);
  EXPECT_EQ(RowText(pause.screen, 19),
            Compose({{45, "│"}, {47, "НЕТ МЕСТА ДЛЯ НОВОЙ ПРОГРАММЫ"}, {78, "│"}}));
  EXPECT_EQ(pause.screen.At(47, 19).attr, 0x74);
  EXPECT_EQ(RowText(con.Screen(), 19), Compose({{45, "│"}, {78, "│"}}));
  for (int slot = 1; slot <= kCatalogueSlots; ++slot) EXPECT_EQ(st.ProgName[slot], "");
}

// These tests script the whole program from its introduction on. Nothing runs until
// RunWholeProgram, so all the keys are queued first.
struct Catalogue : testing::Test {
  ScriptedConsole con;
  MachineState st;

  // From the main menu: "Ввод пpогpаммы", a name and a program; the modes menu is left at once.
  void EnterFromMenu(std::string_view name, const Words& words) {
    con.Press({test::kDown, kEnter});
    TypeProgram(con, name, words);
    con.Press(kEsc);
  }
};

TEST_F(Catalogue, ThirtyProgramsThenNoRoomButEveryOneCanBeRestored) {
  con.Press(kEsc);  // the introduction
  for (int i = 1; i <= kCatalogueCapacity; ++i) EnterFromMenu("p" + std::to_string(i), {{6}});
  // A refusal returns to the main menu without passing the modes menu, so no Esc is queued here,
  // unlike after an accepted program.
  con.Press({test::kDown, kEnter}).Type("p31").Press(kEnter);  // refused: back to the menu
  con.Press({test::kDown, kEnter}).Type("p28").Press(kEnter).Press(Key{'u'}).Press(kEnter);
  // The first Esc leaves the modes menu after the restore, the second the main menu, which ends
  // the program.
  con.Press(kEsc).Press(kEsc);
  const test::Outcome outcome = test::RunWholeProgram(con, st);
  EXPECT_TRUE(outcome.returned);
  // The restore of p28 has not moved CurSlot on; it still points one past the last program stored.
  EXPECT_EQ(st.CurSlot, kCatalogueCapacity + 1);
  for (int slot = 1; slot <= kCatalogueCapacity; ++slot) {
    EXPECT_EQ(st.ProgName[slot], "p" + std::to_string(slot));
    EXPECT_EQ(st.ProgLen[slot], 2);
  }
  const auto refused = std::find_if(con.Waits().begin(), con.Waits().end(), [](const auto& w) {
    return RowText(w.screen, 19).find("НЕТ МЕСТА ДЛЯ НОВОЙ ПРОГРАММЫ") != std::string::npos;
  });
  EXPECT_NE(refused, con.Waits().end());
  EXPECT_TRUE(st.Restored);
  EXPECT_EQ(st.RestoredSlot, 28);
}

TEST_F(Catalogue, EnteredProgramRunsAndIsRestoredLater) {
  con.Press(kEsc);
  con.Press({test::kDown, kEnter});
  TypeProgram(con, "m", {{4, 2}, {2, 3}, {6}});
  con.Press({kEnter, test::kDown, kEnter});  // Запуск, Шаговый
  con.At(10'000);  // the run has started by then: keys typed ahead would end it
  for (int i = 0; i < 3; ++i) con.After(10).Press(kEnter);  // mark, step right, stop
  con.After(10).Press(kEsc);                                // modes menu: back to the main menu
  con.After(10).Press({test::kDown, kEnter}).Type("m").Press(kEnter).Press(Key{'u'});
  con.Press(kEnter);                         // the banner's key
  con.Press({kEnter, test::kDown, kEnter});  // run it again, step by step
  con.After(10).Press(kEsc);                 // and stop at once
  con.After(10).Press(kEsc).Press(kEsc);
  std::vector<int> listed_rows;
  // The hook runs at key waits during the program, when the state is still that of the moment. Two
  // cells of row 8 pick out the screens with a listing.
  con.on_key_wait = [&] {
    if (con.Screen().At(1, 8).byte == 179 && con.Screen().At(18, 8).byte == 0x8A)
      listed_rows.push_back(ListingLength(st));
  };
  const test::Outcome outcome = test::RunWholeProgram(con, st);
  EXPECT_TRUE(outcome.returned);
  // Storing the new program moved CurSlot from 1 to 2; the restore filled slot 2 and left it
  // there.
  EXPECT_EQ(st.CurSlot, 2);
  EXPECT_EQ(st.ProgName[1], "m");
  EXPECT_EQ(st.LibOp[2], st.LibOp[1]) << "the restore was stored into slot CurSlot";
  // Without this check the loop below would pass with nothing recorded, should the two cells never
  // match.
  ASSERT_FALSE(listed_rows.empty());
  for (int rows : listed_rows) EXPECT_EQ(rows, 4);
  EXPECT_EQ(test::Marks(st), std::vector<int>{}) << "the run control blanked the tape again";
}

}  // namespace
}  // namespace pm
