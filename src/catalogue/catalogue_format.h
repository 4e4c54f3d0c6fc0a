// The catalogue as a text file that a teacher can write in any editor and a student can read:
//
//   postmachine catalogue 1
//
//   # Прибавить единицу к числу, записанному на ленте палочками.
//   program "прибавление единицы"
//   1 4 2
//   2 3 3,4
//   3 6
//
// The first line says what the file is and carries the format's version. A program is a
// `program` line with its name in double quotes (\" and \\ stand for a quote and a
// backslash) and one line per command: its number, its code and the addresses the code
// takes (two for a jump, written with a comma between them, none for a stop). Comment lines
// (#) and blank lines before a program belong to it and are written back with it. UTF-8;
// names are turned into code page 866 and back. Lines end in LF or CRLF; a CR anywhere else
// is refused.
//
// Version 2 adds what a teacher checks. Directly after a program's commands stand its checks,
// one a line: `check BEFORE -> AFTER` (the tape after the stop command, aligned with BEFORE,
// the head where AFTER's bracketed cell is, if it has one), `check BEFORE ~> PATTERN` (the
// marks at the end form PATTERN wherever they stand) or `check BEFORE -> fault` (the run ends
// on a mark or erase fault); tapes as catalogue/tape_notation.h writes them. `task "NAME"` is a
// program without commands: its notes and checks wait for a program of that name. A file
// with a check or a task is written as version 2, any other as version 1, so that older
// postmachines go on reading it.
//
// Version 3 adds a step limit to a program or a task, after its name: `task "NAME" steps N`.
// Its checks' runs without a stop end after N steps instead of the check mode's default (its
// --steps stands over every file's). A file with a step limit is written as version 3, any
// other as before. Pure code: no file is touched here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/tape_notation.h"
#include "machine/state.h"
#include "platform/problem.h"

namespace pm {

inline constexpr std::string_view kCatalogueFirstLine = "postmachine catalogue 1";
inline constexpr std::string_view kCatalogueFirstLineWithChecks = "postmachine catalogue 2";
inline constexpr std::string_view kCatalogueFirstLineWithSteps = "postmachine catalogue 3";
// The most a step limit can be: as many digits as the check mode's --steps takes.
inline constexpr std::int64_t kMaxCatalogueSteps = 999'999'999'999;
inline constexpr std::size_t kMaxCatalogueBytes = 1 << 20;
// Programs and tasks together: tasks take no slot, but a file of them stays a file a person
// could write.
inline constexpr std::size_t kMaxCatalogueEntries =
    2 * static_cast<std::size_t>(kCatalogueCapacity);

struct CatalogueCheck {
  enum class Kind { kAligned, kShifted, kFault };
  int line = 0;  // in the file read; 0 for one made since
  Kind kind = Kind::kAligned;
  TapePicture before;
  TapePicture after;  // the pattern of kShifted; nothing with kFault
  friend bool operator==(const CatalogueCheck& a, const CatalogueCheck& b) {
    return a.kind == b.kind && a.before.marked == b.before.marked &&
           a.before.head == b.before.head && a.after.marked == b.after.marked &&
           a.after.head == b.after.head;
  }
};

// One stored program as the file holds it: the name in code-page bytes, the commands
// (1-based, so `op[0]` is command 1), the lines before it and its checks. A task is the same
// without commands.
struct CatalogueProgram {
  std::string name;
  std::vector<std::int16_t> op, next, alt;
  std::vector<std::string> notes;
  std::vector<CatalogueCheck> checks;
  bool task = false;
  // The step limit of its checks' runs, 1 to kMaxCatalogueSteps; 0: none of its own.
  std::int64_t steps = 0;
  // The line of its `program` or `task` line in the file read; 0 for one made since. Where it
  // stood is no part of what it is: the writer leaves it out, and a catalogue read back from
  // what was written is the same catalogue whatever the lines.
  int line = 0;
};

// What a slot of the catalogue keeps that the machine's state has no room for.
struct SlotExtras {
  std::vector<std::string> notes;
  std::vector<CatalogueCheck> checks;
  std::int64_t steps = 0;
};

struct CatalogueText {
  std::vector<CatalogueProgram> programs;
  // The lines after the last program.
  std::vector<std::string> trailing_notes;
};

struct CatalogueError {
  int line = 0;  // 0: the file as a whole
  std::string what;
  // The fault in words of no language, for a caller that acts on it rather than shows it
  // (the page's message line says it beside the text): kFaultTooLarge, the file past
  // kMaxCatalogueBytes; kFaultLine, `line` is wrong and `what` says how.
  std::string_view fault;
};

inline constexpr std::string_view kFaultLine = "line";
inline constexpr std::string_view kFaultTooLarge = "too-large";

// "LINE: what", or "what" alone when it is about the whole file, as the page says it.
std::string ErrorText(const CatalogueError& error);
// The fault as a problem of `file`, for the problem writer (platform/problem.h).
Problem ProblemIn(const std::string& file, const CatalogueError& error);

// Reads a whole file; on failure `error` says where and what, and `text` is left empty.
bool ParseCatalogue(std::string_view file, CatalogueText& text, CatalogueError& error);

// One entry's troubles in a file read for checking: its commands or its checks could not be
// read.
struct EntryTrouble {
  CatalogueError commands;  // line 0: fine
  CatalogueError checks;    // line 0: fine
};

struct CheckedCatalogue {
  // Every entry that has a name, in file order, its commands and checks as far as they were
  // read: those before the first fault of each.
  CatalogueText text;
  std::vector<EntryTrouble> troubles;  // one per text.programs entry
  // Troubles that belong to no entry, in the order of their lines.
  std::vector<CatalogueError> notes;
};

// Reads a file for grading a class's work, where one student's draft must not cost the
// grades of the programs beside it. The lines are read by ParseCatalogue's own reader, and
// each fault that would refuse the file there is kept here instead, at the line and in the
// words ParseCatalogue says it, in exactly one place:
//
// - the file as a whole fails, with `error`, only past kMaxCatalogueBytes or when its first
//   line is not a catalogue's one of a version this postmachine reads: then nothing in it
//   can be taken for a program;
// - a fault of a command line (a bad command, commands broken by a comment or a blank line,
//   a command in a task or after the checks, too many commands) and the address check made
//   once the program's commands are all read are the entry's `commands` trouble; a fault of
//   a check line (a bad check, one after a comment, a check or a task in a version-1 file)
//   its `checks` trouble. The first fault of each is kept, and the command or check lines
//   after it are passed over: what is kept is only what was read before it;
// - a line's bytes (not UTF-8, a CR that ends no line) are looked at line by line, not for
//   the whole file first, and their fault is one of what the line is: of the entry's
//   commands or checks, of a program line whose name then cannot be read (below), or a note
//   on a comment or blank line, which nobody grades: a stray byte a student's editor put
//   in a comment costs no grade;
// - a `program` or `task` line whose name cannot be read is a note, and the command and
//   check lines after it are passed over up to the next `program` or `task` line: an entry
//   without its name could be graded as nobody's;
// - a line that stands for no entry (a command or a check before the first program, an
//   unnumbered line that is neither a program, a task, a check nor a comment after the
//   blank or comment lines that end a program) is a note;
// - more than kCatalogueCapacity programs, or more than kMaxCatalogueEntries entries: a note
//   at the first entry past the limit, and every entry is kept; the check mode grades what
//   the student wrote, though the program itself would refuse the file;
// - a task of the name of a program or task before it is kept as an entry, with a note at
//   its line: the check mode decides what it makes of it.
//
// Two programs of one name are no fault, here as in ParseCatalogue (the entry screen lets a
// student keep both): both are kept, in their order. So a file ParseCatalogue takes is read
// here with no trouble and no note, as the same text; any other is not, and what is kept as
// read of it (an entry's commands without a commands trouble, its checks without a checks
// trouble) would be taken. On failure `out` is left empty.
bool ParseCatalogueForChecks(std::string_view file, CheckedCatalogue& out, CatalogueError& error);
// The writer (catalogue_writer.cpp). The reader above is catalogue_reader.cpp, the conversion
// below catalogue_state.cpp.
std::string FormatCatalogue(const CatalogueText& text);
// One check as a catalogue's check line writes it, "check BEFORE -> AFTER", without the line's
// end: the report quotes a check in the words its file has.
std::string CheckNotation(const CatalogueCheck& check);

// The stored programs of the state (slots below CurSlot with a name), with the notes and
// checks that `extras` keeps for their slots.
CatalogueText CatalogueOf(const MachineState& st, const PerSlot<SlotExtras>& extras,
                          const std::vector<std::string>& trailing_notes);
// Puts the programs (not the tasks) into slots 1 to k of an emptied catalogue, their notes
// and checks into `extras`; CurSlot becomes k + 1. Words the file does not carry become 0.
void PutIntoCatalogue(const CatalogueText& text, MachineState& st, PerSlot<SlotExtras>& extras);

}  // namespace pm
