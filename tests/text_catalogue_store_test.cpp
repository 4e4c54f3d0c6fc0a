// Tasks through the entry screen: a program stored under a task's name takes the task's notes
// and checks; a deleted program that had checks leaves them as a task.
#include "entry/text_catalogue_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::kEnter;
using test::kEsc;
using test::Key;

struct MemoryStore : TextCatalogueStore {
  Kept Write(const std::string& text) override {
    written.push_back(text);
    return Kept::kSaved;
  }
  std::vector<std::string> written;
};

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
  std::vector<const char*> names;  // typed as new programs of one stop command, in order
  bool delete_kept;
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
    MemoryStore store;
    CatalogueError error;
    ASSERT_TRUE(store.Read(kTeacher, error)) << error.what;
    test::ScriptedConsole con;
    MachineState st;
    con.Press(kEsc).Press({test::kDown, kEnter});  // the entry screen's name prompt
    // After a deletion the name prompt asks again.
    if (c.delete_kept) con.Type("kept").Press(kEnter).Press(Key{'d'});
    for (const char* name : c.names)
      con.Type(name).Press(kEnter).Type("6").Press(kEnter).Press(test::kSpace);
    con.Press(kEsc).Press(kEsc);
    test::RunWholeProgram(con, st, &store);
    ASSERT_FALSE(store.written.empty());
    EXPECT_EQ(store.written.back(), c.written);
  }
}

}  // namespace
}  // namespace pm
