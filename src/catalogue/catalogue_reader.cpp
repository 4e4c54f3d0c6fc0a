// The catalogue's reader: the strict one the program reads its file with, and the one the
// check mode reads a class's files with, which keeps each fault where it belongs.
#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_words.h"
#include "platform/cp866.h"
#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Failure {
  CatalogueError error;
};

[[noreturn]] void Fail(int line, std::string what) {
  throw Failure{{line, std::move(what), kFaultLine}};
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

// The file's lines without their line ends (LF or CRLF); a last line without one counts.
std::vector<std::string_view> LinesOf(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    // Only a CR before an LF is part of a line end; the file's last byte is not.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    file.remove_prefix(end + 1);
  }
  return lines;
}

// The quoted name of a `program` line, in code-page bytes; what follows it is handed back
// in `after`.
std::string ParseName(std::string_view rest, int line, std::string_view& after) {
  std::size_t i = rest.find_first_not_of(" \t");
  if (i == std::string_view::npos || rest[i] != '"')
    Fail(line, _("the program's name must stand in double quotes"));
  std::string utf8;
  for (++i;; ++i) {
    if (i >= rest.size()) Fail(line, _("the program's name has no closing quote"));
    const char c = rest[i];
    if (c == '"') break;
    if (c == '\\') {
      if (++i >= rest.size() || (rest[i] != '"' && rest[i] != '\\'))
        Fail(line, _("only \\\" and \\\\ may follow a backslash in a name"));
    }
    utf8 += rest[i];
  }
  after = rest.substr(i + 1);
  std::string name;
  for (std::size_t k = 0; k < utf8.size();) {
    const std::size_t at = k;
    const Utf8Char character = DecodeUtf8At(utf8, k);
    if (character.length == 0) Fail(line, _("not UTF-8"));
    k += character.length;
    const char32_t c = character.code;
    const int byte = Cp866ByteOf(c);
    if (c < 32)
      Fail(line, Format(_("the name has a control character (%s)"),
                        Printable(utf8.substr(at, 1)).c_str()));
    if (byte < 0) Fail(line, _("the name has a character that code page 866 does not have"));
    // Glyphs such as "♪" share their code-page byte with a control character.
    if (byte < 32)
      Fail(line, Format(_("the name has \"%s\", which code page 866 keeps among its control "
                          "characters"),
                        utf8.substr(at, k - at).c_str()));
    name += static_cast<char>(byte);
  }
  if (name.empty()) Fail(line, _("the program's name is empty"));
  if (name.size() > kMaxProgramName)
    Fail(line, Format(ngettext("the program's name is longer than %zu character",
                               "the program's name is longer than %zu characters", kMaxProgramName),
                      kMaxProgramName));
  return name;
}

// A plain decimal number, whole: "70000" is 70000, never reduced to 16 bits.
// `not_number` says so of `word` (its %s), untranslated: only a failure looks it up.
long PlainDecimal(std::string_view word, int line, const char* not_number) {
  long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || word[0] == '-' ||
      word[0] == '+')
    Fail(line, Format(_(not_number), Printable(word).c_str()));
  return value;
}

std::vector<std::string_view> WordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  for (;;) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) return words;
    const std::size_t end = std::min(line.find_first_of(" \t", i), line.size());
    words.push_back(line.substr(i, end - i));
    i = end;
  }
}

struct ParsedCommand {
  int line;
  long code;
  std::vector<long> addresses;
};

std::string_view Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "N CODE", "N CODE A" or "N CODE A,B" (blanks about the comma allowed; "-" for a stop's
// missing address, as the listing shows it).
ParsedCommand ParseCommand(std::string_view text, int line, int number) {
  const std::vector<std::string_view> words = WordsOf(text);
  if (words.size() < 2) Fail(line, _("a command needs its number and its code"));
  if (PlainDecimal(words[0], line,
                   N_("the command's number is not a plain decimal number: \"%s\"")) != number)
    Fail(line,
         Format(_("command %s where command %d was due"), Printable(words[0]).c_str(), number));
  ParsedCommand command{
      line, PlainDecimal(words[1], line, N_("the code is not a plain decimal number: \"%s\"")), {}};
  const std::size_t code_end =
      static_cast<std::size_t>(words[1].data() - text.data()) + words[1].size();
  const std::string_view rest = Stripped(text.substr(code_end));
  if (rest.empty() || (rest == "-" && command.code == OpStop)) return command;
  for (std::size_t start = 0;;) {
    const std::size_t comma = rest.find(',', start);
    const std::string_view piece = Stripped(rest.substr(start, comma - start));
    const std::vector<std::string_view> addresses = WordsOf(piece);
    // Two addresses with a blank between them: the comma is missing only where two are due.
    if (addresses.size() > 1 && command.code == OpJump)
      Fail(line, _("the addresses of a jump are written with a comma between them"));
    const char* not_address = N_("an address is not a plain decimal number: \"%s\"");
    if (addresses.empty()) command.addresses.push_back(PlainDecimal(piece, line, not_address));
    for (std::string_view address : addresses)
      command.addresses.push_back(PlainDecimal(address, line, not_address));
    if (comma == std::string_view::npos) return command;
    start = comma + 1;
  }
}

// The check the entry screen makes: every address names one of the program's commands.
void CheckCommand(const ParsedCommand& c, long commands) {
  if (c.code < OpLeft || c.code > OpStop)
    Fail(c.line, Format(_("code %ld is not one of 1 to 6"), c.code));
  const auto taken = static_cast<std::size_t>(AddressesOf(c.code));
  if (c.addresses.size() != taken)
    Fail(c.line, Format(ngettext("code %ld takes %zu address, not %zu",
                                 "code %ld takes %zu addresses, not %zu", taken),
                        c.code, taken, c.addresses.size()));
  for (long address : c.addresses)
    if (!NamesACommand(address, commands))
      Fail(c.line,
           Format(_("address %ld names no command of the program (1 to %ld)"), address, commands));
}

void CheckCommands(const std::vector<ParsedCommand>& commands) {
  for (const ParsedCommand& c : commands) CheckCommand(c, static_cast<long>(commands.size()));
}

// The program of commands that may have failed CheckCommands: a program read for checks keeps
// them, and is not run.
CatalogueProgram MakeProgram(std::string name, const std::vector<ParsedCommand>& commands,
                             std::vector<std::string> notes) {
  CatalogueProgram program;
  program.name = std::move(name);
  program.notes = std::move(notes);
  for (const ParsedCommand& c : commands) {
    program.op.push_back(static_cast<std::int16_t>(c.code));
    program.next.push_back(static_cast<std::int16_t>(c.addresses.empty() ? 0 : c.addresses[0]));
    program.alt.push_back(static_cast<std::int16_t>(c.addresses.size() < 2 ? 0 : c.addresses[1]));
  }
  return program;
}

// Notes keep their inner blank lines; those at either end are no part of them.
std::vector<std::string> Trimmed(std::vector<std::string> notes) {
  while (!notes.empty() && IsBlank(notes.back())) notes.pop_back();
  std::size_t first = 0;
  while (first < notes.size() && IsBlank(notes[first])) ++first;
  notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::string& note : notes)
    if (IsBlank(note)) note.clear();
  return notes;
}

// "postmachine catalogue 1", "... 2" or "... 3": the version; a later one is a file of a newer
// postmachine.
int CheckFirstLine(std::string_view line) {
  const std::vector<std::string_view> words = WordsOf(line);
  const std::vector<std::string_view> ours = WordsOf(kCatalogueFirstLineWithSteps);
  const std::string_view version = ours.back();
  if (words.size() == ours.size() && std::equal(ours.begin(), ours.end() - 1, words.begin())) {
    const std::string_view word = words.back();
    if (word == WordsOf(kCatalogueFirstLine).back()) return 1;
    if (word == WordsOf(kCatalogueFirstLineWithChecks).back()) return 2;
    if (word == version) return 3;
    const bool number = word.find_first_not_of("0123456789") == std::string_view::npos;
    // Versions are whole numbers without leading zeros: a longer one is a later one.
    const bool later =
        word.size() > version.size() || (word.size() == version.size() && word > version);
    if (number && word[0] != '0' && later)
      Fail(1, Format(_("a newer catalogue format (%s); this postmachine reads versions 1 to %s"),
                     std::string(word).c_str(), std::string(version).c_str()));
  }
  Fail(1, Format(_("not a postmachine catalogue: the first line must be \"%s\""),
                 std::string(kCatalogueFirstLine).c_str()));
}

void CheckBytes(std::string_view line, int number) {
  if (!IsUtf8(line)) Fail(number, _("not UTF-8"));
  // A comment keeps its text as it is; one ending in CR would be written back with the CR
  // before the LF and so read back without it.
  if (line.find('\r') != std::string_view::npos)
    Fail(number, _("a carriage return that is not part of a CRLF line end"));
}

bool IsNumbered(std::string_view word) {
  return word.find_first_not_of("0123456789") == std::string_view::npos;
}

// "steps N" after an entry's name: the step limit of its checks' runs. 0 when nothing
// follows the name.
std::int64_t ParseStepLimit(std::string_view after, int line) {
  const std::vector<std::string_view> words = WordsOf(after);
  if (words.empty()) return 0;
  if (words[0] != kCatalogueStepsWord || words[0].data() == after.data())
    Fail(line, _("text after the program's name"));
  if (words.size() != 2)
    Fail(line, Format(_("a step limit is written \"%s N\" after the name"),
                      std::string(kCatalogueStepsWord).c_str()));
  // A 64-bit count on every build, the page's 32-bit one as well.
  std::int64_t steps = 0;
  const std::string_view word = words[1];
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), steps);
  if (!IsNumbered(word) || error != std::errc() || end != word.data() + word.size() || steps < 1 ||
      steps > kMaxCatalogueSteps)
    Fail(line, Format(_("the step limit must be a whole number from 1 to %lld: \"%s\""),
                      static_cast<long long>(kMaxCatalogueSteps), Printable(word).c_str()));
  return steps;
}

// Where a fault met in reading for checks is kept: with no entry, or with the entry's
// commands or its checks.
enum class Part { kNote, kCommands, kChecks };

// One reader for both ways of reading a file. Alone it stops at the first fault (Failure);
// given a CheckedCatalogue, each step that can fail is run by Step or Try, which keep the
// fault there and let the reading go on, and the state it goes on from is the same the strict
// reading would have had without that line.
class Parser {
 public:
  explicit Parser(CheckedCatalogue* checked = nullptr) : checked_(checked) {}

  CatalogueText Parse(std::string_view file) {
    if (file.size() > kMaxCatalogueBytes)
      throw Failure{{0, _("larger than 1 MiB"), kFaultTooLarge}};
    if (file.substr(0, kBom.size()) == kBom) file.remove_prefix(kBom.size());
    const std::vector<std::string_view> lines = LinesOf(file);
    // Read strictly, the bytes of every line are looked at before the first one is read; read
    // for checks, each line's as it comes, for the fault to be kept where the line belongs.
    if (!checked_)
      for (std::size_t i = 0; i < lines.size(); ++i) CheckBytes(lines[i], static_cast<int>(i) + 1);
    // A first line with a bad byte is no catalogue's first line either.
    version_ = CheckFirstLine(lines.empty() ? std::string_view() : lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) Take(lines[i], static_cast<int>(i) + 1);
    EndProgram();
    CheckTaskNames();
    text_.trailing_notes = Trimmed(std::move(notes_));
    return std::move(text_);
  }

 private:
  // Runs a step of the reading; its fault ends the reading, or, reading for checks, is
  // handed back.
  template <class F>
  std::optional<CatalogueError> Try(F&& step) {
    if (!checked_) {
      step();
      return std::nullopt;
    }
    try {
      step();
    } catch (const Failure& failure) {
      return failure.error;
    }
    return std::nullopt;
  }

  template <class F>
  void Step(Part part, F&& step) {
    if (std::optional<CatalogueError> fault = Try(step)) Keep(part, std::move(*fault));
  }

  void Keep(Part part, CatalogueError fault) {
    if (part == Part::kNote || !in_program_) return checked_->notes.push_back(std::move(fault));
    CatalogueError& kept = part == Part::kCommands ? trouble_.commands : trouble_.checks;
    if (kept.line == 0) kept = std::move(fault);
  }

  // Whether the lines of `part` are read on: reading for checks, not after the first fault
  // of them.
  bool ReadsOn(Part part) const {
    if (!checked_ || !in_program_) return true;
    return (part == Part::kCommands ? trouble_.commands : trouble_.checks).line == 0;
  }

  // Read for checks, a line's own bytes; read strictly, they were looked at before.
  void CheckLineBytes(std::string_view line, int number) const {
    if (checked_) CheckBytes(line, number);
  }

  void Take(std::string_view line, int number) {
    if (IsBlank(line) || IsComment(line)) {
      Step(Part::kNote, [&] { CheckLineBytes(line, number); });
      commands_ended_ = in_program_;
      notes_.emplace_back(line);
      return;
    }
    const std::vector<std::string_view> words = WordsOf(line);
    if (words[0] == kCatalogueProgramWord) return BeginProgram(line, number, kCatalogueProgramWord);
    if (words[0] == kCatalogueTaskWord) return BeginProgram(line, number, kCatalogueTaskWord);
    // The lines of a program whose name could not be read are nobody's.
    if (unnamed_) return;
    if (words[0] == kCatalogueCheckWord) {
      // Even a check that could not be read ends the commands.
      checks_begun_ = in_program_;
      if (ReadsOn(Part::kChecks))
        Step(Part::kChecks, [&] {
          CheckLineBytes(line, number);
          TakeCheck(words, number);
        });
      return;
    }
    // A numbered line after a comment is a command out of place, part of the program; any
    // other there stands between programs, as one before the first program does.
    const bool commands = in_program_ && (!commands_ended_ || IsNumbered(words[0]));
    if (commands && !ReadsOn(Part::kCommands)) return;
    Step(commands ? Part::kCommands : Part::kNote, [&] {
      CheckLineBytes(line, number);
      TakeCommand(line, words, number);
    });
  }

  void TakeCommand(std::string_view line, const std::vector<std::string_view>& words, int number) {
    if (!in_program_ || commands_ended_) Fail(number, WhyNoCommand(words[0]));
    if (task_) Fail(number, _("a task has no commands; a program of its name brings them"));
    if (checks_begun_)
      Fail(number, _("a command after the checks: the checks follow all the program's commands"));
    if (commands_.size() == static_cast<std::size_t>(kMaxCommands))
      Fail(number, Format(ngettext("more than %d command", "more than %d commands", kMaxCommands),
                          kMaxCommands));
    commands_.push_back(ParseCommand(line, number, static_cast<int>(commands_.size()) + 1));
  }

  void BeginProgram(std::string_view line, int number, std::string_view word) {
    EndProgram();
    unnamed_ = false;
    task_ = word == kCatalogueTaskWord;
    // Kept with the task's checks once there is a task to keep it with.
    std::optional<CatalogueError> version;
    // The limits are told at the first entry past them: read strictly, there is no second.
    if (task_) {
      version = Try([&] {
        NeedVersion(2, number,
                    N_("a task needs version 2 of the format: write \"%s\" on the first line"));
      });
    } else if (++programs_ == kCatalogueCapacity + 1) {
      Step(Part::kNote, [&] {
        Fail(number,
             Format(ngettext("more than %d program", "more than %d programs", kCatalogueCapacity),
                    kCatalogueCapacity));
      });
    }
    if (text_.programs.size() == kMaxCatalogueEntries)
      Step(Part::kNote, [&] {
        Fail(number, Format(ngettext("more than %d program and task",
                                     "more than %d programs and tasks", kMaxCatalogueEntries),
                            static_cast<int>(kMaxCatalogueEntries)));
      });
    const std::size_t at = line.find(word) + word.size();
    std::string_view after;
    if (std::optional<CatalogueError> fault = Try([&] {
          CheckLineBytes(line, number);
          name_ = ParseName(line.substr(at), number, after);
        })) {
      // The version the task needs is told first, as the strict reading tells it: with no
      // entry to keep it with, it is a note as well.
      if (version) Keep(Part::kNote, std::move(*version));
      Keep(Part::kNote, std::move(*fault));
      unnamed_ = true;
      return;
    }
    // A limit that cannot be read leaves the entry's checks without the runs they were written
    // for: the entry stands, and its checks are not run. A task's missing version says so
    // first.
    std::optional<CatalogueError> limit = Try([&] {
      steps_ = ParseStepLimit(after, number);
      if (steps_ > 0)
        NeedVersion(3, number,
                    N_("a step limit needs version 3 of the format: write \"%s\" on the first "
                       "line"));
    });
    if (limit) steps_ = 0;
    if (!version) version = std::move(limit);
    line_ = number;
    names_.push_back({name_, number, task_});
    program_notes_ = std::move(notes_);
    notes_.clear();
    in_program_ = true;
    if (version) Keep(Part::kChecks, std::move(*version));
  }

  // `needs` says what needs version `least` (2 or 3), and which first line gives it (its %s),
  // untranslated.
  void NeedVersion(int least, int number, const char* needs) const {
    if (version_ < least)
      Fail(number, Format(_(needs), std::string(least == 2 ? kCatalogueFirstLineWithChecks
                                                           : kCatalogueFirstLineWithSteps)
                                        .c_str()));
  }

  // "check BEFORE -> AFTER", "check BEFORE ~> PATTERN", "check BEFORE -> fault".
  void TakeCheck(const std::vector<std::string_view>& words, int number) {
    NeedVersion(2, number,
                N_("a check needs version 2 of the format: write \"%s\" on the first line"));
    if (!in_program_) Fail(number, _("a check before the first program or task"));
    if (commands_ended_)
      Fail(number,
           _("a check stands directly after its program's commands or its task line, with no "
             "comment or blank line between"));
    if (words.size() != 4 ||
        (words[2] != kCatalogueAlignedArrow && words[2] != kCatalogueShiftedArrow))
      Fail(number, _("a check is written \"check BEFORE -> AFTER\", \"check BEFORE ~> PATTERN\" or "
                     "\"check BEFORE -> fault\""));
    CatalogueCheck check;
    check.line = number;
    std::string error;
    if (!ParseTapePicture(words[1], 1, check.before, error))
      Fail(number, Format(_("the tape before: %s"), Printable(error).c_str()));
    const int head = check.before.head;
    if (head > kPictureReach ||
        static_cast<int>(check.before.marked.size()) - 1 - head > kPictureReach)
      Fail(number, Format(ngettext("the tape before reaches more than %d cell from the head",
                                   "the tape before reaches more than %d cells from the head",
                                   kPictureReach),
                          kPictureReach));
    if (words[2] == kCatalogueShiftedArrow) {
      check.kind = CatalogueCheck::Kind::kShifted;
      if (!ParseTapePicture(words[3], -1, check.after, error))
        Fail(number, Format(_("the pattern: %s"), Printable(error).c_str()));
    } else if (words[3] == kCatalogueFaultWord) {
      check.kind = CatalogueCheck::Kind::kFault;
    } else {
      if (!ParseTapePicture(words[3], 0, check.after, error))
        Fail(number, Format(_("the tape after: %s"), Printable(error).c_str()));
      // Aligned with the tape before: its first cell is the first cell written there.
      if (static_cast<int>(check.after.marked.size()) - 1 - head > kPictureReach)
        Fail(number,
             Format(ngettext("the tape after reaches more than %d cell from the start cell",
                             "the tape after reaches more than %d cells from the start cell",
                             kPictureReach),
                    kPictureReach));
    }
    checks_.push_back(std::move(check));
  }

  // A task waits for the program of its name: two of one name would leave one of them
  // waiting for ever.
  // Read for checks, each such task is told once, and kept.
  void CheckTaskNames() {
    std::vector<bool> told(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i)
      for (std::size_t k = 0; k < names_.size(); ++k)
        if (k != i && names_[k].task && names_[i].name == names_[k].name &&
            names_[k].line > names_[i].line && !told[k]) {
          told[k] = true;
          Step(Part::kNote, [&] {
            Fail(names_[k].line, _("a task of the name of a program or task before it"));
          });
        }
  }

  // What a line that is not a `program` line stands in for, where no command may stand.
  std::string WhyNoCommand(std::string_view first_word) const {
    if (!IsNumbered(first_word))
      return _("a line that is neither a program, a task, a command, a check nor a comment");
    if (!in_program_) return _("a command before the first program");
    const bool commented = std::any_of(notes_.begin(), notes_.end(), IsComment);
    return commented ? _("a comment between the commands of a program: comments and blank lines "
                         "stand between programs")
                     : _("a blank line between the commands of a program: comments and blank "
                         "lines stand between programs");
  }

  // A program's commands end at the first line that is none of them, and the program is
  // checked at the next one or at the file's end, so that a command after a comment is
  // refused for what it is.
  void EndProgram() {
    if (!in_program_) return;
    Step(Part::kCommands, [&] { CheckCommands(commands_); });
    text_.programs.push_back(
        MakeProgram(std::move(name_), commands_, Trimmed(std::move(program_notes_))));
    text_.programs.back().checks = std::move(checks_);
    text_.programs.back().task = task_;
    text_.programs.back().line = line_;
    text_.programs.back().steps = std::exchange(steps_, 0);
    if (checked_) checked_->troubles.push_back(std::exchange(trouble_, {}));
    checks_.clear();
    checks_begun_ = false;
    task_ = false;
    commands_.clear();
    program_notes_.clear();
    in_program_ = false;
    commands_ended_ = false;
  }

  struct Named {
    std::string name;
    int line;
    bool task;
  };

  CheckedCatalogue* checked_;  // reading for checks: where the faults are kept
  EntryTrouble trouble_;       // the entry's, read for checks
  bool unnamed_ = false;       // after a program line whose name could not be read
  CatalogueText text_;
  int version_ = 1;
  int programs_ = 0;  // tasks not counted
  std::vector<Named> names_;
  bool in_program_ = false;  // a program or a task
  bool task_ = false;
  std::vector<CatalogueCheck> checks_;
  bool checks_begun_ = false;  // a check line, read or not, so no command may follow
  std::string name_;
  int line_ = 0;                 // the program's line
  std::int64_t steps_ = 0;       // its step limit; 0: none
  bool commands_ended_ = false;  // a comment or a blank line after the program's commands
  std::vector<ParsedCommand> commands_;
  std::vector<std::string> program_notes_;  // the lines before the program
  std::vector<std::string> notes_;          // the lines since the last command
};

}  // namespace

bool ParseCatalogue(std::string_view file, CatalogueText& text, CatalogueError& error) {
  try {
    text = Parser().Parse(file);
    return true;
  } catch (const Failure& failure) {
    text = {};
    error = failure.error;
    return false;
  }
}

bool ParseCatalogueForChecks(std::string_view file, CheckedCatalogue& out, CatalogueError& error) {
  out = {};
  try {
    CatalogueText text = Parser(&out).Parse(file);
    out.text = std::move(text);
    std::stable_sort(
        out.notes.begin(), out.notes.end(),
        [](const CatalogueError& a, const CatalogueError& b) { return a.line < b.line; });
    return true;
  } catch (const Failure& failure) {
    out = {};
    error = failure.error;
    return false;
  }
}

std::string ErrorText(const CatalogueError& error) {
  return ProblemText({"", error.line, error.what});
}

Problem ProblemIn(const std::string& file, const CatalogueError& error) {
  return {file, error.line, error.what};
}

}  // namespace pm
