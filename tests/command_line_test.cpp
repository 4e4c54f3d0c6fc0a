#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

struct LineCase {
  std::vector<const char*> arguments;  // after the program's name
  CommandLine::Action action;
  std::optional<std::string> file;
};

TEST(CommandLine, ReadsTheFileAndTheOptions) {
  using Action = CommandLine::Action;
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
    std::vector<const char*> argv = {"postmachine"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string shown;
    for (const char* a : c.arguments) shown += std::string(a) + " ";
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.file, c.file) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kWrongUse) << shown;
  }
}

TEST(CommandLine, AWrongWordIsQuotedWithItsControlCharactersEscaped) {
  const char* argv[] = {"postmachine", "-\033]0;owned\a"};
  EXPECT_EQ(ParseCommandLine(2, argv).error, "unknown option -\\e]0;owned\\x07");
}

}  // namespace
}  // namespace pm
