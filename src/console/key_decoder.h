// Turns the bytes a terminal sends into the bytes a PC keyboard gives: characters as their
// code-page-866 bytes, and for a key without a character 0 and its scan code. Escape
// sequences are taken whole by their syntax (CSI, SS3, their 8-bit forms, the Linux
// console's ESC [ [ x, strings up to BEL or ST) and then looked up in the key table, so no
// sequence leaks a byte, whatever its length. Time enters only through TimeOut: the caller
// calls it when no byte has come for the escape delay while Pending() (for the longer
// sequence delay once SequenceBegun()). A bracketed paste (between the marks CSI 200 ~ and
// CSI 201 ~) gives its keys whole once it has ended, or none when it is longer than
// kMaxPasteKeys.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/key_table.h"
#include "console/keys.h"
#include "console/mouse_report.h"

namespace pm {

enum class TerminalAnswer {
  kProtocolFlags,     // CSI ? flags u: the terminal speaks the progressive keyboard protocol
  kDeviceAttributes,  // CSI ? ... c: every terminal's answer to CSI c
  kSgrMouseKnown,     // CSI ? 1006 ; 1 or 2 $ y: the terminal can report the mouse so
};

class KeyDecoder {
 public:
  // `extra_rows` (a terminal's own key sequences) add to the table; a sequence the table
  // already has keeps the table's meaning, unless the table lets a terminal redefine it.
  explicit KeyDecoder(std::span<const KeyRow> extra_rows = {});
  // More rows, as for the constructor's `extra_rows`.
  void Learn(std::span<const KeyRow> rows);

  void Feed(std::uint8_t byte);
  void Feed(std::string_view bytes);
  // A sequence, character or paste has begun and not ended.
  bool Pending() const { return state_ != State::kGround || in_paste_; }
  // More than a lone ESC (or ESC ESC) has come: an introducer, or half a character. A link
  // that splits such a sequence may hold its tail back far longer than a key takes.
  bool SequenceBegun() const;
  // The bytes stopped coming: ESC alone is ESC, ESC ESC two ESCs, and anything unfinished
  // (a sequence cut short, half a character) is dropped; a paste whose end mark never came
  // ends there.
  void TimeOut();
  // The key bytes decoded so far; each key is whole.
  std::string TakeKeys();
  // The same as runs of typed keys and of pasted ones, in the order they came: a console
  // bounds the keys typed ahead, never a paste (which has its own limit, kMaxPasteKeys).
  struct KeyRun {
    std::string bytes;
    bool pasted = false;
  };
  std::vector<KeyRun> TakeKeyRuns();
  // Inside a bracketed paste, whose bytes are all to be read at once.
  bool InPaste() const { return in_paste_; }
  // The terminal's answers to the program's questions since last asked, in the order they
  // came; they are never keys.
  std::vector<TerminalAnswer> TakeAnswers();
  // Which of Ctrl+C, Ctrl+Z and Ctrl+\ the terminal's driver makes signals of; the others
  // are keys (none is a signal until said).
  void SetSignalKey(ControlKey key, bool signals);
  // A key that the terminal's driver would have made a signal of, sent as a sequence; the
  // keys typed before it are dropped, as the driver drops them.
  std::optional<ControlKey> TakeControlKey();
  // The clicks among the mouse reports since last asked, in the order they came; a report is
  // never a key (console/mouse_report.h).
  std::vector<MouseReport> TakeClicks() { return std::exchange(clicks_, {}); }
  // How many pastes were refused, for being longer than kMaxPasteKeys, since last asked.
  int TakeRefusedPastes() { return std::exchange(refused_pastes_, 0); }

 private:
  enum class State {
    kGround,
    kEscape,        // ESC
    kEscapeEscape,  // ESC ESC
    kCsi,           // ESC [ (or ESC ESC [), then parameters and intermediates
    kConsoleKey,    // ESC [ [: one more byte
    kMouse,         // ESC [ M: three bytes of a mouse report
    kSs3,           // ESC O, then parameters
    kString,        // ESC ] P ^ _: up to BEL or ST (ESC \, 9C, C2 9C)
    kStringEscape,  // ESC inside a string
    kUtf8,          // the rest of a character
  };

  void Ground(std::uint8_t byte);
  void StartEscape();
  void Escape(std::uint8_t byte);
  bool Introduce(std::uint8_t byte);
  void BeginC1(std::uint8_t byte);
  void Mouse(std::uint8_t byte);
  bool TakeMouseReport();
  void EscapeEscape(std::uint8_t byte);
  void Csi(std::uint8_t byte);
  void FinishCsi();
  void Ss3(std::uint8_t byte);
  void StringByte(std::uint8_t byte);
  void Utf8(std::uint8_t byte);
  void BeginSequence(State state, std::uint8_t introducer);
  void Collect(std::uint8_t byte);
  bool Known() const;
  void Finish();
  void Abandon(std::uint8_t byte);
  void Emit(std::string_view key);
  void EndPaste();
  void EmitCharacter(char32_t c);

  std::unordered_map<std::string, std::string> meaning_;
  State state_ = State::kGround;
  // The sequence so far; past kMaxSequence only its length grows, and it is dropped.
  std::string sequence_;
  std::size_t sequence_length_ = 0;
  bool alt_prefix_ = false;  // ESC before the sequence's own ESC: Alt with its key
  bool intermediates_ = false;
  int mouse_bytes_left_ = 0;
  std::string utf8_bytes_;  // the character so far
  std::size_t utf8_length_ = 0;
  bool utf8_dropped_ = false;  // Alt with a character beyond ASCII: no PC code
  // Inside a string: the bytes left of a character begun, and whether it began C2 (whose
  // 9C is ST as a character).
  std::size_t string_utf8_left_ = 0;
  bool string_c1_lead_ = false;
  std::vector<KeyRun> keys_;
  std::vector<TerminalAnswer> answers_;
  std::vector<MouseReport> clicks_;
  std::optional<ControlKey> control_key_;
  std::array<bool, kControlKeys> signal_keys_{};
  // Inside a paste its keys are held in `paste_` (past the limit only counted), so that a
  // paste too long is refused whole rather than cut.
  bool in_paste_ = false;
  std::string paste_;
  std::size_t paste_keys_ = 0;
  int refused_pastes_ = 0;
};

// The escape delay a terminal's ESCDELAY asks for, as curses takes it: a whole number of
// milliseconds from 0 up; anything else (unset, not a number, negative) is the usual 25 ms.
std::chrono::milliseconds EscapeDelayFrom(const char* setting);
// How long the tail of a sequence already begun is waited for: ten escape delays, from a
// quarter of a second up to two seconds.
std::chrono::milliseconds SequenceDelayFor(std::chrono::milliseconds escape_delay);

}  // namespace pm
