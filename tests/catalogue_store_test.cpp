// The entry screen and the main loop tell the catalogue's store of every change, at the
// moments a file must be written, and say on the screen when a change could not be kept.
#include "catalogue/catalogue_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::kEnter;
using test::kEsc;
using test::Key;
using test::RowText;
using test::ScriptedConsole;
using Kept = CatalogueStore::Kept;

// Starts with one kept program, "kept" (mark, stop); answers each change as told.
struct RecordingStore : CatalogueStore {
  // Taken inside Keep, because the machine state and the screen both move on before a test can
  // look. It is what lets the tests check the order of saving and announcing.
  struct Change {
    int cur_slot;
    std::vector<std::string> stored;  // the names of slots below CurSlot
    std::string row19;                // the name box's message row at that moment
    bool modes_menu_shown;
  };

  // Answers are used up from the front, one per change; once none are left a change is answered
  // kSaved, so a test that expects plain saving passes none. The console is held by reference and
  // must outlive the store.
  explicit RecordingStore(const ScriptedConsole& con, std::vector<Kept> answers = {})
      : con(con), answers(std::move(answers)) {}

  void Fill(MachineState& st) override {
    EXPECT_EQ(st.CurSlot, 1) << "start-up has emptied the catalogue first";
    st.ProgName[1] = "kept";
    st.LibOp[1][1] = OpMark;
    st.LibNext[1][1] = 2;
    st.LibOp[1][2] = OpStop;
    // One more than the number of commands: two commands give 3.
    st.ProgLen[1] = 3;
    // CurSlot is the next free slot, so loops that stop below it see only slot 1, and a program
    // added next goes into slot 2.
    st.CurSlot = 2;
  }

  Kept Keep(const MachineState& st) override {
    Change change{st.CurSlot, {}, RowText(con.Screen(), 19), false};
    // A deleted program leaves an empty name in its slot below CurSlot, so such slots are passed
    // over instead of being recorded as blank names.
    for (int slot = 1; slot < st.CurSlot; ++slot)
      if (!st.ProgName[slot].empty()) change.stored.push_back(st.ProgName[slot]);
    change.modes_menu_shown = RowText(con.Screen(), 8).find("РЕЖИМЫ РАБОТЫ") != std::string::npos;
    changes.push_back(change);
    if (answers.empty()) return Kept::kSaved;
    const Kept answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  // Tells where a save answered with kBeside went; a test sets the field before the run.
  Beside WhereBeside() const override { return beside; }

  const ScriptedConsole& con;
  std::vector<Kept> answers;
  std::vector<Change> changes;
  Beside beside;
};

struct Store : testing::Test {
  ScriptedConsole con;
  MachineState st;

  // From the introduction to the entry screen's name prompt.
  void ToNamePrompt() { con.Press(kEsc).Press({test::kDown, kEnter}); }
  // Command 6 takes no address, so the space that ends the entry follows its Enter directly;
  // command 2 in the refused entry below needs an address first.
  void NewProgram(std::string_view name) {
    con.Type(name).Press(kEnter).Type("6").Press(kEnter).Press(test::kSpace);
  }
  // The 1500 ms messages in the name box, in order.
  std::vector<std::string> NameBoxMessages() const {
    std::vector<std::string> out;
    for (const auto& wait : con.Waits()) {
      // The length of the pause is what tells these messages from other waits, so a message shown
      // for another time would be missed here.
      if (wait.kind != ScriptedConsole::WaitKind::Pause || wait.ms != 1500) continue;
      EXPECT_EQ(test::Fg(wait.screen, 47, 19), 4) << "red";
      std::string bytes;
      // The box's text area is the 30 columns from 47 to 76, read as raw CP866 bytes, one per
      // column.
      for (int column = 47; column < 77; ++column)
        bytes += static_cast<char>(wait.screen.At(column, 19).byte);
      // Trailing blanks go before the conversion, while a byte is still a column. On a blank row
      // find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty string.
      out.push_back(Cp866ToUtf8(bytes.substr(0, bytes.find_last_not_of(' ') + 1)));
    }
    return out;
  }
};

// Typing a stored name and pressing u restores it from slot 1. CurSlot stays at 2, so the
// catalogue is the same as before and Keep must not be called.
TEST_F(Store, KeptProgramsAreInTheCatalogueAndARestoreIsNoChange) {
  RecordingStore store(con);
  ToNamePrompt();
  con.Type("kept").Press(kEnter).Press(Key{'u'}).Press(kEnter);
  con.Press(kEsc).Press(kEsc);
  EXPECT_TRUE(test::RunWholeProgram(con, st, &store).returned);
  EXPECT_TRUE(st.Restored);
  EXPECT_EQ(st.RestoredSlot, 1);
  EXPECT_EQ(st.CurSlot, 2);
  EXPECT_TRUE(store.changes.empty());
}

TEST_F(Store, ANewProgramIsKeptWhenStoredBeforeItRuns) {
  RecordingStore store(con);
  ToNamePrompt();
  NewProgram("new");
  con.Press(kEsc).Press(kEsc);
  EXPECT_TRUE(test::RunWholeProgram(con, st, &store).returned);
  ASSERT_EQ(store.changes.size(), 1u);
  // The new program took slot 2, and CurSlot had already moved on to 3 when the store was told;
  // otherwise a walk below CurSlot would leave the program out of the file.
  EXPECT_EQ(store.changes[0].cur_slot, 3);
  EXPECT_EQ(store.changes[0].stored, (std::vector<std::string>{"kept", "new"}));
  EXPECT_FALSE(store.changes[0].modes_menu_shown);
  EXPECT_TRUE(NameBoxMessages().empty());
}

TEST_F(Store, ADeletionIsKeptBeforeItIsAnnounced) {
  RecordingStore store(con);
  ToNamePrompt();
  con.Type("kept").Press(kEnter).Press(Key{'d'});
  test::RunWholeProgram(con, st, &store);
  ASSERT_EQ(store.changes.size(), 1u);
  EXPECT_TRUE(store.changes[0].stored.empty());
  // The announcement must be absent while Keep runs and present afterwards, which together prove
  // the order.
  EXPECT_EQ(store.changes[0].row19.find("ПРОГРАММА УДАЛЕНА"), std::string::npos);
  EXPECT_EQ(NameBoxMessages(), std::vector<std::string>{"ПРОГРАММА УДАЛЕНА"});
}

// The second entry has a single command whose address, 5, points past the end of the program, so
// it is refused when the space ends it.
TEST_F(Store, AbandonedAndRefusedEntriesChangeNothing) {
  RecordingStore store(con);
  ToNamePrompt();
  con.Type("gone").Press(kEnter).Press(kEsc);                               // abandoned
  con.Press({test::kDown, kEnter}).Type("bad").Press(kEnter);               // refused:
  con.Type("2").Press(kEnter).Type("5").Press(kEnter).Press(test::kSpace);  // address 5
  con.Press(kEnter);
  test::RunWholeProgram(con, st, &store);
  EXPECT_TRUE(store.changes.empty());
}

struct NotKept {
  const char* name;
  bool deletion;
  std::vector<Kept> answers;
  std::vector<std::string> messages;
};

// An answer of kUnsaved brings no message, as the user has been told before. After a deletion its
// own message comes first and the failure second.
TEST_F(Store, AChangeNotKeptIsToldInTheNameBox) {
  const NotKept cases[] = {
      {"read-only", false, {Kept::kReadOnly}, {"КАТАЛОГ ТОЛЬКО ДЛЯ ЧТЕНИЯ"}},
      {"failed", false, {Kept::kFailed}, {"КАТАЛОГ НЕ ЗАПИСАН"}},
      {"read-only and already told", false, {Kept::kUnsaved}, {}},
      {"deletion failed", true, {Kept::kFailed}, {"ПРОГРАММА УДАЛЕНА", "КАТАЛОГ НЕ ЗАПИСАН"}},
  };
  for (const NotKept& c : cases) {
    SCOPED_TRACE(c.name);
    // Waits pile up in the console, so without a fresh one the messages of earlier cases would be
    // counted again.
    con = ScriptedConsole();
    st = MachineState();
    RecordingStore store(con, c.answers);
    ToNamePrompt();
    if (c.deletion)
      con.Type("kept").Press(kEnter).Press(Key{'d'});
    else
      NewProgram("new");
    test::RunWholeProgram(con, st, &store);
    EXPECT_EQ(NameBoxMessages(), c.messages);
    // Wiped once shown: the next wait no longer has it.
    const auto& last = con.Waits().back().screen;
    // The check for an empty list must come first, since back() on an empty vector is undefined.
    if (!c.messages.empty() && !c.deletion) {
      EXPECT_EQ(RowText(last, 19).find(c.messages.back()), std::string::npos);
    }
  }
}

struct BesideCase {
  const char* name;
  bool deletion;
  CatalogueStore::Beside beside;
  std::vector<std::string> rows;  // rows 21 to 25 from column 4, as shown
};

// When another program took the file over, the save goes to a new file: the screen names
// both below the grid until a key, then wipes them and goes on as after any save.
TEST_F(Store, SavesGoingBesideTheFileNameBothFilesUntilAKey) {
  using Why = CatalogueStore::Beside::Why;
  // 96 characters, too long for the row: the expected text is two spaces, three dots and the last
  // 71 characters, 76 in all, which fill columns 4 to 79.
  const std::string deep = "/home/" + std::string(80, 'x') + "/tasks.pmc";
  const BesideCase cases[] = {
      {"changed",
       false,
       {Why::kChanged, "tasks.pmc", "./tasks.pmc.pm-changed-1"},
       {"Другая программа изменила файл каталога:", "  tasks.pmc",
        "Каталог записан в файл:", "  ./tasks.pmc.pm-changed-1", "Нажмите любую клавишу..."}},
      {"removed, at a deletion",
       true,
       {Why::kRemoved, "мой.pmc", "мой.pmc.pm-removed-2"},
       {"Другая программа удалила или переместила файл каталога:", "  мой.pmc",
        "Каталог записан в файл:", "  мой.pmc.pm-removed-2", "Нажмите любую клавишу..."}},
      {"replaced, names the screen cannot show",
       false,
       {Why::kReplaced, "ß\x1b[2J\xff.pmc", deep},
       {"Другая программа заменила файл каталога:", "  ?\\e[2J\\xff.pmc", "Каталог записан в файл:",
        "  ..." + deep.substr(deep.size() - 71), "Нажмите любую клавишу..."}},
  };
  for (const BesideCase& c : cases) {
    SCOPED_TRACE(c.name);
    con = ScriptedConsole();
    st = MachineState();
    RecordingStore store(con, {Kept::kBeside});
    store.beside = c.beside;
    ToNamePrompt();
    if (c.deletion)
      con.Type("kept").Press(kEnter).Press(Key{'d'});
    else
      NewProgram("new");
    con.Press(Key{'x'});  // read
    test::RunWholeProgram(con, st, &store);
    ASSERT_EQ(store.changes.size(), 1u);
    const auto key_waits = con.KeyWaits();
    // Earlier key waits belong to typing the entry, so the notice is found by its prompt in row
    // 25, not by a fixed position.
    const auto shown = std::find_if(key_waits.begin(), key_waits.end(), [](const auto* wait) {
      return RowText(wait->screen, 25).find("Нажмите любую клавишу...") != std::string::npos;
    });
    ASSERT_NE(shown, key_waits.end());
    for (int i = 0; i < 5; ++i) {
      const std::string row = RowText((*shown)->screen, 21 + i);
      // The whole padded row is compared, so anything left over beside the text fails too. Each
      // case must give five rows, as the loop reads all of them.
      EXPECT_EQ(row, test::Padded(std::string(3, ' ') + c.rows[i])) << "row " << 21 + i;
      EXPECT_EQ(test::Fg((*shown)->screen, 4, 21 + i), 4) << "red";
    }
    EXPECT_EQ(NameBoxMessages(), c.deletion ? std::vector<std::string>{"ПРОГРАММА УДАЛЕНА"}
                                            : std::vector<std::string>{})
        << "the file was written, if not the one named";
    // The wait after the notice's key is needed to see the rows wiped; without this check the loop
    // below could read past the end.
    ASSERT_NE(shown + 1, key_waits.end());
    for (int row = 21; row <= 25; ++row)
      EXPECT_EQ(RowText((*(shown + 1))->screen, row).find("Каталог записан"), std::string::npos);
  }
}

}  // namespace
}  // namespace pm
