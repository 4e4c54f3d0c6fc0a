/*
 * Pins down the catalogue's text form from both sides. Good files go through Parsed, are looked at
 * field by field, written with FormatCatalogue and read again, and the second writing must equal
 * the first. Bad files go through ExpectRefused, one small fault each, with the line and part of
 * the message they must give. Two tests carry a read catalogue into the machine's slots with
 * PutIntoCatalogue, and one of them takes it back out with CatalogueOf.
 */
#include "catalogue/catalogue_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace pm {
namespace {

// An EXPECT rather than an ASSERT, because ASSERT can only be used in a function returning void. A
// refused file therefore still comes back as a catalogue, so a caller that indexes its programs
// does well to assert the size first or use at().
CatalogueText Parsed(const std::string& file) {
  CatalogueText text;
  CatalogueError error;
  EXPECT_TRUE(ParseCatalogue(file, text, error)) << "line " << error.line << ": " << error.what;
  return text;
}

// One file with the liberties a person takes: a byte order mark, CR LF, indentation, a blank after
// the comma, a dash for the missing address of a stop, a program without commands, escaped quotes
// and backslash, and a last line without a line end.
const std::string kTeacherFile =
    "\xEF\xBB\xBF"
    "postmachine catalogue 1\r\n"
    "# Задачи\r\n"
    "\r\n"
    "# Прибавить единицу.\r\n"
    "program \"прибавление единицы\"\r\n"
    "  1 3 2, 3\r\n"
    "  2 2 1\r\n"
    "  3 4 4\r\n"
    "  4 6 -\r\n"
    "\r\n"
    "program \"пусто\"\r\n"
    "program \"say \\\"hi\\\" \\\\ \"\r\n"
    "1 6\r\n"
    "# the end";

// What the writer makes of it: its own line ends, spacing and notation, the same programs
// and notes.
const std::string kTeacherFileWritten =
    "postmachine catalogue 1\n"
    "\n"
    "# Задачи\n"
    "\n"
    "# Прибавить единицу.\n"
    "program \"прибавление единицы\"\n"
    "1 3 2,3\n"
    "2 2 1\n"
    "3 4 4\n"
    "4 6\n"
    "\n"
    "program \"пусто\"\n"
    "\n"
    "program \"say \\\"hi\\\" \\\\ \"\n"
    "1 6\n"
    "\n"
    "# the end\n";

TEST(CatalogueFormat, ReadsATeachersFile) {
  const CatalogueText text = Parsed(kTeacherFile);
  ASSERT_EQ(text.programs.size(), 3u);
  const CatalogueProgram& first = text.programs[0];
  // The file is UTF-8, but names are kept in code page 866, one byte per character.
  EXPECT_EQ(first.name, std::string("прибавление единицы"_cp));
  // The three lists run in parallel, command i at index i - 1. "1 3 2, 3" becomes code 3, next 2,
  // alt 3; the stop "4 6 -" has no address, and its next and alt are 0.
  EXPECT_EQ(first.op, (std::vector<std::int16_t>{3, 2, 4, 6}));
  EXPECT_EQ(first.next, (std::vector<std::int16_t>{2, 1, 4, 0}));
  EXPECT_EQ(first.alt, (std::vector<std::int16_t>{3, 0, 0, 0}));
  EXPECT_EQ(first.notes, (std::vector<std::string>{"# Задачи", "", "# Прибавить единицу."}));
  EXPECT_TRUE(text.programs[1].op.empty());
  EXPECT_EQ(text.programs[2].name, "say \"hi\" \\ ");
  EXPECT_EQ(text.trailing_notes, std::vector<std::string>{"# the end"});
}

TEST(CatalogueFormat, WritesBackTheSameProgramsAndNotesAndThenStaysTheSame) {
  const std::string written = FormatCatalogue(Parsed(kTeacherFile));
  EXPECT_EQ(written, kTeacherFileWritten);
  EXPECT_EQ(FormatCatalogue(Parsed(written)), written);
}

TEST(CatalogueFormat, NamesKeepEveryCodePageCharacterAndTheirBlanks) {
  std::string name = " a";
  // Bytes 127 to 240 are 114 characters; with " a" in front and a blank behind, the name is 117
  // long, within the limit of 126. The loop counts in int because a char may be signed and then
  // ends at 127.
  for (int byte = 127; byte < 241; ++byte) name += static_cast<char>(byte);
  name += " ";
  ASSERT_LE(name.size(), 126u);
  CatalogueText text;
  CatalogueProgram program;
  program.name = name;
  program.op = {6};
  program.next = {0};
  program.alt = {0};
  text.programs.push_back(program);
  EXPECT_EQ(Parsed(FormatCatalogue(text)).programs.at(0).name, name);
}

struct BadFile {
  const char* what;
  std::string file;
  int line;
  std::string message;  // a part of it
};

// The file refused whole at its line (line 0: too large), with the message, and no control
// character quoted raw.
void ExpectRefused(const BadFile& c) {
  CatalogueText text;
  CatalogueError error;
  EXPECT_FALSE(ParseCatalogue(c.file, text, error)) << c.what;
  EXPECT_EQ(error.line, c.line) << c.what << ": " << error.what;
  EXPECT_NE(error.what.find(c.message), std::string::npos) << c.what << ": " << error.what;
  // The fault kind follows from the line: only a file over the size limit has no line to name.
  EXPECT_EQ(error.fault, c.line == 0 ? kFaultTooLarge : kFaultLine) << c.what;
  EXPECT_TRUE(text.programs.empty()) << c.what;
  // Where char is signed, the bytes of a UTF-8 character outside ASCII are negative and thus below
  // 32; byte >= 0 keeps them from counting as control characters.
  EXPECT_TRUE(std::none_of(error.what.begin(), error.what.end(),
                           [](char byte) { return byte >= 0 && byte < 32; }))
      << c.what << ": the message quotes a control character raw";
}

// A version 1 header, so the cases about checks, tasks and step limits use it to be refused for
// their version.
std::string Header() {
  return std::string(kCatalogueFirstLine) + "\n";
}

std::string Programs(int count) {
  std::string out = Header();
  for (int i = 0; i < count; ++i) out += "program \"p\"\n1 6\n";
  return out;
}

std::string Commands(int count) {
  std::string out = Header() + "program \"long\"\n";
  for (int i = 1; i < count; ++i) out += std::to_string(i) + " 2 " + std::to_string(i + 1) + "\n";
  return out + std::to_string(count) + " 6\n";
}

TEST(CatalogueFormat, RefusesABadFileWithItsLine) {
  // 70000 - 65536 is 4464, which is what a 16-bit field would keep if the number were narrowed
  // before its range was checked. \xc0\xaf spells a slash in two bytes where UTF-8 demands one,
  // and \xd0 opens a two-byte character that the end of the file cuts off. Text quoted from the
  // file appears with its control characters spelled out, as \e for the escape byte.
  const BadFile cases[] = {
      {"empty file", "", 1, "not a postmachine catalogue"},
      {"another first line", "postmachine catalog 1\n", 1, "not a postmachine catalogue"},
      {"version 0", "postmachine catalogue 0\n", 1, "not a postmachine catalogue"},
      {"a newer version", "postmachine catalogue 12\n", 1,
       "a newer catalogue format (12); this postmachine reads versions 1 to 3"},
      {"a version past any width", "postmachine catalogue 99999999999999999999\n", 1,
       "a newer catalogue format (99999999999999999999)"},
      {"a version with a leading zero", "postmachine catalogue 01\n", 1,
       "not a postmachine catalogue"},
      {"31 programs", Programs(31), 62, "more than 30 programs"},
      {"30 commands", Commands(30), 32, "more than 29 commands"},
      {"name too long", Header() + "program \"" + std::string(127, 'x') + "\"\n", 2,
       "longer than 126"},
      {"empty name", Header() + "program \"\"\n", 2, "empty"},
      {"name outside the code page", Header() + "program \"€\"\n", 2, "code page 866"},
      {"control character in a name", Header() + "program \"a\tb\"\n", 2,
       "a control character (\\t)"},
      {"escape in a name", Header() + "program \"\033[2J\"\n", 2, "a control character (\\e)"},
      {"glyph of a control byte in a name", Header() + "program \"a←b\"\n", 2,
       "\"←\", which code page 866 keeps among its control characters"},
      {"unquoted name", Header() + "program p\n", 2, "double quotes"},
      {"no closing quote", Header() + "program \"p\n", 2, "closing quote"},
      {"unknown escape", Header() + "program \"\\n\"\n", 2, "backslash"},
      {"text after the name", Header() + "program \"p\" x\n", 2, "after the program's name"},
      {"code 7", Header() + "program \"p\"\n1 7 1\n", 3, "code 7"},
      {"code 0", Header() + "program \"p\"\n1 0\n", 3, "code 0"},
      {"number out of order", Header() + "program \"p\"\n1 2 2\n3 6\n", 4, "command 3"},
      {"first command not 1", Header() + "program \"p\"\n2 6\n", 3, "command 2"},
      {"address past the end", Header() + "program \"p\"\n1 2 2\n", 3, "address 2"},
      {"address 0", Header() + "program \"p\"\n1 2 0\n2 6\n", 3, "address 0"},
      {"second address past the end", Header() + "program \"p\"\n1 3 1,3\n2 6\n", 3, "address 3"},
      {"70000 is not 4464", Header() + "program \"p\"\n1 2 70000\n", 3, "address 70000"},
      {"a number too big for any width", Header() + "program \"p\"\n1 2 99999999999999999999\n", 3,
       "not a plain decimal"},
      {"negative address", Header() + "program \"p\"\n1 2 -1\n2 6\n", 3, "not a plain decimal"},
      {"jump with one address", Header() + "program \"p\"\n1 3 1\n", 3, "takes 2"},
      {"jump with addresses without a comma", Header() + "program \"p\"\n1 3 1 1\n", 3, "comma"},
      {"move with two addresses", Header() + "program \"p\"\n1 2 1 1\n", 3,
       "takes 1 address, not 2"},
      {"move with two addresses and a comma", Header() + "program \"p\"\n1 2 1,1\n", 3,
       "takes 1 address, not 2"},
      {"an escape sequence for an address", Header() + "program \"p\"\n1 2 \033]0;owned\a\n", 3,
       "not a plain decimal number: \"\\e]0;owned\\x07\""},
      {"an escape sequence for a number", Header() + "program \"p\"\n1\033[2J 2 1\n", 3,
       "\"1\\e[2J\""},
      {"move without an address", Header() + "program \"p\"\n1 2\n", 3, "takes 1"},
      {"stop with an address", Header() + "program \"p\"\n1 6 1\n", 3, "takes 0"},
      {"dash for a move", Header() + "program \"p\"\n1 2 -\n", 3, "not a plain decimal"},
      {"command without a program", Header() + "1 6\n", 2, "before the first program"},
      {"a line that is nothing before a program", Header() + "hello\n", 2,
       "neither a program, a task, a command, a check nor a comment"},
      {"a comment between commands", Header() + "program \"p\"\n1 2 2\n# then\n2 6\n", 5,
       "a comment between the commands of a program"},
      {"a blank line between commands", Header() + "program \"p\"\n1 2 2\n\n2 6\n", 5,
       "a blank line between the commands of a program"},
      {"a line that is nothing", Header() + "program \"p\"\nhello\n", 3, "needs its number"},
      {"invalid UTF-8", Header() + "# \xff\n", 2, "not UTF-8"},
      {"overlong UTF-8", Header() + "# \xc0\xaf\n", 2, "not UTF-8"},
      {"cut UTF-8 at the end", Header() + "# \xd0", 2, "not UTF-8"},
      {"over 1 MiB", Header() + std::string(kMaxCatalogueBytes, '#'), 0, "larger than 1 MiB"},
  };
  for (const BadFile& c : cases) ExpectRefused(c);
}

// Holds what the writer brings into one form: extra blanks around a check's parts, a run of two
// written .*2, and a run of four written out as vvvv.
const std::string kChecksFile =
    "postmachine catalogue 2\n"
    "# a task set\n"
    "program \"p\"\n"
    "1 4 2\n"
    "2 6\n"
    "check  .[.]   ->  .[v]\n"
    "check v*4[.].*2 ~> ..vv\n"
    "check [v] -> fault\n"
    "\n"
    "# the task's text\n"
    "task \"t\"\n"
    "check [v]vvvv.v -> .v*5[v]\n";

const std::string kChecksFileWritten =
    "postmachine catalogue 2\n"
    "\n"
    "# a task set\n"
    "program \"p\"\n"
    "1 4 2\n"
    "2 6\n"
    "check .[.] -> .[v]\n"
    "check v*4[.].. ~> ..vv\n"
    "check [v] -> fault\n"
    "\n"
    "# the task's text\n"
    "task \"t\"\n"
    "check [v]v*4.v -> .v*5[v]\n";

TEST(CatalogueFormat, ReadsChecksAndTasksAndWritesThemBackAsVersion2) {
  const CatalogueText text = Parsed(kChecksFile);
  ASSERT_EQ(text.programs.size(), 2u);
  const CatalogueProgram& program = text.programs[0];
  EXPECT_FALSE(program.task);
  ASSERT_EQ(program.checks.size(), 3u);
  EXPECT_EQ(program.checks[0].line, 6);
  EXPECT_EQ(program.checks[0].kind, CatalogueCheck::Kind::kAligned);
  // head is the index of the bracketed cell, counted from 0 after runs are expanded: .[.] gives 1,
  // and v*4[.] gives 4 for the four marks before it.
  EXPECT_EQ(program.checks[0].before.head, 1);
  EXPECT_EQ(program.checks[0].after.head, 1);
  EXPECT_EQ(program.checks[1].kind, CatalogueCheck::Kind::kShifted);
  EXPECT_EQ(program.checks[1].before.head, 4);
  EXPECT_EQ(program.checks[2].kind, CatalogueCheck::Kind::kFault);
  const CatalogueProgram& task = text.programs[1];
  EXPECT_TRUE(task.task);
  EXPECT_TRUE(task.op.empty());
  // The blank line that parts the task from the program above is not among its notes.
  EXPECT_EQ(task.notes, std::vector<std::string>{"# the task's text"});
  ASSERT_EQ(task.checks.size(), 1u);
  EXPECT_EQ(FormatCatalogue(text), kChecksFileWritten);
  EXPECT_EQ(FormatCatalogue(Parsed(kChecksFileWritten)), kChecksFileWritten);
}

// The report quotes a check as its file has it: the words the reader takes back as that check.
TEST(CatalogueFormat, WritesACheckAsItsLineInTheFile) {
  // Each line is already in the writer's own notation, v*4 for four marks but vv for two, so the
  // text returned must equal it exactly. Another spelling would come back in that notation
  // instead.
  const struct {
    const char* line;
    CatalogueCheck::Kind kind;
  } cases[] = {
      {"check v[.]v -> v[v]v", CatalogueCheck::Kind::kAligned},
      {"check [v]vv ~> v.v*4", CatalogueCheck::Kind::kShifted},
      {"check [.] -> fault", CatalogueCheck::Kind::kFault},
  };
  for (const auto& c : cases) {
    const CatalogueText text =
        Parsed("postmachine catalogue 2\nprogram \"p\"\n1 6\n" + std::string(c.line) + "\n");
    ASSERT_EQ(text.programs.size(), 1u) << c.line;
    ASSERT_EQ(text.programs[0].checks.size(), 1u) << c.line;
    EXPECT_EQ(text.programs[0].checks[0].kind, c.kind) << c.line;
    EXPECT_EQ(CheckNotation(text.programs[0].checks[0]), c.line);
  }
}

// A file without checks stays one that an older postmachine reads.
TEST(CatalogueFormat, WritesAFileWithoutChecksAsVersion1WhicheverItWasRead) {
  // The version written depends on the contents, not on the first line that was read. body opens
  // with the blank line the writer puts after the header, so the version 1 file comes back byte
  // for byte.
  const std::string body = "\nprogram \"p\"\n1 6\n";
  EXPECT_EQ(FormatCatalogue(Parsed("postmachine catalogue 1\n" + body)),
            "postmachine catalogue 1\n" + body);
  EXPECT_EQ(FormatCatalogue(Parsed("postmachine catalogue 2\n" + body)),
            "postmachine catalogue 1\n" + body);
}

TEST(CatalogueFormat, RefusesABadCheckOrTaskWithItsLine) {
  const std::string v2 = "postmachine catalogue 2\n";
  const std::string p = v2 + "program \"p\"\n1 6\n";
  // The reach is counted from the start cell, 0, to 50 on either side. .*51[v] goes to -51,
  // [v].*51 goes to 51, and an after tape of v*52 covers cells 0 to 51. A name may be shared by
  // programs, but a task may not take the name of an entry before it, and the line of that later
  // task is told.
  const BadFile cases[] = {
      {"a check in version 1", Header() + "program \"p\"\n1 6\ncheck [v] -> v\n", 4,
       "needs version 2 of the format: write \"postmachine catalogue 2\""},
      {"a task in version 1", Header() + "task \"t\"\n", 2, "a task needs version 2"},
      {"a check after a blank line", p + "\ncheck [v] -> v\n", 5, "directly after"},
      {"a check after a comment", p + "# x\ncheck [v] -> v\n", 5, "directly after"},
      {"a check before any program", v2 + "check [v] -> v\n", 2, "before the first program"},
      {"a command after a check", v2 + "program \"p\"\n1 2 2\ncheck [v] -> v\n2 6\n", 5,
       "a command after the checks"},
      {"a command in a task", v2 + "task \"t\"\n1 6\n", 3, "a task has no commands"},
      {"no arrow", p + "check [v] v\n", 4, "a check is written"},
      {"another arrow", p + "check [v] => v\n", 4, "a check is written"},
      {"words after the check", p + "check [v] -> v v\n", 4, "a check is written"},
      {"no cell in brackets", p + "check vv -> v\n", 4, "the tape before: no cell in brackets"},
      {"two cells in brackets", p + "check [v][v] -> v\n", 4, "two cells in brackets"},
      {"two cells in one bracket", p + "check [vv] -> v\n", 4, "exactly one cell"},
      {"empty brackets", p + "check [] -> v\n", 4, "exactly one cell"},
      {"another character", p + "check [v]x -> v\n", 4, "\"x\" is not a cell"},
      {"a bracket in a pattern", p + "check [v] ~> [v]\n", 4, "the pattern:"},
      {"a shifted fault", p + "check [v] ~> fault\n", 4, "the pattern:"},
      {"before past 50 to the left", p + "check .*51[v] -> v\n", 4,
       "the tape before reaches more than 50 cells"},
      {"before past 50 to the right", p + "check [v].*51 -> v\n", 4,
       "the tape before reaches more than 50 cells"},
      {"after past 50 from the start", p + "check [v] -> v*52\n", 4,
       "the tape after reaches more than 50 cells"},
      {"a control character in a tape", p + "check [v]\033 -> v\n", 4, "\"\\e\" is not a cell"},
      {"a task of a program's name", v2 + "program \"p\"\n1 6\ntask \"p\"\n", 4,
       "a task of the name of a program or task before it"},
      {"two tasks of one name", v2 + "task \"t\"\ntask \"t\"\n", 3, "a task of the name"},
      {"a version past 3", "postmachine catalogue 4\n", 1, "a newer catalogue format (4)"},
  };
  for (const BadFile& c : cases) ExpectRefused(c);
}

// A step limit after an entry's name, written back where it stood, and the file as version 3
// only while one is there.
TEST(CatalogueFormat, ReadsAStepLimitAndWritesItBackAsVersion3) {
  const std::string file =
      "postmachine catalogue 3\n"
      "\n"
      "program \"p\" steps 12\n"
      "1 6\n"
      "check [v] -> [v]\n"
      "\n"
      "task \"t\"\tsteps  999999999999 \n"
      "check [.] -> [v]\n"
      "\n"
      "task \"u\"\n"
      "check [.] -> [v]\n";
  CatalogueText text = Parsed(file);
  ASSERT_EQ(text.programs.size(), 3u);
  EXPECT_EQ(text.programs[0].steps, 12);
  EXPECT_EQ(text.programs[1].steps, kMaxCatalogueSteps);
  // 0 stands for no limit; a file cannot say it, as "steps 0" is refused.
  EXPECT_EQ(text.programs[2].steps, 0);
  const std::string written = FormatCatalogue(text);
  EXPECT_EQ(written,
            "postmachine catalogue 3\n\nprogram \"p\" steps 12\n1 6\ncheck [v] -> [v]\n\n"
            "task \"t\" steps 999999999999\ncheck [.] -> [v]\n\ntask \"u\"\ncheck [.] -> [v]\n");
  EXPECT_EQ(FormatCatalogue(Parsed(written)), written);
  // A task alone with its limit and no checks is kept as well.
  EXPECT_EQ(Parsed("postmachine catalogue 3\ntask \"t\" steps 5\n").programs.at(0).steps, 5);
  // Without a limit, what it was before.
  text.programs[0].steps = text.programs[1].steps = 0;
  // 24 is the length of the header line with its line end. The checks are still there, so the
  // version falls to 2 and no further.
  EXPECT_EQ(FormatCatalogue(text).substr(0, 24), "postmachine catalogue 2\n");
  text.programs = {text.programs[0]};
  text.programs[0].checks.clear();
  EXPECT_EQ(FormatCatalogue(text).substr(0, 24), "postmachine catalogue 1\n");
}

TEST(CatalogueFormat, RefusesABadStepLimitWithItsLine) {
  const std::string v3 = "postmachine catalogue 3\n";
  // A version 1 file with a task and a limit is told about the task first, which needs only
  // version 2. 1000000000000 is one more than the greatest limit, and the long row of nines fits
  // no 64-bit integer: neither may wrap into the range.
  const BadFile cases[] = {
      {"a limit in version 1", Header() + "program \"p\" steps 5\n1 6\n", 2,
       "a step limit needs version 3 of the format: write \"postmachine catalogue 3\""},
      {"a limit in version 2", "postmachine catalogue 2\ntask \"t\" steps 5\n", 2,
       "a step limit needs version 3 of the format: write \"postmachine catalogue 3\""},
      {"a task's limit in version 1", Header() + "task \"t\" steps 5\n", 2,
       "a task needs version 2"},
      {"no number", v3 + "task \"t\" steps\n", 2, "a step limit is written \"steps N\""},
      {"two numbers", v3 + "task \"t\" steps 5 6\n", 2, "a step limit is written"},
      {"zero", v3 + "task \"t\" steps 0\n", 2, "a whole number from 1 to 999999999999: \"0\""},
      {"a sign", v3 + "task \"t\" steps +5\n", 2, "a whole number from 1"},
      {"a minus", v3 + "task \"t\" steps -5\n", 2, "a whole number from 1"},
      {"an exponent", v3 + "task \"t\" steps 1e3\n", 2, "a whole number from 1"},
      {"past the most", v3 + "task \"t\" steps 1000000000000\n", 2, "a whole number from 1"},
      {"past any width", v3 + "task \"t\" steps 99999999999999999999999\n", 2,
       "a whole number from 1"},
      {"a control character", v3 + "task \"t\" steps 5\033\n", 2, "\"5\\e\""},
      {"another word", v3 + "task \"t\" limit 5\n", 2, "text after the program's name"},
      {"glued to the name", v3 + "task \"t\"steps 5\n", 2, "text after the program's name"},
  };
  for (const BadFile& c : cases) ExpectRefused(c);
}

// Tasks take no slot: the entry screen never sees them.
TEST(CatalogueFormat, PutsNoTaskIntoASlot) {
  MachineState st;
  PerSlot<SlotExtras> extras;
  PutIntoCatalogue(Parsed(kChecksFile), st, extras);
  // One program went into slot 1, so slot 2 is the next free one; a task counted as a program
  // would make it 3.
  EXPECT_EQ(st.CurSlot, 2);
  EXPECT_EQ(st.ProgName[1], "p");
  EXPECT_EQ(extras[1].checks.size(), 3u);
}

TEST(CatalogueFormat, ThirtyProgramsOfTwentyNineCommandsAreAllowed) {
  std::string file = Header();
  // Each program is added without its header, which only the file's first line may be. All thirty
  // are named "long", as programs may share a name.
  for (int p = 0; p < 30; ++p) file += Commands(29).substr(Header().size());
  EXPECT_EQ(Parsed(file).programs.size(), 30u);
}

TEST(CatalogueFormat, PutsProgramsIntoTheFirstSlotsAndTakesBackTheStoredOnes) {
  MachineState st;
  PerSlot<SlotExtras> notes;
  const CatalogueText text = Parsed(kTeacherFile);
  st.LibOp[1][10] = 5;  // left from before: the file carries no word there
  PutIntoCatalogue(text, st, notes);
  EXPECT_EQ(st.CurSlot, 4);
  // ProgLen is one more than the number of commands: 4 commands give 5, and the empty program
  // gives 1.
  EXPECT_EQ(st.ProgLen[1], 5);
  EXPECT_EQ(st.ProgLen[2], 1);
  EXPECT_EQ(st.LibOp[1][3], 4);
  EXPECT_EQ(st.LibAlt[1][1], 3);
  EXPECT_EQ(st.LibOp[1][5], 0);
  EXPECT_EQ(st.LibOp[1][10], 0);
  EXPECT_EQ(notes[1].notes, text.programs[0].notes);

  // The second program deleted, a new one stored after them, one being typed (CurSlot).
  st.ProgName[2].clear();
  st.ProgName[4] = "new";
  // A length of 2 means one command, so a single stop makes slot 4 complete.
  st.ProgLen[4] = 2;
  st.LibOp[4][1] = OpStop;
  // Slot 5 has a name but is CurSlot, so it must not appear in what is taken back.
  st.ProgName[5] = "typed, not stored";
  st.CurSlot = 5;
  const CatalogueText kept = CatalogueOf(st, notes, text.trailing_notes);
  // Slots 1, 3 and 4 count; the emptied name of slot 2 marks it as deleted. The gap closes, so
  // slot 3 becomes programs[1].
  ASSERT_EQ(kept.programs.size(), 3u);
  EXPECT_EQ(kept.programs[0].notes, text.programs[0].notes);
  EXPECT_EQ(kept.programs[1].name, text.programs[2].name);
  EXPECT_EQ(kept.programs[2].name, "new");
  EXPECT_EQ(kept.programs[2].op, std::vector<std::int16_t>{OpStop});
  EXPECT_EQ(kept.trailing_notes, text.trailing_notes);
}

}  // namespace
}  // namespace pm
