#include "shell/command_line.h"

#include <string_view>

#include "console/printable.h"

namespace pm {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && argument == "--help") {
      return {CommandLine::Action::kHelp, {}, {}};
    } else if (!options_end && argument == "--version") {
      return {CommandLine::Action::kVersion, {}, {}};
    } else if (!options_end && argument.size() > 0 && argument[0] == '-') {
      return {CommandLine::Action::kWrongUse, {}, "unknown option " + Printable(argument)};
    } else if (line.file) {
      return {CommandLine::Action::kWrongUse, {}, "one catalogue file at most"};
    } else if (argument.empty()) {
      return {CommandLine::Action::kWrongUse, {}, "the catalogue file's name is empty"};
    } else {
      line.file = std::string(argument);
    }
  }
  return line;
}

std::string UsageText() {
  return "usage: postmachine [--] [FILE]\n"
         "       postmachine --help | --version\n"
         "A teaching simulator of the Post machine on an 80x25 text screen.\n"
         "FILE is a catalogue of programs: read at the start, written at every change\n"
         "(created when it does not exist, in a folder that does). One postmachine at a\n"
         "time per file. Without FILE, the programs typed in live until the program ends.\n";
}

std::string VersionText() {
  return "postmachine " POSTMACHINE_VERSION "\n";
}

}  // namespace pm
