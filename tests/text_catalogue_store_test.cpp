// Tasks through the entry screen: a program stored under a task's name takes the task's notes
// and checks; a deleted program that had checks leaves them as a task.
#include "catalogue/text_catalogue_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::kEnter;
using test::kEsc;
using test::Key;

// Keeps each save as text in memory and reports success, so a test can look at what would have
// been stored, in order.
struct MemoryStore : TextCatalogueStore {
  Kept Write(const std::string& text) override {
    written.push_back(text);
    return Kept::kSaved;
  }
  std::vector<std::string> written;
};

// One entry of each kind: a task with a note and a check but no program, and a program with both.
// The cases below turn one kind into the other.
const std::string kTeacher =
    "postmachine catalogue 2\n"
    "\n"
    "# mark the cell\n"
    "task \"a\"\n"
    "check [.] -> [v]\n"
    "\n"
    "# keep it\n"
    "program \"kept\"\n"
    "1 6\n"
    "check [v] -> [v]\n";

struct TaskCase {
  const char* what;
  // An empty list types no program at all, which leaves the deletion as the sole change.
  std::vector<const char*> names;  // typed as new programs of one stop command, in order
  bool delete_kept;
  // The entire file is compared, so the order of entries counts as well: in these cases programs
  // come before tasks, and each keeps its note above it.
  std::string written;  // the last save
};

TEST(TextCatalogueStore, TasksAreTakenByStoredProgramsAndLeftByDeletedOnes) {
  const TaskCase cases[] = {
      {"a program stored under the task's name",
       {"a"},
       false,
       "postmachine catalogue 2\n\n# keep it\nprogram \"kept\"\n1 6\ncheck [v] -> [v]\n"
       "\n# mark the cell\nprogram \"a\"\n1 6\ncheck [.] -> [v]\n"},
      {"a program of another name",
       {"b"},
       false,
       "postmachine catalogue 2\n\n# keep it\nprogram \"kept\"\n1 6\ncheck [v] -> [v]\n"
       "\nprogram \"b\"\n1 6\n\n# mark the cell\ntask \"a\"\ncheck [.] -> [v]\n"},
      {"a deleted program with checks",
       {},
       true,
       "postmachine catalogue 2\n\n# mark the cell\ntask \"a\"\ncheck [.] -> [v]\n"
       "\n# keep it\ntask \"kept\"\ncheck [v] -> [v]\n"},
      {"deleted, then stored again",
       {"kept"},
       true,
       "postmachine catalogue 2\n\n# keep it\nprogram \"kept\"\n1 6\ncheck [v] -> [v]\n"
       "\n# mark the cell\ntask \"a\"\ncheck [.] -> [v]\n"},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with its own store, so a change made in one does not carry over to the
    // next.
    MemoryStore store;
    CatalogueError error;
    // The catalogue is read before the run, which then works on this store; a failed read stops
    // the test, as the keys would have nothing to act on.
    ASSERT_TRUE(store.Read(kTeacher, error)) << error.what;
    test::ScriptedConsole con;
    MachineState st;
    // The keys are queued in full before the program starts; RunWholeProgram below then uses them
    // up, so their order here is the order of the user's steps.
    con.Press(kEsc).Press({test::kDown, kEnter});  // the entry screen's name prompt
    // After a deletion the name prompt asks again.
    if (c.delete_kept) con.Type("kept").Press(kEnter).Press(Key{'d'});
    for (const char* name : c.names)
      con.Type(name).Press(kEnter).Type("6").Press(kEnter).Press(test::kSpace);
    con.Press(kEsc).Press(kEsc);
    test::RunWholeProgram(con, st, &store);
    // This has to stop the test, because back() on an empty list is undefined.
    ASSERT_FALSE(store.written.empty());
    EXPECT_EQ(store.written.back(), c.written);
  }
}

// `count` tasks, one check each.
std::string Tasks(int count) {
  // For a count of 2 the file holds the tasks "t1" and "t2" after the heading, each set off by a
  // blank line.
  std::string file = "postmachine catalogue 2\n";
  for (int i = 1; i <= count; ++i)
    file += "\ntask \"t" + std::to_string(i) + "\"\ncheck [.] -> [v]\n";
  return file;
}

// A program "big" whose notes make the file `size` bytes long.
std::string FileOfSize(std::size_t size) {
  // A full line is 101 bytes with its newline; the loop adds these while the program still fits
  // behind them.
  const std::string line = "# " + std::string(98, 'x') + "\n";
  std::string file = "postmachine catalogue 1\n\n";
  const std::string program = "program \"big\"\n1 6\n";
  while (file.size() + line.size() + program.size() <= size) file += line;
  // One shorter note fills the gap exactly. For a gap of 10 bytes it is "#" and nine letters, the
  // last of which then becomes the newline. The gap must be at least one byte, since the count is
  // unsigned.
  file += "#" + std::string(size - file.size() - program.size() - 1, 'y');
  file.back() = '\n';
  return file + program;
}

struct LimitCase {
  const char* what;
  std::string file;
  std::function<void(test::ScriptedConsole&)> keys;  // from the main menu on
  bool refused;                                      // "no room" is said
};

// Goes from the main menu to the name prompt, stores a program made of the single command 6, and
// leaves the entry screen again.
void NewProgram(test::ScriptedConsole& con, std::string_view name) {
  con.Press({test::kDown, kEnter}).Type(name).Press(kEnter).Type("6").Press(kEnter);
  con.Press(test::kSpace).Press(kEsc);
}

// Whatever the user does, every save is a file the program reads again at its next start.
TEST(TextCatalogueStore, EverySaveIsReadBack) {
  // The key functions below capture this by reference, so it must outlive the table.
  const std::string long_name(kMaxProgramName, 'n');
  // Both limits are tried from either side. A new name beside a full list of tasks is refused,
  // while the name of one of them is accepted, because the task becomes the program and the number
  // of entries stays the same. Likewise the long name is refused 100 bytes below the size limit
  // and accepted 2000 below it.
  const LimitCase cases[] = {
      {"an example deleted after a program of its name was typed",
       "postmachine catalogue 2\n\nprogram \"a\"\n1 6\ncheck [v] -> [v]\n",
       [](test::ScriptedConsole& con) {
         con.Press({test::kDown, kEnter}).Type("a").Press(kEnter).Press(kEnter);  // declined
         con.Type("6").Press(kEnter).Press(test::kSpace).Press(kEsc);
         con.Press({test::kDown, kEnter}).Type("a").Press(kEnter).Press(Key{'d'});
       },
       false},
      {"a task, then a program of its name",
       "postmachine catalogue 2\n\ntask \"a\"\n"
       "check [.] -> [v]\n\nprogram \"a\"\n1 6\n",
       [](test::ScriptedConsole& con) { NewProgram(con, "b"); }, false},
      {"a new program beside 60 tasks", Tasks(static_cast<int>(kMaxCatalogueEntries)),
       [](test::ScriptedConsole& con) { NewProgram(con, "p"); }, true},
      {"a program that takes one of 60 tasks", Tasks(static_cast<int>(kMaxCatalogueEntries)),
       [](test::ScriptedConsole& con) { NewProgram(con, "t7"); }, false},
      {"a long name in a file near 1 MiB", FileOfSize(kMaxCatalogueBytes - 100),
       [&](test::ScriptedConsole& con) { NewProgram(con, long_name); }, true},
      {"a long name in a file with room for it", FileOfSize(kMaxCatalogueBytes - 2000),
       [&](test::ScriptedConsole& con) { NewProgram(con, long_name); }, false},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    CatalogueError error;
    ASSERT_TRUE(store.Read(c.file, error)) << ErrorText(error);
    test::ScriptedConsole con;
    // Recording must be on before the run, since the message is looked for afterwards in the
    // screens kept with the waits.
    con.RecordScreens(true);
    MachineState st;
    con.Press(kEsc);
    c.keys(con);
    con.Press(kEsc).Press(kEsc);
    test::RunWholeProgram(con, st, &store);
    // A refused case has no saves, so this loop checks nothing there; the last check of the test
    // covers it.
    for (const std::string& written : store.written) {
      CatalogueText text;
      EXPECT_TRUE(ParseCatalogue(written, text, error)) << ErrorText(error);
    }
    // The message may be gone by the end of the run, so the screen at each wait is searched, in
    // row 19, rather than the final one.
    const bool refused = std::any_of(
        con.Waits().begin(), con.Waits().end(), [](const test::ScriptedConsole::Wait& w) {
          return test::RowText(w.screen, 19).find("НЕТ МЕСТА ДЛЯ НОВОЙ ПРОГРАММЫ") !=
                 std::string::npos;
        });
    EXPECT_EQ(refused, c.refused);
    // A refusal must save nothing at all, and an accepted change must save at least once.
    EXPECT_EQ(store.written.empty(), c.refused);
  }
}

}  // namespace
}  // namespace pm
