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
// is refused. Pure code: no file is touched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/state.h"

namespace pm {

inline constexpr std::string_view kCatalogueFirstLine = "postmachine catalogue 1";
inline constexpr std::size_t kMaxCatalogueBytes = 1 << 20;

// One stored program as the file holds it: the name in code-page bytes, the commands
// (1-based, so `op[0]` is command 1), and the lines before it.
struct CatalogueProgram {
  std::string name;
  std::vector<std::int16_t> op, next, alt;
  std::vector<std::string> notes;
};

struct CatalogueText {
  std::vector<CatalogueProgram> programs;
  // The lines after the last program.
  std::vector<std::string> trailing_notes;
};

struct CatalogueError {
  int line = 0;  // 0: the file as a whole
  std::string what;
};

// Reads a whole file; on failure `error` says where and what, and `text` is left empty.
bool ParseCatalogue(std::string_view file, CatalogueText& text, CatalogueError& error);
std::string FormatCatalogue(const CatalogueText& text);

// The stored programs of the state (slots below CurSlot with a name), with the notes that
// `notes` keeps for their slots.
CatalogueText CatalogueOf(const MachineState& st, const PerSlot<std::vector<std::string>>& notes,
                          const std::vector<std::string>& trailing_notes);
// Puts the programs into slots 1 to k of an emptied catalogue, their notes into `notes`;
// CurSlot becomes k + 1. Words the file does not carry become 0.
void PutIntoCatalogue(const CatalogueText& text, MachineState& st,
                      PerSlot<std::vector<std::string>>& notes);

}  // namespace pm
