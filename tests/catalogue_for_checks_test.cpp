// The catalogue read for grading: each fault kept with the entry it belongs to, or as a note,
// and the rest of the file read on; and against the strict reader, over the fuzzer's corpus,
// the examples and random changes of good files: no trouble and no note exactly when the
// strict reader takes the file, then the same catalogue, and never a fault of it lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

const std::string kV1 = "postmachine catalogue 1\n";
const std::string kV2 = "postmachine catalogue 2\n";
const std::string kV3 = "postmachine catalogue 3\n";

// What is expected of one entry: its name, and where and how its commands and its checks
// could not be read (line 0: they could), with the commands and checks read.
struct Entry {
  std::string name;
  int line;
  std::size_t commands = 0;
  std::size_t checks = 0;
  int commands_fault = 0;
  std::string commands_says = "";
  int checks_fault = 0;
  std::string checks_says = "";
  std::int64_t steps = 0;
};

struct Note {
  int line;
  std::string says;  // a part of it
};

struct ReadCase {
  const char* what;
  std::string file;
  std::vector<Entry> entries;
  std::vector<Note> notes;
};

// "program "NAME"" with a mark and a stop, and a check they pass.
std::string Good(const std::string& name) {
  return "program \"" + name + "\"\n1 4 2\n2 6\ncheck [.] -> [v]\n";
}

Entry GoodEntry(const std::string& name, int line) {
  return {name, line, 2, 1};
}

// Seven programs of a class's file, the fourth a draft with a jump to a command it lacks.
ReadCase SevenWithABadJump() {
  ReadCase c{"a bad jump address in one of seven programs", kV2, {}, {}};
  for (int i = 1; i <= 7; ++i) {
    const std::string name = "p" + std::to_string(i);
    const int line = 2 + 4 * (i - 1);
    if (i == 4) {
      c.file += "program \"p4\"\n1 3 2,9\n2 6\ncheck [.] -> [.]\n";
      // Both commands count as read: the jump is well formed, and only its second address, 9, is
      // past the two commands the program has.
      c.entries.push_back({name, line, 2, 1, line + 1, "address 9 names no command"});
    } else {
      c.file += Good(name);
      c.entries.push_back(GoodEntry(name, line));
    }
  }
  return c;
}

ReadCase ThirtyOnePrograms() {
  ReadCase c{
      "31 programs: every one kept, the 31st told", kV2, {}, {{62, "more than 30 programs"}}};
  for (int i = 1; i <= 31; ++i) {
    c.file += "program \"p\"\n1 6\n";
    c.entries.push_back({"p", 2 * i, 1, 0});
  }
  return c;
}

// 30 programs and 31 tasks: past both limits, each told at its first entry past it.
ReadCase SixtyOneEntries() {
  ReadCase c{"61 programs and tasks", kV2, {}, {}};
  int line = 2;
  for (int i = 1; i <= 31; ++i, line += 2) {
    c.file += "program \"p" + std::to_string(i) + "\"\n1 6\n";
    c.entries.push_back({"p" + std::to_string(i), line, 1, 0});
  }
  // The loop has already stepped past the last program: line is 64 here, and 64 - 2 = 62 is where
  // the 31st starts.
  c.notes.push_back({line - 2, "more than 30 programs"});
  for (int i = 1; i <= 30; ++i, line += 2) {
    c.file += "task \"t" + std::to_string(i) + "\"\ncheck [.] -> [v]\n";
    c.entries.push_back({"t" + std::to_string(i), line, 0, 1});
  }
  c.notes.push_back({line - 2, "more than 60 programs and tasks"});
  return c;
}

TEST(CatalogueForChecks, KeepsEachFaultWithItsEntryAndReadsOn) {
  // A row is a title, the file, the entries expected and the notes expected. A fault goes to the
  // commands or the checks of the entry it stands in; one that belongs to no entry, or that leaves
  // the entry usable, such as a task's repeated name, becomes a note. An unreadable step limit
  // counts against the checks, at the entry's own line, and the checks below it are then not kept.
  const ReadCase cases[] = {
      SevenWithABadJump(),
      {"a bad check line among good ones",
       kV2 + Good("a") +
           "program \"b\"\n1 6\ncheck [v] -> [v]\ncheck [v] => v\ncheck [.] -> [.]\n" + Good("c"),
       {GoodEntry("a", 2), {"b", 6, 1, 1, 0, "", 9, "a check is written"}, GoodEntry("c", 11)},
       {}},
      {"an unreadable program line: its commands and checks are nobody's",
       kV2 + Good("a") + "# the draft\nprogram \"b\n1 7\ncheck x\n\n" + Good("c"),
       {GoodEntry("a", 2), GoodEntry("c", 11)},
       {{7, "no closing quote"}}},
      {"a name not in UTF-8",
       kV2 + "program \"\xff\"\n1 6\n" + Good("c"),
       {GoodEntry("c", 4)},
       {{2, "not UTF-8"}}},
      ThirtyOnePrograms(),
      SixtyOneEntries(),
      {"two programs of one name: both kept, in order",
       kV2 + Good("a") + "program \"a\"\n1 6\n",
       {GoodEntry("a", 2), {"a", 6, 1, 0}},
       {}},
      {"a task of the name of a program before it: kept, and told",
       kV2 + Good("a") + "task \"a\"\ncheck [v] -> fault\n",
       {GoodEntry("a", 2), {"a", 6, 0, 1}},
       {{6, "a task of the name of a program or task before it"}}},
      {"a command before the first program",
       kV2 + "1 6\n" + Good("a"),
       {GoodEntry("a", 3)},
       {{2, "a command before the first program"}}},
      {"a check before the first program",
       kV2 + "check [v] -> v\n" + Good("a"),
       {GoodEntry("a", 3)},
       {{2, "a check before the first program or task"}}},
      {"a line that is nothing between programs",
       kV2 + Good("a") + "\nhello\n" + Good("b"),
       {GoodEntry("a", 2), GoodEntry("b", 8)},
       {{7, "neither a program, a task, a command, a check nor a comment"}}},
      {"a comment between commands",
       kV2 + "program \"a\"\n1 4 2\n# then\n2 6\n" + Good("b"),
       {{"a", 2, 1, 0, 5, "a comment between the commands"}, GoodEntry("b", 6)},
       {}},
      {"a bad command: the commands after it are passed over, the checks read",
       kV2 + "program \"a\"\n1 4 2\n2 x\n3 6\ncheck [.] -> [v]\n" + Good("b"),
       {{"a", 2, 1, 1, 4, "the code is not a plain decimal number"}, GoodEntry("b", 7)},
       {}},
      {"a command after a check that could not be read",
       kV2 + "program \"a\"\n1 4 2\ncheck [.]\n2 6\n",
       {{"a", 2, 1, 0, 5, "a command after the checks", 4, "a check is written"}},
       {}},
      {"a command in a task",
       kV2 + "task \"t\"\n1 6\ncheck [.] -> [v]\n",
       {{"t", 2, 0, 1, 3, "a task has no commands"}},
       {}},
      {"a check in a file of version 1",
       kV1 + "program \"a\"\n1 4 2\n2 6\ncheck [.] -> [v]\n",
       {{"a", 2, 2, 0, 0, "", 5, "a check needs version 2"}},
       {}},
      {"a task in a file of version 1",
       kV1 + "task \"t\"\n" + "program \"a\"\n1 6\n",
       {{"t", 2, 0, 0, 0, "", 2, "a task needs version 2"}, {"a", 3, 1, 0}},
       {}},
      {"a step limit",
       kV3 + "program \"a\" steps 7\n1 4 2\n2 6\ncheck [.] -> [v]\n",
       {{"a", 2, 2, 1, 0, "", 0, "", 7}},
       {}},
      {"a step limit in a file of version 2",
       kV2 + "task \"t\" steps 5\ncheck [.] -> [v]\n" + Good("b"),
       {{"t", 2, 0, 0, 0, "", 2, "a step limit needs version 3"}, GoodEntry("b", 4)},
       {}},
      {"a step limit that cannot be read",
       kV3 + "program \"a\" steps 0\n1 4 2\n2 6\ncheck [.] -> [v]\n" + Good("b"),
       {{"a", 2, 2, 0, 0, "", 2, "a whole number from 1"}, GoodEntry("b", 6)},
       {}},
      {"a task of version 1 with a step limit: the version of the task told",
       kV1 + "task \"t\" steps 5\n",
       {{"t", 2, 0, 0, 0, "", 2, "a task needs version 2"}},
       {}},
      {"a task of version 1 whose name cannot be read: both told",
       kV1 + "task #t\"\n" + "program \"a\"\n1 6\n",
       {{"a", 3, 1, 0}},
       {{2, "a task needs version 2"}, {2, "must stand in double quotes"}}},
      {"a comment not in UTF-8",
       kV2 + "# caf\xe9\n" + Good("a"),
       {GoodEntry("a", 3)},
       {{2, "not UTF-8"}}},
      {"a command with a lone carriage return",
       kV2 + "program \"a\"\n1 4 2\r2\n2 6\n",
       {{"a", 2, 0, 0, 3, "a carriage return"}},
       {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    CheckedCatalogue read;
    CatalogueError error;
    ASSERT_TRUE(ParseCatalogueForChecks(c.file, read, error)) << ErrorText(error);
    // troubles runs parallel to programs, one for each entry even when nothing is wrong with it.
    // The sizes are asserted, not just expected, because the loop below indexes all three lists
    // with the same i.
    ASSERT_EQ(read.troubles.size(), read.text.programs.size());
    ASSERT_EQ(read.text.programs.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const Entry& want = c.entries[i];
      const CatalogueProgram& got = read.text.programs[i];
      const EntryTrouble& trouble = read.troubles[i];
      SCOPED_TRACE("entry " + std::to_string(i + 1) + ", \"" + want.name + "\"");
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.line, want.line);
      EXPECT_EQ(got.op.size(), want.commands);
      EXPECT_EQ(got.checks.size(), want.checks);
      EXPECT_EQ(got.steps, want.steps);
      EXPECT_EQ(trouble.commands.line, want.commands_fault) << trouble.commands.what;
      EXPECT_NE(trouble.commands.what.find(want.commands_says), std::string::npos)
          << trouble.commands.what;
      EXPECT_EQ(trouble.checks.line, want.checks_fault) << trouble.checks.what;
      EXPECT_NE(trouble.checks.what.find(want.checks_says), std::string::npos)
          << trouble.checks.what;
    }
    // Notes are compared by position too, so two notes of one line must come in the expected
    // order, as with the task whose version and name are both wrong.
    ASSERT_EQ(read.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      EXPECT_EQ(read.notes[i].line, c.notes[i].line) << read.notes[i].what;
      EXPECT_NE(read.notes[i].what.find(c.notes[i].says), std::string::npos) << read.notes[i].what;
    }
  }
}

// What makes a file no catalogue at all fails it as a whole, with the strict reader's words.
TEST(CatalogueForChecks, FailsOnlyAFileThatIsNoCatalogueAtAll) {
  const struct {
    const char* what;
    std::string file;
    int line;
    std::string says;
  } cases[] = {
      {"an empty file", "", 1, "not a postmachine catalogue"},
      {"another first line", "postmachine catalog 2\n" + Good("a"), 1,
       "not a postmachine catalogue"},
      {"a newer version", "postmachine catalogue 4\n" + Good("a"), 1, "a newer catalogue format"},
      {"a first line not in UTF-8", "postmachine catalogue 2\xff\n" + Good("a"), 1,
       "not a postmachine catalogue"},
      {"over 1 MiB", kV2 + Good("a") + std::string(kMaxCatalogueBytes, '#'), 0,
       "larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    CheckedCatalogue read;
    // A leftover from an earlier reading: a failing call has to empty its output, or old notes
    // would pass for this file's.
    read.notes.push_back({7, "left from before", kFaultLine});
    CatalogueError error;
    EXPECT_FALSE(ParseCatalogueForChecks(c.file, read, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.what;
    EXPECT_NE(error.what.find(c.says), std::string::npos) << c.what << ": " << error.what;
    EXPECT_TRUE(read.text.programs.empty() && read.troubles.empty() && read.notes.empty())
        << c.what;
  }
}

// --- Against the strict reader -------------------------------------------------------------

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameCheck(const CatalogueCheck& a, const CatalogueCheck& b) {
  return a == b && a.line == b.line;
}

// Every field, the lines too: both readers read the same lines.
bool SameText(const CatalogueText& a, const CatalogueText& b) {
  if (a.programs.size() != b.programs.size() || a.trailing_notes != b.trailing_notes) return false;
  for (std::size_t i = 0; i < a.programs.size(); ++i) {
    const CatalogueProgram &x = a.programs[i], &y = b.programs[i];
    if (x.name != y.name || x.op != y.op || x.next != y.next || x.alt != y.alt ||
        x.notes != y.notes || x.task != y.task || x.line != y.line || x.steps != y.steps ||
        x.checks.size() != y.checks.size())
      return false;
    for (std::size_t k = 0; k < x.checks.size(); ++k)
      if (!SameCheck(x.checks[k], y.checks[k])) return false;
  }
  return true;
}

// Recognises these faults by their exact words. If the reader's wording changes, this has to
// change with it, or CompareReaders will report faults as lost that it means to let pass.
bool IsBytesFault(const CatalogueError& error) {
  return error.what == "not UTF-8" ||
         error.what == "a carriage return that is not part of a CRLF line end";
}

// One more than the number of line feeds: "a\nb\n" gives 3, as the empty rest after the last one
// counts. CompareReaders uses it as the highest line a fault may name.
std::size_t LineCount(std::string_view file) {
  std::size_t lines = 1;
  for (char c : file) lines += c == '\n';
  return lines;
}

// The property, for one file; "" when it holds, else what broke.
std::string CompareReaders(const std::string& file) {
  // Reads the file both ways, then goes from the coarse to the fine: failure as a whole, the shape
  // of the faults, agreement with the strict reader, and last each kept entry alone. It returns at
  // the first thing that breaks, so later steps can rely on the earlier ones.
  CatalogueText strict;
  CatalogueError refused;
  const bool taken = ParseCatalogue(file, strict, refused);
  CheckedCatalogue read;
  CatalogueError failed;
  const bool whole = ParseCatalogueForChecks(file, read, failed);
  if (!whole) {
    if (taken) return "a file the strict reader takes fails as a whole: " + ErrorText(failed);
    // A fault of the file as a whole is met before any line's, and the strict reader meets it
    // too, unless a line's bytes came first.
    if (IsBytesFault(refused)) return "";
    if (failed.line != refused.line || failed.what != refused.what)
      return "the file fails with another fault: " + ErrorText(failed) + " where the strict " +
             "reader says " + ErrorText(refused);
    return "";
  }
  if (read.troubles.size() != read.text.programs.size()) return "not one trouble per entry";
  std::vector<CatalogueError> faults = read.notes;
  for (const EntryTrouble& trouble : read.troubles)
    for (const CatalogueError* fault : {&trouble.commands, &trouble.checks})
      if (fault->line != 0) faults.push_back(*fault);
  for (const CatalogueError& fault : faults) {
    if (fault.line < 1 || static_cast<std::size_t>(fault.line) > LineCount(file))
      return "a fault at line " + std::to_string(fault.line) + ", which the file lacks";
    if (fault.what.empty()) return "a fault without a reason";
  }
  // An entry's troubles are of its own lines: from its program or task line to the next one.
  for (std::size_t i = 0; i < read.troubles.size(); ++i) {
    const int first = read.text.programs[i].line;
    const std::size_t end = i + 1 < read.text.programs.size()
                                ? static_cast<std::size_t>(read.text.programs[i + 1].line)
                                : LineCount(file) + 1;
    for (const CatalogueError* fault : {&read.troubles[i].commands, &read.troubles[i].checks})
      if (fault->line != 0 && (fault->line < first || static_cast<std::size_t>(fault->line) >= end))
        return "entry " + std::to_string(i + 1) + " of line " + std::to_string(first) +
               " has a trouble of line " + std::to_string(fault->line);
  }
  for (std::size_t i = 1; i < read.notes.size(); ++i)
    if (read.notes[i].line < read.notes[i - 1].line) return "the notes out of the lines' order";
  if (taken) {
    if (!faults.empty())
      return "a fault in a file the strict reader takes: " + ErrorText(faults[0]);
    // Having no fault is not enough: a reader that skipped a line silently would pass the check
    // above, and only the comparison of contents finds it.
    if (!SameText(strict, read.text)) return "another catalogue than the strict reader's";
    return "";
  }
  if (faults.empty())
    return "no fault kept of a file the strict reader refuses: " + ErrorText(refused);
  // Until the first fault both read alike, so the strict reader's is kept as it was said;
  // only the bytes of a line, which the strict reader looks at before it reads any, can come
  // after a fault that lets that line be passed over.
  bool kept = false, before = false;
  for (const CatalogueError& fault : faults) {
    kept = kept || (fault.line == refused.line && fault.what == refused.what);
    before = before || fault.line < refused.line;
  }
  if (!kept && !(IsBytesFault(refused) && before))
    return "the strict reader's fault is lost: " + ErrorText(refused);
  // What is kept as read is good: each entry alone, without what could not be read of it,
  // is a file the strict reader takes.
  for (std::size_t i = 0; i < read.text.programs.size(); ++i) {
    // A catalogue of one entry cannot break the limits on their number or repeat an earlier name,
    // so a refusal here is about the entry itself.
    CatalogueText alone;
    alone.programs.push_back(read.text.programs[i]);
    CatalogueProgram& entry = alone.programs.back();
    // An entry without commands or checks is still a valid one, so clearing the unreadable part
    // leaves a file that must be taken. The three command vectors are cleared together because
    // they run in parallel.
    if (read.troubles[i].commands.line != 0)
      entry.op.clear(), entry.next.clear(), entry.alt.clear();
    if (read.troubles[i].checks.line != 0) entry.checks.clear();
    entry.notes.clear();
    CatalogueText again;
    CatalogueError error;
    if (!ParseCatalogue(FormatCatalogue(alone), again, error))
      return "entry " + std::to_string(i + 1) +
             " was kept as read, but it is refused alone: " + ErrorText(error);
  }
  return "";
}

// Lines that a student's file might hold, right and wrong.
const char* const kLines[] = {
    "program \"a\"",
    "program \"b\"",
    "task \"a\"",
    "task \"t\"",
    "program \"x",
    "program y",
    "program \"\xff\"",
    "1 6",
    "1 4 2",
    "2 6",
    "2 3 1,3",
    "3 6",
    "1 3 9,1",
    "2 7",
    "1 2",
    "check [.] -> [v]",
    "check [v] -> fault",
    "check [.] ~> v",
    "check [v] => v",
    "check",
    "# a comment",
    "",
    "   ",
    "hello",
    "# \xe9t\xe9",
    "2 6\r",
    "postmachine catalogue 2",
    "postmachine catalogue 3",
    "task \"s\" steps 5",
    "program \"n1\" steps 9",
    "program \"n2\" steps 0",
    "task \"s\" steps",
};

// Single bytes to write over one in a file: \xff never occurs in UTF-8, a lone CR is refused, a
// line feed cuts a line in two, and the others disturb quotes, numbers, spacing and comments.
const char kBytes[] = {'\xff', '\r', '"', ',', '9', ' ', '\n', 'x', '#', '0', '\\', '\t'};

// Makes catalogue files from one random stream. Each Pick moves the stream on, so adding, removing
// or reordering a Pick changes the files made after it.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  std::string Mutate(const std::string& file) {
    std::vector<std::string> lines = Split(file);
    for (int changes = Pick(1, 3); changes > 0; --changes) {
      // at is never 0, so no change touches the first line and a good file keeps its version. It
      // can equal lines.size(), one past the end: there an insertion appends, while the other
      // changes are skipped.
      const std::size_t at = static_cast<std::size_t>(Pick(1, static_cast<int>(lines.size())));
      switch (Pick(0, 6)) {
        case 0:
          if (at < lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 1:
          if (at < lines.size())
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
          break;
        case 2:
          if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
          break;
        case 3:
        case 4:
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                       kLines[Pick(0, std::size(kLines) - 1)]);
          break;
        default:
          if (at < lines.size() && !lines[at].empty())
            lines[at][static_cast<std::size_t>(Pick(0, static_cast<int>(lines[at].size()) - 1))] =
                kBytes[Pick(0, std::size(kBytes) - 1)];
          break;
      }
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

  // A good file of up to `entries` programs and tasks with checks.
  std::string GoodFile(int entries) {
    // Half of them of version 3, some entries there with step limits.
    const bool limits = Pick(0, 1) == 0;
    std::string file = limits ? kV3 : kV2;
    auto limit = [&] {
      return limits && Pick(0, 2) == 0 ? " steps " + std::to_string(Pick(1, 99)) : "";
    };
    int programs = 0;
    for (int i = 0; i < entries; ++i) {
      if (Pick(0, 2) == 0) file += "\n# " + std::to_string(i) + "\n";
      // Once the programs have reached their limit, the rest are tasks; until then about one entry
      // in four is.
      const bool task = programs == kCatalogueCapacity || Pick(0, 3) == 0;
      // Programs draw from ten names and so often repeat one, which is allowed. A task may not
      // repeat an earlier name, so its name carries the entry's number instead.
      const std::string name = "n" + std::to_string(Pick(0, 9));
      if (task) {
        file += "task \"t" + std::to_string(i) + "\"" + limit() + "\n";
      } else {
        ++programs;
        file += "program \"" + name + "\"" + limit() + "\n";
        // With 3 commands this gives "1 3 2,x", "2 3 3,x" and "3 6", x being 1 to 3, so each
        // address exists. With 0 the program is empty, which the format allows.
        const int commands = Pick(0, 3);
        for (int c = 1; c <= commands; ++c)
          file +=
              std::to_string(c) + (c == commands ? " 6\n"
                                                 : " 3 " + std::to_string(c + 1) + "," +
                                                       std::to_string(Pick(1, commands)) + "\n");
      }
      for (int c = Pick(task ? 1 : 0, 2); c > 0; --c) file += "check [.] -> [v]\n";
    }
    return file;
  }

  // Both ends are included, and low must not exceed high. mt19937 gives the same numbers
  // everywhere, but how the distribution uses them is left to the library, so the same seed can
  // give other files with another standard library.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int Pick(int low, std::size_t high) { return Pick(low, static_cast<int>(high)); }

 private:
  // "a\nb\n" and "a\nb" both give two lines: a line feed at the end opens no third one. A CR stays
  // in its line. An empty file gives one empty line, so Mutate always has a valid range to pick
  // from.
  static std::vector<std::string> Split(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= file.size()) {
      const std::size_t end = file.find('\n', start);
      if (end == std::string::npos) {
        if (start < file.size()) lines.push_back(file.substr(start));
        break;
      }
      lines.push_back(file.substr(start, end - start));
      start = end + 1;
    }
    if (lines.empty()) lines.push_back("");
    return lines;
  }

  std::mt19937 random_;
};

// directory_iterator gives no fixed order, so the corpus file behind a case number can differ
// between machines. A missing folder throws.
std::vector<std::string> Corpus() {
  std::vector<std::string> files;
  const fs::path fuzz(POSTMACHINE_FUZZ_DIR);
  for (const fs::path& folder : {fuzz / "catalogue_corpus", fuzz / "catalogue_regressions",
                                 fs::path(POSTMACHINE_EXAMPLES_DIR)})
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() != ".md") files.push_back(ReadFile(entry.path()));
  return files;
}

TEST(CatalogueForChecks, FindsNoFaultExactlyWhenTheStrictReaderTakesTheFile) {
  const std::vector<std::string> corpus = Corpus();
  // Guards the loops too: an empty corpus would pass the first one untested and make i %
  // corpus.size() a division by zero.
  ASSERT_GE(corpus.size(), 10u);
  for (const std::string& file : corpus) EXPECT_EQ(CompareReaders(file), "") << file;
  Mutator mutator(20240601);
  int taken = 0, refused = 0;
  // Stops at the first broken file, also one of the corpus, so its text is not buried. The counts
  // at the end may then fail as well; the first failure is the one to look at.
  for (int i = 0; i < 6000 && !testing::Test::HasFailure(); ++i) {
    const std::string& seed_file = corpus[static_cast<std::size_t>(i) % corpus.size()];
    // A corpus file, a small generated one and a large one in turn. The range 28 to 64 spans the
    // limit of 60 entries, so some large files are refused without being changed.
    const std::string good = i % 3 == 0   ? seed_file
                             : i % 3 == 1 ? mutator.GoodFile(mutator.Pick(1, 8))
                                          : mutator.GoodFile(mutator.Pick(28, 64));
    // Every seventh file stays as it is, 858 of the 6000, so the taken side does not depend on
    // changes that happen to do no harm. Case 0 is a corpus file unchanged, case 1 a small file
    // changed, case 7 a small one unchanged.
    const std::string file = i % 7 == 0 ? good : mutator.Mutate(good);
    const std::string broken = CompareReaders(file);
    EXPECT_EQ(broken, "") << "case " << i << ":\n" << file;
    CatalogueText text;
    CatalogueError error;
    (ParseCatalogue(file, text, error) ? taken : refused) += 1;
  }
  // The cases reach both sides of the line.
  EXPECT_GE(taken, 500);
  // A generator that drifted to making only good or only bad files would still satisfy
  // CompareReaders; these floors fail then.
  EXPECT_GE(refused, 2000);
}

}  // namespace
}  // namespace pm
