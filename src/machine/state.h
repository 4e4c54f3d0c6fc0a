// The state of the Post machine and of the program around it, in one place: the tape, the
// working program, the catalogue and the flags through which the screens talk to each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/indexed.h"

namespace pm {

inline constexpr char MarkChar = 'v';
inline constexpr char BlankChar = ' ';

inline constexpr int OpLeft = 1;
inline constexpr int OpRight = 2;
inline constexpr int OpJump = 3;
inline constexpr int OpMark = 4;
inline constexpr int OpErase = 5;
inline constexpr int OpStop = 6;

inline constexpr int kTapeReach = 50;  // cells on each side of the head
inline constexpr int kProgramSize = 30;
inline constexpr int kCatalogueSlots = 50;
inline constexpr int kProgLenSlots = 30;

// The catalogue holds as many programs as it has end positions.
inline constexpr int kCatalogueCapacity = kProgLenSlots;
// A program has room for its commands and the end position after the last.
inline constexpr int kMaxCommands = kProgramSize - 1;
// A program's name: as long as the entry screen's line lets one be typed.
inline constexpr std::size_t kMaxProgramName = 126;

// The addresses a command's code takes: two for a jump (empty cell, marked cell), none for a
// stop, one for the others.
constexpr int AddressesOf(long code) {
  return code == OpStop ? 0 : code == OpJump ? 2 : 1;
}
// The rule of the entry screen's check and of the catalogue file alike: an address names one
// of the program's commands.
constexpr bool NamesACommand(long address, long commands) {
  return address >= 1 && address <= commands;
}

using TapeCells = Indexed<char, -kTapeReach, kTapeReach>;
using ProgramWords = Indexed<std::int16_t, 1, kProgramSize>;
template <typename T>
using PerSlot = Indexed<T, 1, kCatalogueSlots>;

// The help module's own counters and last key.
struct HelpVars {
  std::uint8_t HelpKey = 0;
  std::int16_t FillCol = 0;
  std::int16_t FillRow = 0;
};

struct MachineState {
  TapeCells Tape;  // the head always stands over cell 0
  // How far the head has gone from where the tape was last cleared, right positive: the cell
  // number a screen reader is told (TapePlace); the screens show none.
  long HeadCell = 0;
  std::int16_t CurCmd = 0;

  ProgramWords WorkOp, WorkNext, WorkAlt;

  PerSlot<std::string> ProgName;
  PerSlot<ProgramWords> LibOp, LibNext, LibAlt;
  Indexed<std::int16_t, 1, kProgLenSlots> ProgLen;
  PerSlot<bool> ProgAborted;

  bool EntryEnded = false;
  std::string EnteredName;
  bool Restored = false;
  std::int16_t CurSlot = 1;
  std::int16_t MenuChoice = 0;
  std::int16_t RunMode = 0;
  std::int16_t HelpContext = 2;
  bool EscPressed = false;
  bool NoInitialData = false;
  bool UserProgram = false;
  // Nothing has gone wrong before the first mark or erase command of the program's life.
  bool RunError = false;
  bool EditorFirstEntry = false;
  std::uint8_t LastKey = 0;

  // The entry screen's own: the command being typed, its grid row (1..10), the page offset
  // and the kind of field being read.
  std::int16_t EntryCmd = 0;
  std::int16_t EntryRow = 0;
  std::int16_t PageOffset = 0;
  std::int16_t FieldKind = 0;
  // The slot the entry screen last restored a program from; its end position gives the
  // listing's length.
  std::int16_t RestoredSlot = 0;

  HelpVars Help;

  MachineState() { Tape.Fill(BlankChar); }
};

}  // namespace pm
