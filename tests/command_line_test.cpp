/*
 * Feeds lists of words to ParseCommandLine and compares the action, the options and the files that
 * come back. Each test walks a table of cases: Parsed puts the program's name before the words,
 * and Shown joins them again to name the case in a failure. A wrong use has to come with an error
 * text, and any other action with none. The check mode has several tables, each with columns for
 * its own options, and these columns are compared only where the action is kCheck. The usage text
 * is also searched for many of the options, so that an option and its help stay together.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

// The command line of `postmachine` and these words.
CommandLine Parsed(const std::vector<const char*>& words) {
  // The first element stands for the program's name, as in main. Unlike main's argv, no null
  // pointer follows the last word, so the parser has to go by the count. The array is gone when
  // this returns, so the result may not point into it.
  std::vector<const char*> argv = {"postmachine"};
  argv.insert(argv.end(), words.begin(), words.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Puts a space after every word, the last one too; the result serves only as the message of a
// failed expectation.
std::string Shown(const std::vector<const char*>& words) {
  std::string shown;
  for (const char* word : words) shown += std::string(word) + " ";
  return shown;
}

// Has no column for the error, because whether there is one follows from the action.
struct LineCase {
  std::vector<const char*> arguments;  // after the program's name
  CommandLine::Action action;
  std::optional<std::string> file;
};

TEST(CommandLine, ReadsTheFileAndTheOptions) {
  using Action = CommandLine::Action;
  // After `--` a word is a file even if it begins with a dash, so `-- --help` opens a file of that
  // name. A lone `-` is not taken as a file, and a second file is refused with or without `--`.
  // Help is given even when a file was named before it.
  const LineCase cases[] = {
      {{}, Action::kRun, std::nullopt},
      {{"tasks.pmc"}, Action::kRun, "tasks.pmc"},
      {{"--", "-x"}, Action::kRun, "-x"},
      {{"--", "--help"}, Action::kRun, "--help"},
      {{"--help"}, Action::kHelp, std::nullopt},
      {{"tasks.pmc", "--help"}, Action::kHelp, std::nullopt},
      {{"--version"}, Action::kVersion, std::nullopt},
      {{"-x"}, Action::kWrongUse, std::nullopt},
      {{"-"}, Action::kWrongUse, std::nullopt},
      {{"--verbose"}, Action::kWrongUse, std::nullopt},
      {{"a", "b"}, Action::kWrongUse, std::nullopt},
      {{"--", "a", "b"}, Action::kWrongUse, std::nullopt},
      {{""}, Action::kWrongUse, std::nullopt},
      {{"--", ""}, Action::kWrongUse, std::nullopt},
  };
  for (const LineCase& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // Compared for each action, not just kRun: a file read before `--help`, or before a second
    // file made the line wrong, must not be left in the result.
    EXPECT_EQ(line.file, c.file) << shown;
    // One comparison checks both directions: a wrong use without an error fails, and so does an
    // error beside an action that can be carried out.
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown;
  }
}

TEST(CommandLine, ReadsTheRecordingOptions) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    std::optional<std::string> record, replay, file;
  };
  // The value may follow `=` or be the next word, and the option may stand before or after the
  // file. `--recording=a` begins like `--record` and must still be refused, so matching the start
  // of a word is not enough. A recording can go with a file to open; a replay cannot, nor can the
  // two go together.
  const Case cases[] = {
      {{"--record=a.cast"}, Action::kRun, "a.cast", std::nullopt, std::nullopt},
      {{"--record", "a.cast", "t.pmc"}, Action::kRun, "a.cast", std::nullopt, "t.pmc"},
      {{"t.pmc", "--record=a.cast"}, Action::kRun, "a.cast", std::nullopt, "t.pmc"},
      {{"--replay=a.cast"}, Action::kRun, std::nullopt, "a.cast", std::nullopt},
      {{"--replay", "a.cast"}, Action::kRun, std::nullopt, "a.cast", std::nullopt},
      {{"--", "--record=a.cast"}, Action::kRun, std::nullopt, std::nullopt, "--record=a.cast"},
      {{"--record"}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
      {{"--record="}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
      {{"--recording=a"}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
      {{"--replay="}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
      {{"--replay=a.cast", "t.pmc"}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
      {{"--record=a", "--replay=b"}, Action::kWrongUse, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.record, c.record) << shown;
    // On a wrong use both options must be unset, even where one was read before the fault was
    // found, as in `--record=a --replay=b`.
    EXPECT_EQ(line.replay, c.replay) << shown;
    EXPECT_EQ(line.file, c.file) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown;
  }
  // The value's placeholder is part of what is looked for, so renaming CAST in the usage text
  // means changing it here.
  for (const char* option : {"--record=CAST", "--replay=CAST"})
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
}

// In rows whose action is not kCheck the last four columns are fillers and are never compared.
struct CheckLineCase {
  std::vector<const char*> arguments;
  CommandLine::Action action;
  std::optional<std::string> tasks;
  std::int64_t steps;
  // Holds the separator of the CSV; nullopt means that no CSV was asked for.
  std::optional<char> csv;
  std::vector<std::string> files;
};

TEST(CommandLine, ReadsTheCheckMode) {
  using Action = CommandLine::Action;
  // The steps expected when `--steps` is not given; a change of the parser's default has to be
  // repeated here.
  constexpr std::int64_t kSteps = 10'000'000;
  // Files are gathered from both sides of `--check` and kept in the order given. A bare `--csv`
  // means a comma and `--csv=;` a semicolon, yet `--csv=,` is refused, so the default separator
  // cannot be spelled out. Help needs no file, whereas `--version` beside `--check` is a wrong
  // use. The last row shows `--` turning `--check` into an ordinary file, which leaves the check
  // mode off.
  const CheckLineCase cases[] = {
      {{"--check", "a.pmc"}, Action::kCheck, std::nullopt, kSteps, std::nullopt, {"a.pmc"}},
      {{"a.pmc", "--check", "b.pmc"},
       Action::kCheck,
       std::nullopt,
       kSteps,
       std::nullopt,
       {"a.pmc", "b.pmc"}},
      {{"--check", "--tasks", "t.pmc", "a.pmc"},
       Action::kCheck,
       "t.pmc",
       kSteps,
       std::nullopt,
       {"a.pmc"}},
      {{"--check", "--tasks=t.pmc", "a.pmc"},
       Action::kCheck,
       "t.pmc",
       kSteps,
       std::nullopt,
       {"a.pmc"}},
      {{"--check", "--steps", "500", "a"}, Action::kCheck, std::nullopt, 500, std::nullopt, {"a"}},
      {{"--check", "--steps=7", "a"}, Action::kCheck, std::nullopt, 7, std::nullopt, {"a"}},
      {{"--check", "--csv", "a"}, Action::kCheck, std::nullopt, kSteps, ',', {"a"}},
      {{"--check", "--csv=;", "a"}, Action::kCheck, std::nullopt, kSteps, ';', {"a"}},
      {{"--check", "--", "-a", "--csv"},
       Action::kCheck,
       std::nullopt,
       kSteps,
       std::nullopt,
       {"-a", "--csv"}},
      {{"--check", "--help"}, Action::kHelp, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "--tasks"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "--steps", "0", "a"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "--steps", "x", "a"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "--csv=,", "a"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "--version", "a"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--check", "", "a"}, Action::kWrongUse, std::nullopt, kSteps, std::nullopt, {}},
      {{"--", "--check"}, Action::kRun, std::nullopt, kSteps, std::nullopt, {}},
  };
  for (const CheckLineCase& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown << line.error;
    // The action and the error have been compared by now; what is left describes a check and has
    // no expected values in the other rows.
    if (c.action != Action::kCheck) continue;
    EXPECT_EQ(line.check.tasks, c.tasks) << shown;
    EXPECT_EQ(line.check.steps, c.steps) << shown;
    EXPECT_EQ(line.check.csv, c.csv) << shown;
    EXPECT_EQ(line.check.files, c.files) << shown;
  }
}

// Keeps the CSV beside the workbook, so that a row can show both asked for at once, or one not
// mistaken for the other.
struct WorkbookLineCase {
  std::vector<const char*> arguments;
  CommandLine::Action action;
  std::optional<std::string> xlsx;
  std::optional<char> csv;
  std::vector<std::string> files;
};

// --xlsx takes its value as --tasks does, and goes with the report or the CSV alike.
TEST(CommandLine, ReadsTheWorkbookOfTheCheckMode) {
  using Action = CommandLine::Action;
  // The value is taken as it stands, even if it looks like an option: `--xlsx=--csv` names a file
  // `--csv` and asks for no CSV. In `a --xlsx b` the word b is the value, so a alone is graded. As
  // the last word the option has no value and is refused, as is `--xlsxg`, which only begins like
  // it. Outside the check mode it is a wrong use.
  const WorkbookLineCase cases[] = {
      {{"--check", "--xlsx", "g.xlsx", "a"}, Action::kCheck, "g.xlsx", std::nullopt, {"a"}},
      {{"--check", "--xlsx=g.xlsx", "a"}, Action::kCheck, "g.xlsx", std::nullopt, {"a"}},
      {{"--check", "--xlsx=--csv", "a"}, Action::kCheck, "--csv", std::nullopt, {"a"}},
      {{"--check", "--csv", "--xlsx", "g", "a"}, Action::kCheck, "g", ',', {"a"}},
      {{"--check", "a", "--xlsx", "b"}, Action::kCheck, "b", std::nullopt, {"a"}},
      {{"--check", "a"}, Action::kCheck, std::nullopt, std::nullopt, {"a"}},
      {{"--check", "--", "--xlsx", "a"},
       Action::kCheck,
       std::nullopt,
       std::nullopt,
       {"--xlsx", "a"}},
      {{"--check", "--xlsx"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
      {{"--check", "a", "--xlsx"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
      {{"--check", "--xlsx=", "a"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
      {{"--check", "--xlsx", "", "a"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
      {{"--check", "--xlsxg", "a"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
      {{"--xlsx=g", "a"}, Action::kWrongUse, std::nullopt, std::nullopt, {}},
  };
  for (const WorkbookLineCase& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown << line.error;
    if (c.action != Action::kCheck) continue;
    EXPECT_EQ(line.check.xlsx, c.xlsx) << shown;
    EXPECT_EQ(line.check.csv, c.csv) << shown;
    EXPECT_EQ(line.check.files, c.files) << shown;
  }
  EXPECT_NE(UsageText().find("--xlsx"), std::string::npos);
}

// --json instead of the report, never beside the CSV: both would be written on standard output.
// Whether --steps was given is told apart from its default.
TEST(CommandLine, ReadsJsonAndWhetherStepsWasGiven) {
  using Action = CommandLine::Action;
  // JSON goes with a workbook, which has a file of its own, but is refused with the CSV whichever
  // of the two comes first. `--json=1` is refused because the option takes no value.
  const struct {
    std::vector<const char*> arguments;
    Action action;
    bool json;
    // Cannot be worked out from the number of steps: `--steps 10000000` gives the default value
    // and must still count as given.
    bool steps_given;
  } cases[] = {
      {{"--check", "--json", "a"}, Action::kCheck, true, false},
      {{"--check", "a", "--json", "--xlsx", "g"}, Action::kCheck, true, false},
      {{"--check", "a"}, Action::kCheck, false, false},
      {{"--check", "--steps", "10000000", "a"}, Action::kCheck, false, true},
      {{"--check", "--steps=5", "--json", "a"}, Action::kCheck, true, true},
      {{"--check", "--json", "--csv", "a"}, Action::kWrongUse, false, false},
      {{"--check", "--csv=;", "a", "--json"}, Action::kWrongUse, false, false},
      {{"--check", "--json=1", "a"}, Action::kWrongUse, false, false},
      {{"--json", "a"}, Action::kWrongUse, false, false},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown << line.error;
    if (c.action != Action::kCheck) continue;
    EXPECT_EQ(line.check.json, c.json) << shown;
    EXPECT_EQ(line.check.steps_given, c.steps_given) << shown;
  }
  // Being refused is not enough here: the error has to name both options, so that this clash is
  // told apart from other wrong uses.
  EXPECT_NE(Parsed({"--check", "--json", "--csv", "a"}).error.find("--json and --csv"),
            std::string::npos);
  EXPECT_NE(UsageText().find("--json"), std::string::npos);
}

// The fields hold what the parser should return when the options are left out as well: 0 jobs, no
// folder and no force.
struct JobsLineCase {
  std::vector<const char*> arguments;
  CommandLine::Action action;
  // 0 means that no count was given. As `--jobs 0` is refused, it cannot be confused with a count
  // that was asked for.
  int jobs;
  std::optional<std::string> feedback;
  bool force;
  std::vector<std::string> files;
};

// --jobs takes a count, --feedback a folder as --xlsx takes its file; --force only with it.
TEST(CommandLine, ReadsTheJobsAndTheFeedbackOfTheCheckMode) {
  using Action = CommandLine::Action;
  // The count runs from 1 to 9999: both ends are accepted, while 0, 10000 and -1 are refused.
  // `--force` may stand before `--feedback`, so whether it is allowed can be decided only once the
  // whole line has been read. After `--` both `--jobs` and `--force` are files, and the fields for
  // them keep their defaults.
  const JobsLineCase cases[] = {
      {{"--check", "a"}, Action::kCheck, 0, std::nullopt, false, {"a"}},
      {{"--check", "--jobs", "8", "a"}, Action::kCheck, 8, std::nullopt, false, {"a"}},
      {{"--check", "--jobs=1", "a"}, Action::kCheck, 1, std::nullopt, false, {"a"}},
      {{"--check", "--jobs=9999", "a"}, Action::kCheck, 9999, std::nullopt, false, {"a"}},
      {{"--check", "--feedback", "out", "a"}, Action::kCheck, 0, "out", false, {"a"}},
      {{"--check", "--feedback=out", "--force", "a"}, Action::kCheck, 0, "out", true, {"a"}},
      {{"--check", "--force", "a", "--feedback", "o"}, Action::kCheck, 0, "o", true, {"a"}},
      {{"--check", "--", "--jobs", "--force"},
       Action::kCheck,
       0,
       std::nullopt,
       false,
       {"--jobs", "--force"}},
      {{"--check", "--jobs", "0", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--jobs", "10000", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--jobs=-1", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--jobs=x", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--jobs"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--jobs8", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--feedback"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--feedback=", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--check", "--force", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
      {{"--jobs=2", "a"}, Action::kWrongUse, 0, std::nullopt, false, {}},
  };
  for (const JobsLineCase& c : cases) {
    const CommandLine line = Parsed(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown << line.error;
    if (c.action != Action::kCheck) continue;
    EXPECT_EQ(line.check.jobs, c.jobs) << shown;
    EXPECT_EQ(line.check.feedback, c.feedback) << shown;
    // The row with `--force` after `--` matters here: it must add a file and leave this false.
    EXPECT_EQ(line.check.force, c.force) << shown;
    EXPECT_EQ(line.check.files, c.files) << shown;
  }
  for (const char* option : {"--jobs", "--feedback", "--force"})
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
}

// The error quotes a word the user typed, and a terminal would act on control characters in it:
// written raw, this one sets the window's title. ESC has to come out as `\e` and BEL, which has no
// short form here, as `\x07`, while the printable `]0;owned` between them stays as it is. The dash
// at the start makes the word an unknown option instead of a file.
TEST(CommandLine, AWrongWordIsQuotedWithItsControlCharactersEscaped) {
  const char* argv[] = {"postmachine", "-\033]0;owned\a"};
  EXPECT_EQ(ParseCommandLine(2, argv).error, "unknown option -\\e]0;owned\\x07");
}

}  // namespace
}  // namespace pm
