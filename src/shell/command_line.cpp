/*
 * Turns argv into a CommandLine, or into a refusal with its message. ParseCommandLine first looks
 * for --check: with it the whole line goes to ParseCheckLine, which knows the grading options and
 * takes many files; without it the line is read here, with one catalogue file at most. Both walk
 * the words from left to right, let TakeValue step over a value given as a separate word, and stop
 * at the first wrong word. Options that exclude or need one another are compared after the walk,
 * so their order on the line does not matter.
 */
#include "shell/command_line.h"

#include <string_view>

#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

// A result that carries an action and perhaps a message, with the other fields at their defaults:
// whatever had been parsed before a refusal or --help is dropped.
CommandLine Only(CommandLine::Action action, std::string error = {}) {
  CommandLine line;
  line.action = action;
  line.error = std::move(error);
  return line;
}

// "--tasks TASKS" or "--tasks=TASKS": the value, taken from the next word when it is not in
// this one.
bool TakeValue(std::string_view option, int argc, const char* const* argv, int& i,
               std::optional<std::string>& value) {
  // A separate value is taken as it stands, even when it begins with "-": "--tasks --json" names a
  // file "--json". The result is false when the option is the last word, or when the word merely
  // begins like it, as "--tasksX" does. An empty value, as in "--tasks=", counts as taken, so the
  // callers test for it themselves.
  const std::string_view argument = argv[i];
  if (argument == option) {
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  if (argument.substr(0, option.size() + 1) == std::string(option) + "=") {
    value = std::string(argument.substr(option.size() + 1));
    return true;
  }
  return false;
}

CommandLine ParseCheckLine(int argc, const char* const* argv) {
  CommandLine line;
  line.action = CommandLine::Action::kCheck;
  CheckOptions& check = line.check;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::string> value;
    // The empty word is let in here so that argument[0] is not read from it, and is then refused
    // by name. After "--" a word such as "-a.pmc" is a file; before it, even a lone "-" goes on to
    // the options and ends as an unknown one.
    if (options_end || argument.empty() || argument[0] != '-') {
      if (argument.empty())
        return Only(CommandLine::Action::kWrongUse, _("a file's name is empty"));
      check.files.emplace_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "--check") {
    } else if (argument == "--help") {
      return Only(CommandLine::Action::kHelp);
    } else if (argument == "--csv") {
      // Just the two spellings "--csv" and "--csv=;" are known: "--csv=," ends as an unknown
      // option. When both are given, the later one sets the separator.
      check.csv = ',';
    } else if (argument == "--csv=;") {
      check.csv = ';';
    } else if (argument == "--json") {
      check.json = true;
    } else if (argument.substr(0, 7) == "--tasks") {
      // TakeValue fills the optional whenever it returns true, so the dereference after || is
      // reached with a value in it. The same holds for --xlsx and --feedback below.
      if (!TakeValue("--tasks", argc, argv, i, check.tasks) || check.tasks->empty())
        return Only(CommandLine::Action::kWrongUse, _("--tasks needs a file"));
    } else if (argument == "--xlsx" || argument.substr(0, 7) == "--xlsx=") {
      if (!TakeValue("--xlsx", argc, argv, i, check.xlsx) || check.xlsx->empty())
        return Only(CommandLine::Action::kWrongUse, _("--xlsx needs a file"));
    } else if (argument == "--feedback" || argument.substr(0, 11) == "--feedback=") {
      if (!TakeValue("--feedback", argc, argv, i, check.feedback) || check.feedback->empty())
        return Only(CommandLine::Action::kWrongUse, _("--feedback needs a folder"));
    } else if (argument == "--force") {
      check.force = true;
    } else if (argument == "--jobs" || argument.substr(0, 7) == "--jobs=") {
      const bool given = TakeValue("--jobs", argc, argv, i, value);
      // At most four digits keep std::stoi within int, and a sign or a space fails the digit test,
      // so the conversion cannot throw. "0" and "0000" pass here and are refused by the comparison
      // with 1; "0012" gives 12, while "00012" is too long.
      const bool digits = given && !value->empty() && value->size() <= 4 &&
                          value->find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoi(*value) < 1)
        return Only(CommandLine::Action::kWrongUse,
                    _("--jobs needs a whole number from 1 to 9999"));
      check.jobs = std::stoi(*value);
    } else if (argument.substr(0, 7) == "--steps") {
      const bool given = TakeValue("--steps", argc, argv, i, value);
      // Twelve digits, at most 999999999999, fit in a long long, so std::stoll cannot throw
      // either.
      const bool digits = given && !value->empty() && value->size() <= 12 &&
                          value->find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoll(*value) < 1)
        return Only(CommandLine::Action::kWrongUse, _("--steps needs a whole number from 1"));
      check.steps = std::stoll(*value);
      // Noted apart from the number, since --steps may name the default itself and must still go
      // over the limits of the tasks.
      check.steps_given = true;
    } else {
      return Only(CommandLine::Action::kWrongUse,
                  Format(_("unknown option %s"), Printable(argument).c_str()));
    }
  }
  if (check.files.empty()) return Only(CommandLine::Action::kWrongUse, _("--check needs a FILE"));
  // csv is an optional, so this asks whether a separator was chosen, not which one.
  if (check.json && check.csv)
    return Only(CommandLine::Action::kWrongUse,
                _("--json and --csv both write on standard output: one of them"));
  if (check.force && !check.feedback)
    return Only(CommandLine::Action::kWrongUse, _("--force goes with --feedback"));
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  // The search ends at "--", so "postmachine -- --check" opens a catalogue file named "--check".
  // ParseCheckLine gets the whole line again, because options may stand before --check as well as
  // after it.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--check") return ParseCheckLine(argc, argv);
  CommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && argument == "--help") {
      return Only(CommandLine::Action::kHelp);
    } else if (!options_end && argument == "--version") {
      return Only(CommandLine::Action::kVersion);
    } else if (!options_end && argument == "--no-mouse") {
      line.mouse = false;
    } else if (!options_end &&
               (argument.starts_with("--record") || argument.starts_with("--replay"))) {
      const bool record = argument.starts_with("--record");
      // A reference to the chosen field, so TakeValue stores straight into the result. Given
      // twice, the option keeps its last value.
      std::optional<std::string>& value = record ? line.record : line.replay;
      if (!TakeValue(record ? "--record" : "--replay", argc, argv, i, value) || value->empty())
        return Only(CommandLine::Action::kWrongUse,
                    record ? _("--record needs a file") : _("--replay needs a file"));
    } else if (!options_end && argument.size() > 0 && argument[0] == '-') {
      return Only(CommandLine::Action::kWrongUse,
                  Format(_("unknown option %s"), Printable(argument).c_str()));
    } else if (line.file) {
      // A second file is refused whatever it is called, an empty name included, since this test
      // comes before the one for emptiness.
      return Only(CommandLine::Action::kWrongUse, _("one catalogue file at most"));
    } else if (argument.empty()) {
      return Only(CommandLine::Action::kWrongUse, _("the catalogue file's name is empty"));
    } else {
      line.file = std::string(argument);
    }
  }
  // Tested after the walk, as either option may come first.
  if (line.record && line.replay)
    return Only(CommandLine::Action::kWrongUse, _("--record and --replay: one of them"));
  // A replay takes the catalogue the recording began with, and changes no file.
  if (line.replay && line.file)
    return Only(CommandLine::Action::kWrongUse, _("--replay takes no catalogue file"));
  return line;
}

std::string UsageText() {
  // The text is a format string: its one conversion, %lld, takes the default step limit, hence the
  // cast to long long. A percent sign added to the text would have to be doubled, and translations
  // must keep the conversion.
  return Format(
      _("usage: postmachine [--no-mouse] [--record=CAST] [--] [FILE]\n"
        "       postmachine --replay=CAST\n"
        "       postmachine --check [--tasks TASKS] [--steps N] [--jobs N]\n"
        "                           [--csv[=;] | --json] [--xlsx BOOK]\n"
        "                           [--feedback DIR [--force]] [--] FILE...\n"
        "       postmachine --help | --version\n"
        "A teaching simulator of the Post machine on an 80x25 text screen.\n"
        "FILE is a catalogue of programs: read at the start, written at every change\n"
        "(created when it does not exist, in a folder that does). One postmachine at a\n"
        "time per file. Without FILE, the programs typed in live until the program ends.\n"
        "A click or a tap acts as the keys for it; --no-mouse (or POSTMACHINE_NO_MOUSE=1)\n"
        "leaves the mouse to the terminal.\n"
        "--record=CAST writes the session into CAST, an asciicast v2 recording that\n"
        "asciinema plays; --replay=CAST runs it again, key for key (Space pauses,\n"
        "Right: the next key, + and -: faster and slower, [ and ]: the screens before\n"
        "and after, ESC ends it).\n"
        "--check runs each FILE's programs on their checks and reports; it only reads\n"
        "them.\n"
        "  --tasks TASKS  run the checks of TASKS on the programs of those names in each\n"
        "                 FILE instead; grade with it, since a student can edit the\n"
        "                 checks in a file of their own\n"
        "  --steps N      a run without a stop ends after N steps, over every task's\n"
        "                 own \"steps N\" (without it: theirs, else %lld)\n"
        "  --csv, --csv=; a grade sheet for a spreadsheet instead of the report\n"
        "  --json         the whole result as one JSON document instead of the report\n"
        "  --xlsx BOOK    also the grades and every check's result as a workbook, BOOK\n"
        "                 (a file there is replaced only when it is a workbook too)\n"
        "  --feedback DIR also a report for each FILE, in DIR/NAME.txt (NAME the FILE's\n"
        "                 name without .pmc); DIR is made when its folder exists\n"
        "  --force        replace reports in DIR; without it, none is written when one is\n"
        "                 there\n"
        "  --jobs N       grade N files at once (by default one per processor)\n"
        "  A progress line shows on a terminal's stderr while the grading takes long.\n"
        "  Exit 0: every check passed; 1: one failed, or none was there; 2: bad use\n"
        "  or a FILE that could not be read.\n"),
      static_cast<long long>(kDefaultStepLimit));
}

std::string VersionText() {
  // The literals are joined by the compiler, so POSTMACHINE_VERSION has to be a string literal
  // itself.
  return "postmachine " POSTMACHINE_VERSION "\n";
}

}  // namespace pm
