// What each byte sequence a terminal sends for a key means to the program: the bytes a PC
// keyboard gives for that key (a character, or 0 and a scan code), or nothing where a PC
// has no code for it. One meaning per sequence, xterm's where terminals disagree.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

enum class KeyFamily {
  kCursor,    // arrows, Home, End, PgUp, PgDn, Ins, Del
  kFunction,  // F1-F12
  kKeypad,    // the numeric keypad in application mode
  kAlt,       // Alt+key sent as ESC and the key
  kOther,     // Shift+Tab
  kProtocol,  // the progressive keyboard protocol's CSI code ; modifiers u
};

struct KeyRow {
  KeyFamily family;
  std::string name;      // "Ctrl+Left"
  std::string sequence;  // what the terminal sends
  std::string bytes;     // what the program reads; empty: the key is dropped
};

// What ESC and a byte begin, when they begin a sequence rather than stand for Alt with a
// character: CSI (ESC [), SS3 (ESC O), or a string (DCS ESC P, OSC ESC ], PM ESC ^, APC ESC _).
// SOS (ESC X) is left to Alt+X, since no terminal sends one.
enum class Introduced { kNothing, kCsi, kSs3, kString };
Introduced IntroducedBy(char byte);

// The progressive keyboard protocol's modifier bits (its parameter is 1 + their sum), and
// the form of a key in it: CSI code ; 1 + modifiers u.
inline constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;
std::string ProtocolSequence(int code, int modifiers);

// The keys a terminal's driver may turn into signals, when the protocol sends them as
// sequences instead (Ctrl+C, Ctrl+Z): the program must do what the driver did. Ctrl+\ is
// a key in every form, as on a PC: the console turns the driver's quit key off.
enum class ControlKey { kInterrupt, kSuspend };
inline constexpr int kControlKeys = 2;
std::optional<ControlKey> ControlKeyOf(std::string_view sequence);

// Every sequence the decoder knows, in every form and with every modifier a PC has a code
// for; built once.
std::span<const KeyRow> KeyTable();

// ESC [ P, Q, R and S alone are F1-F4 to the progressive keyboard protocol, but F4-F7 to
// SCO's terminals: these rows, alone in the table, give way to a terminal's own entry.
bool TerminalMayRedefine(std::string_view sequence);

// Scan codes that a screen reading one code per key would take for one of its own keys
// (ESC, Space, "d", "u"): a key with such a code is dropped instead.
bool ScanCodeReadsAsOwnKey(int scan);

}  // namespace pm
