#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminfo_codes.h"
#include "support/terminfo_entry.h"

namespace pm {
namespace {

using namespace std::string_literals;
using test::kTestTerms;
using test::TerminfoEntry;

// Bytes as they read in a failure message: ESC as \e, controls in hex.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == 0x1b) {
      out += "\\e";
    } else if (b < 0x20 || b >= 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// All the bytes in one read; then, if the decoder still waits for more, the escape delay.
std::string Decode(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes);
  if (decoder.Pending()) decoder.TimeOut();
  return decoder.TakeKeys();
}

std::string Decode(std::string_view bytes) {
  KeyDecoder decoder;
  return Decode(decoder, bytes);
}

std::string Scan(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

std::vector<KeyRow> TerminfoRowsOf(const std::string& term) {
  const TerminfoEntry entry(term);
  EXPECT_TRUE(entry.Loaded()) << "no terminfo entry for " << term;
  return entry.Loaded() ? TerminfoKeyRows() : std::vector<KeyRow>{};
}

// Every row of one family of the key table decodes to its bytes with the keys of each
// TERM's terminfo entry added, fed in one read and byte by byte: a whole sequence ends at its
// last byte and takes nothing that follows.
struct FamilyUnderTerm {
  KeyFamily family;
  const char* term;
};

class KeyTableFamily : public testing::TestWithParam<FamilyUnderTerm> {};

TEST_P(KeyTableFamily, EveryRowDecodesToItsBytes) {
  const std::vector<KeyRow> extras = TerminfoRowsOf(GetParam().term);
  int rows = 0;
  for (const KeyRow& row : KeyTable()) {
    if (row.family != GetParam().family) continue;
    ++rows;
    KeyDecoder whole(extras);
    EXPECT_EQ(Shown(Decode(whole, row.sequence)), Shown(row.bytes))
        << row.name << " sent as " << Shown(row.sequence);
    KeyDecoder bytewise(extras);
    for (char b : row.sequence) bytewise.Feed(static_cast<std::uint8_t>(b));
    if (bytewise.Pending()) continue;  // ESC, and ESC with an introducer: the delay decides
    bytewise.Feed("k");
    EXPECT_EQ(Shown(bytewise.TakeKeys()), Shown(row.bytes + "k"))
        << row.name << " sent byte by byte as " << Shown(row.sequence);
  }
  EXPECT_GT(rows, 0);
}

std::vector<FamilyUnderTerm> AllFamiliesUnderAllTerms() {
  std::vector<FamilyUnderTerm> out;
  for (KeyFamily family : {KeyFamily::kCursor, KeyFamily::kFunction, KeyFamily::kKeypad,
                           KeyFamily::kAlt, KeyFamily::kOther, KeyFamily::kProtocol})
    for (const char* term : kTestTerms) out.push_back({family, term});
  return out;
}

std::string FamilyTermName(const testing::TestParamInfo<FamilyUnderTerm>& info) {
  static constexpr const char* kFamilies[] = {"Cursor", "Function", "Keypad",
                                              "Alt",    "Other",    "Protocol"};
  std::string term = info.param.term;
  std::replace(term.begin(), term.end(), '-', '_');
  return std::string(kFamilies[static_cast<int>(info.param.family)]) + "_" + term;
}

INSTANTIATE_TEST_SUITE_P(Terms, KeyTableFamily, testing::ValuesIn(AllFamiliesUnderAllTerms()),
                         FamilyTermName);

// Two terminals as the keys' sequences come from them: one that speaks the progressive keyboard
// protocol with its "disambiguate" flag (kitty), its lock keys' bits added to the modifiers,
// and xterm, which does not (normal cursor keys, Alt as ESC before the character). A key is
// named as in the table: modifiers, then the key ("Ctrl+Shift+F1", "Alt+X", "Ctrl+a").
struct NamedKey {
  int modifiers = 0;
  std::string key;
};

NamedKey ParseKeyName(std::string_view name) {
  NamedKey out;
  const std::pair<std::string_view, int> prefixes[] = {
      {"Shift+", kShiftBit}, {"Alt+", kAltBit}, {"Ctrl+", kCtrlBit}};
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, bit] : prefixes)
      if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
        out.modifiers |= bit;
        name.remove_prefix(prefix.size());
        more = true;
      }
  }
  out.key = std::string(name);
  return out;
}

// The US layout's shifted characters over the keys they are on.
constexpr std::string_view kShiftedUs = "!@#$%^&*()_+{}:\"~|<>?",
                           kUnshiftedUs = "1234567890-=[];'`\\,./";

// A key without a character: how both terminals send it. `csi_letter` 0 for the ~ forms.
struct FunctionalKey {
  std::string_view name;
  char csi_letter;      // ESC [ letter, ESC [ 1 ; M letter
  std::string_view n;   // ESC [ n ~, ESC [ n ; M ~
  bool ss3_when_plain;  // xterm sends it alone as ESC O letter
};
constexpr FunctionalKey kFunctionalKeys[] = {
    {"Up", 'A', "", false},   {"Down", 'B', "", false}, {"Right", 'C', "", false},
    {"Left", 'D', "", false}, {"Home", 'H', "", false}, {"End", 'F', "", false},
    {"F1", 'P', "", true},    {"F2", 'Q', "", true},    {"F4", 'S', "", true},
    {"Ins", 0, "2", false},   {"Del", 0, "3", false},   {"PgUp", 0, "5", false},
    {"PgDn", 0, "6", false},  {"F5", 0, "15", false},   {"F6", 0, "17", false},
    {"F7", 0, "18", false},   {"F8", 0, "19", false},   {"F9", 0, "20", false},
    {"F10", 0, "21", false},  {"F11", 0, "23", false},  {"F12", 0, "24", false},
};

const FunctionalKey* FunctionalKeyNamed(std::string_view name, bool protocol) {
  // xterm sends F3 as ESC O R, ESC [ 1 ; M R; the protocol as ESC [ 13 ~ (never ESC [ R).
  static constexpr FunctionalKey kF3Xterm{"F3", 'R', "", true}, kF3Protocol{"F3", 0, "13", false};
  if (name == "F3") return protocol ? &kF3Protocol : &kF3Xterm;
  for (const FunctionalKey& k : kFunctionalKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// What the terminal sends for the key; empty when it has no way to (the test then fails).
std::string TerminalSends(const NamedKey& key, bool protocol, int locks) {
  const int parameter = 1 + key.modifiers + locks;
  if (const FunctionalKey* k = FunctionalKeyNamed(key.key, protocol)) {
    const bool plain = parameter == 1;
    if (k->csi_letter != 0) {
      if (plain && k->ss3_when_plain && !protocol) return "\x1bO"s + k->csi_letter;
      return "\x1b["s + (plain ? "" : "1;" + std::to_string(parameter)) + k->csi_letter;
    }
    return "\x1b["s + std::string(k->n) + (plain ? "" : ";" + std::to_string(parameter)) + "~";
  }
  const std::pair<std::string_view, char> named[] = {
      {"Space", ' '}, {"Enter", '\r'}, {"Tab", '\t'}, {"Backspace", '\x7f'}, {"ESC", '\x1b'}};
  char c = key.key.size() == 1 ? key.key[0] : '\0';
  for (const auto& [name, byte] : named)
    if (key.key == name) c = byte;
  if (c == '\0') return "";
  if (protocol) {
    int modifiers = key.modifiers + locks;
    int code = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      code = c - 'A' + 'a';
      modifiers |= kShiftBit;
    } else if (const auto at = kShiftedUs.find(c); at != std::string_view::npos) {
      code = kUnshiftedUs[at];
      modifiers |= kShiftBit;
    }
    if (modifiers == 0 && (c == '\r' || c == '\t' || c == '\x7f' || c == ' ')) return {c};
    return "\x1b[" + std::to_string(code) +
           (modifiers == 0 ? "" : ";" + std::to_string(modifiers + 1)) + "u";
  }
  if (key.modifiers == kAltBit) return "\x1b"s + c;
  if (key.modifiers == kCtrlBit) {
    if (c == ' ' || c == '2') return std::string(1, '\0');
    if (c == '6') return "\x1e";
    if (c == '-') return "\x1f";
    return std::string(1, static_cast<char>(c & 0x1F));
  }
  return "";
}

// Every key of the table, as a terminal that speaks the protocol sends it (with and without
// its lock keys on) and as one that does not: each gives the PC code the table has for it,
// so a key that one kind of terminal sends and the table lacks is found here.
TEST(KeyTable, EveryKeyReadsTheSameFromAProtocolTerminalAndFromXterm) {
  std::map<std::string, std::string> keys;  // name: the PC code the table gives
  for (const KeyRow& row : KeyTable()) {
    // Ctrl with a character or Space; xterm sends Ctrl+Tab and Ctrl+Backspace as Tab and
    // Backspace, so they are the protocol's alone.
    const NamedKey parsed = ParseKeyName(row.name);
    const bool ctrl_character = row.family == KeyFamily::kProtocol &&
                                parsed.modifiers == kCtrlBit &&
                                (parsed.key.size() == 1 || parsed.key == "Space");
    if (row.family != KeyFamily::kCursor && row.family != KeyFamily::kFunction &&
        row.family != KeyFamily::kAlt && !ctrl_character)
      continue;
    const auto [at, added] = keys.emplace(row.name, row.bytes);
    if (!added && row.family != KeyFamily::kProtocol) {
      EXPECT_EQ(Shown(at->second), Shown(row.bytes)) << row.name << " has two meanings";
    }
  }
  EXPECT_GT(keys.size(), 200u);
  for (const auto& [name, bytes] : keys) {
    const NamedKey key = ParseKeyName(name);
    const std::string xterm = TerminalSends(key, false, 0);
    ASSERT_NE(xterm, "") << "xterm has no way to send " << name;
    EXPECT_EQ(Shown(Decode(xterm)), Shown(bytes)) << name << " from xterm as " << Shown(xterm);
    for (int locks : {0, 64, 128, 192}) {
      const std::string kitty = TerminalSends(key, true, locks);
      ASSERT_NE(kitty, "") << "the protocol has no way to send " << name;
      EXPECT_EQ(Shown(Decode(kitty)), Shown(bytes))
          << name << " from a protocol terminal as " << Shown(kitty);
    }
  }
}

TEST(KeyTable, EverySequenceHasOneMeaning) {
  std::set<std::string> seen;
  for (const KeyRow& row : KeyTable())
    EXPECT_TRUE(seen.insert(row.sequence).second) << Shown(row.sequence) << " twice";
}

// The codes a PC gives, written out by hand: the table must agree with them.
struct PcKey {
  const char* what;
  std::string sent;
  std::string bytes;
};

const PcKey kPcKeys[] = {
    {"Up, normal cursor keys", "\x1b[A", Scan(72)},
    {"Up, application cursor keys", "\x1bOA", Scan(72)},
    {"Down", "\x1b[B", Scan(80)},
    {"Shift+Up is Up", "\x1b[1;2A", Scan(72)},
    {"Ctrl+Left", "\x1b[1;5D", Scan(115)},
    {"Ctrl+Right", "\x1b[1;5C", Scan(116)},
    {"Ctrl+Up, old xterm", "\x1bO5A", Scan(141)},
    {"Ctrl+Up, rxvt", "\x1bOa", Scan(141)},
    {"Alt+Up as ESC and Up", "\x1b\x1b[A", Scan(152)},
    {"Alt+Up", "\x1b[1;3A", Scan(152)},
    {"Home, tmux", "\x1b[1~", Scan(71)},
    {"Home, xterm", "\x1b[H", Scan(71)},
    {"Home, rxvt", "\x1b[7~", Scan(71)},
    {"End, tmux", "\x1b[4~", Scan(79)},
    {"End, xterm application mode", "\x1bOF", Scan(79)},
    {"PgUp", "\x1b[5~", Scan(73)},
    {"Ctrl+PgDn", "\x1b[6;5~", Scan(118)},
    {"Ins", "\x1b[2~", Scan(82)},
    {"Del", "\x1b[3~", Scan(83)},
    {"Alt+Del", "\x1b[3;3~", Scan(163)},
    {"F1, xterm", "\x1bOP", Scan(59)},
    {"F1, vt220", "\x1b[11~", Scan(59)},
    {"F1, Linux console", "\x1b[[A", Scan(59)},
    {"F5, Linux console", "\x1b[[E", Scan(63)},
    {"F5", "\x1b[15~", Scan(63)},
    {"F10", "\x1b[21~", Scan(68)},
    {"F11", "\x1b[23~", Scan(133)},
    {"F12", "\x1b[24~", Scan(134)},
    {"Shift+F1", "\x1b[1;2P", Scan(84)},
    {"Shift+F1, SS3 form", "\x1bO2P", Scan(84)},
    {"Ctrl+F1", "\x1b[1;5P", Scan(94)},
    {"Alt+F1", "\x1b[1;3P", Scan(104)},
    {"Alt+F1 as ESC and F1", "\x1b\x1bOP", Scan(104)},
    {"Ctrl+F10", "\x1b[21;5~", Scan(103)},
    {"Shift+F11", "\x1b[23;2~", Scan(135)},
    {"Alt+F12", "\x1b[24;3~", Scan(140)},
    {"Ctrl+F5, rxvt", "\x1b[15^", Scan(98)},
    {"Shift+Ins is Ins, rxvt", "\x1b[2$", Scan(82)},
    {"Shift+F11, rxvt", "\x1b[23$", Scan(135)},
    {"Up, 8-bit CSI",
     "\x9b"
     "A",
     Scan(72)},
    {"Up, 8-bit CSI as a character",
     "\xc2\x9b"
     "A",
     Scan(72)},
    {"F1, 8-bit SS3",
     "\x8f"
     "P",
     Scan(59)},
    {"F1, 8-bit SS3 as a character",
     "\xc2\x8f"
     "P",
     Scan(59)},
    {"Ctrl+Left, 8-bit CSI",
     "\x9b"
     "1;5D",
     Scan(115)},
    {"Alt+Up as ESC and 8-bit Up",
     "\x1b\x9b"
     "A",
     Scan(152)},
    {"Alt+Up as ESC and 8-bit Up as a character",
     "\x1b\xc2\x9b"
     "A",
     Scan(152)},
    {"Shift+Tab", "\x1b[Z", Scan(15)},
    {"Keypad 0", "\x1bOp", "0"},
    {"Keypad 1", "\x1bOq", "1"},
    {"Keypad 9", "\x1bOy", "9"},
    {"Keypad Enter", "\x1bOM", "\r"},
    {"Keypad +", "\x1bOk", "+"},
    {"Keypad -", "\x1bOm", "-"},
    {"Keypad *", "\x1bOj", "*"},
    {"Keypad /", "\x1bOo", "/"},
    {"Keypad .", "\x1bOn", "."},
    {"Keypad 5 without NumLock", "\x1b[E", ""},
    {"Keypad 5 without NumLock, Linux console", "\x1b[G", ""},
    {"Alt+X", "\x1bx", Scan(45)},
    {"Alt+Shift+X", "\x1bX", Scan(45)},
    {"Alt+Q", "\x1bq", Scan(16)},
    {"Alt+M", "\x1bm", Scan(50)},
    {"Alt+1", "\x1b\x31", Scan(120)},
    {"Alt+0", "\x1b\x30", Scan(129)},
    {"Alt+=", "\x1b=", Scan(131)},
    {"Alt+Backspace", "\x1b\x7f", Scan(14)},
    {"Alt+Enter", "\x1b\r", Scan(28)},
    {"Alt+Enter sent as ESC LF", "\x1b\n", Scan(28)},
    {"Alt+Space is Space", "\x1b ", " "},
    // Codes a screen would read as ESC, Space, "d" and "u": dropped.
    {"Alt+]", "\x1b]", ""},
    {"Alt+D",
     "\x1b"
     "d",
     ""},
    {"Ctrl+F7", "\x1b[18;5~", ""},
    {"Ctrl+End", "\x1b[1;5F", ""},
    {"Ctrl+End, tilde form", "\x1b[4;5~", ""},
    // Combinations a PC has no code for.
    {"Ctrl+Shift+Up", "\x1b[1;6A", ""},
    {"Meta+Up", "\x1b[1;9A", ""},
    {"Ctrl+Alt+F1", "\x1b[1;7P", ""},
    {"F13", "\x1b[25~", ""},
    {"Ctrl+Shift+Del, rxvt", "\x1b[3@", ""},
    {"an 8-bit control that begins no sequence", "\x85", ""},
    {"Alt with keypad 1", "\x1b\x1bOq", ""},
};

// The progressive keyboard protocol's forms, as kitty, foot, WezTerm and the like send them.
const PcKey kProtocolKeys[] = {
    {"ESC", "\x1b[27u", "\x1b"},
    {"Shift+ESC", "\x1b[27;2u", "\x1b"},
    {"Alt+ESC", "\x1b[27;3u", Scan(1)},
    {"Enter", "\x1b[13u", "\r"},
    {"Ctrl+Enter is Enter, as LF is", "\x1b[13;5u", "\r"},
    {"Ctrl+J is Enter, as LF is", "\x1b[106;5u", "\r"},
    {"F1, kitty", "\x1b[P", Scan(59)},
    {"F1 with Num Lock on, kitty", "\x1b[1;129P", Scan(59)},
    {"F2 with Caps Lock on", "\x1b[1;65Q", Scan(60)},
    {"F4", "\x1b[S", Scan(62)},
    {"Shift+F4 with Num Lock on", "\x1b[1;130S", Scan(87)},
    {"F3 as xterm sends it with Num Lock on", "\x1b[1;129R", Scan(61)},
    {"Ctrl+F2", "\x1b[1;5Q", Scan(95)},
    {"Alt+Enter", "\x1b[13;3u", Scan(28)},
    {"Tab", "\x1b[9u", "\t"},
    {"Shift+Tab", "\x1b[9;2u", Scan(15)},
    {"Backspace", "\x1b[127u", "\b"},
    {"Ctrl+A", "\x1b[97;5u", "\x01"},
    {"Ctrl+Shift+A has no PC code", "\x1b[97;6u", ""},
    {"Alt+A", "\x1b[97;3u", Scan(30)},
    {"Alt+1", "\x1b[49;3u", Scan(120)},
    {"Ctrl+[ is ESC", "\x1b[91;5u", "\x1b"},
    {"Ctrl+\\ is a key, as the driver's quit key is off", "\x1b[92;5u", "\x1c"},
    {"Ctrl+Space", "\x1b[32;5u", Scan(3)},
    {"Alt+D gives nothing, as elsewhere", "\x1b[100;3u", ""},
    {"Ctrl+Alt+A has no PC code", "\x1b[97;7u", ""},
    {"Up", "\x1b[A", Scan(72)},
    {"Ctrl+Up", "\x1b[1;5A", Scan(141)},
    {"F3", "\x1b[13~", Scan(61)},
    {"Ctrl+End gives nothing, as elsewhere", "\x1b[1;5F", ""},
    {"keypad 7 typing", "\x1b[57406u", "7"},
    {"keypad Enter", "\x1b[57414u", "\r"},
    {"keypad + ", "\x1b[57413u", "+"},
    {"keypad Up without NumLock", "\x1b[57419u", Scan(72)},
    {"keypad Del without NumLock", "\x1b[57426u", Scan(83)},
    {"keypad 5 without NumLock", "\x1b[57427u", ""},
    {"F13 has no PC code", "\x1b[57376u", ""},
    {"Caps Lock alone", "\x1b[57358u", ""},
    // What the protocol may add that the program reads nothing of.
    {"Ctrl+A with Num Lock on", "\x1b[97;133u", "\x01"},
    {"ESC with Caps Lock on", "\x1b[27;65u", "\x1b"},
    {"Ctrl+Up with Num Lock on", "\x1b[1;133A", Scan(141)},
    {"a sub-field: the shifted key", "\x1b[97:65;5u", "\x01"},
    {"a sub-field: the event type", "\x1b[97;5:1u", "\x01"},
    {"the key's text as a third field", "\x1b[97;3;229u", Scan(30)},
    {"three fields of another form keep their modifier", "\x1b[1;5;3A", ""},
    {"Num Lock on, then the key's text", "\x1b[97;133;1u", "\x01"},
    {"Alt+ESC as ESC and ESC's form", "\x1b\x1b[27u", ""},
};

TEST(KeyDecoder, ReadsTheProgressiveKeyboardProtocolsForms) {
  for (const PcKey& key : kProtocolKeys)
    EXPECT_EQ(Shown(Decode(key.sent)), Shown(key.bytes)) << key.what;
}

// Keys while the driver makes no signal of them; once it does, no keys, and what was typed
// before them is dropped.
TEST(KeyDecoder, ControlKeysSentAsSequencesAreSignalsWhereTheDriverMakesThem) {
  const std::pair<std::string, ControlKey> cases[] = {
      {"\x1b[99;5u", ControlKey::kInterrupt},
      {"\x1b[122;5u", ControlKey::kSuspend},
      {"\x1b[99;133u", ControlKey::kInterrupt},
  };
  for (const auto& [sent, control] : cases) {
    KeyDecoder decoder;
    decoder.Feed(sent);
    EXPECT_EQ(decoder.TakeControlKey(), std::nullopt) << "not a signal yet: " << Shown(sent);
    EXPECT_EQ(decoder.TakeKeys().size(), 1u) << "a key instead: " << Shown(sent);
    decoder.SetSignalKey(control, true);
    decoder.Feed("ab\x1b[B" + sent + "x");
    EXPECT_EQ(decoder.TakeKeys(), "x") << Shown(sent);
    EXPECT_EQ(decoder.TakeControlKey(), control) << Shown(sent);
    EXPECT_EQ(decoder.TakeControlKey(), std::nullopt) << Shown(sent);
  }
}

// The answers to the program's questions come among the keys, in any order; they are no
// keys, and the keys around them keep their order.
TEST(KeyDecoder, TerminalAnswersAreTakenApartFromTheKeys) {
  KeyDecoder decoder;
  decoder.Feed(
      "a\x1b[?1u"
      "b\x1b[?62;22c"
      "\x1b[A");
  EXPECT_EQ(Shown(decoder.TakeKeys()), Shown("ab" + Scan(72)));
  EXPECT_EQ(decoder.TakeAnswers(),
            (std::vector<TerminalAnswer>{TerminalAnswer::kProtocolFlags,
                                         TerminalAnswer::kDeviceAttributes}));
  EXPECT_TRUE(decoder.TakeAnswers().empty());
  // Split anywhere, too.
  for (char b : std::string("\x1b[?64;1c")) decoder.Feed(static_cast<std::uint8_t>(b));
  EXPECT_EQ(decoder.TakeAnswers(), std::vector<TerminalAnswer>{TerminalAnswer::kDeviceAttributes});
  EXPECT_EQ(decoder.TakeKeys(), "");
}

TEST(KeyDecoder, GivesThePcCodeOfEveryKey) {
  for (const PcKey& key : kPcKeys) EXPECT_EQ(Shown(Decode(key.sent)), Shown(key.bytes)) << key.what;
}

// A terminal's own keys add to the table and never change a row of it.
TEST(KeyDecoder, TerminalKeysAddToTheTableButNeverChangeIt) {
  const std::vector<KeyRow> extras = {{KeyFamily::kCursor, "Ins", "\x1b[L", Scan(82)},
                                      {KeyFamily::kFunction, "F5", "\x1bOt", Scan(63)}};
  KeyDecoder decoder(extras);
  EXPECT_EQ(Shown(Decode(decoder, "\x1b[L")), Shown(Scan(82)));
  EXPECT_EQ(Decode(decoder, "\x1bOt"), "4");
}

// Each TERM's terminfo keys decode to the keys they name, except where the table fixes
// another meaning for the sequence (vt100 names keypad keys F0 and F5-F10; the Linux console
// sends Shift+Tab as ESC Tab, which is Alt+Tab elsewhere, and its keypad 5 as ESC [ G, which
// is PgDn to SCO's terminals).
TEST(KeyDecoder, TerminfoKeysOfEachTermDecodeAsNamedOrAsTheTableSays) {
  const std::map<std::string, std::set<std::string>> overridden = {
      {"xterm-256color", {}},
      {"screen", {}},
      {"linux", {"Shift+Tab"}},
      {"vt100", {"F5", "F6", "F7", "F8", "F9", "F10"}},
      {"ansi", {}},
      {"rxvt-unicode", {}},
      {"scoansi", {"PgDn"}}};
  for (const auto& [term, expected] : overridden) {
    const std::vector<KeyRow> rows = TerminfoRowsOf(term);
    EXPECT_GE(rows.size(), 4u) << term;
    KeyDecoder decoder(rows);
    std::set<std::string> differ;
    for (const KeyRow& row : rows)
      if (Decode(decoder, row.sequence) != row.bytes) differ.insert(row.name);
    EXPECT_EQ(differ, expected) << term;
  }
  // TERM=ansi names Ins as ESC [ L, which the table does not have.
  KeyDecoder ansi(TerminfoRowsOf("ansi"));
  EXPECT_EQ(Shown(Decode(ansi, "\x1b[L")), Shown(Scan(82)));
}

TEST(KeyDecoder, EscapeAloneWaitsForTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.TakeKeys(), "");
  decoder.TimeOut();
  EXPECT_EQ(decoder.TakeKeys(), "\x1b");
  EXPECT_FALSE(decoder.Pending());
}

struct Timed {
  const char* what;
  std::string before_delay, after_delay, keys;
};

TEST(KeyDecoder, TheDelayEndsWhatIsUnfinished) {
  const Timed cases[] = {
      {"ESC ESC is two ESCs", "\x1b\x1b", "", "\x1b\x1b"},
      {"ESC ESC and a character", "\x1b\x1bx", "", "\x1b\x1bx"},
      {"three ESCs", "\x1b\x1b\x1b", "", "\x1b\x1b\x1b"},
      {"a CSI cut short is dropped whole", "\x1b[1;", "A", "A"},
      {"an SS3 cut short", "\x1bO2", "P", "P"},
      {"ESC [ alone is a CSI cut short", "\x1b[", "A", "A"},
      {"ESC O alone is an SS3 cut short", "\x1bO", "", ""},
      {"ESC P alone is a string cut short", "\x1bP", "x", "x"},
      {"ESC ESC [ is ESC and a CSI cut short", "\x1b\x1b[", "", "\x1b"},
      {"a string that stops coming", "\x1b]0;tit", "le\x07", "le\x07"},
      {"half a character", "\xd0", "x", "x"},
      {"ESC then a key after the delay", "\x1b", "\x1b[A", "\x1b" + Scan(72)},
  };
  for (const Timed& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.before_delay);
    decoder.TimeOut();
    decoder.Feed(c.after_delay);
    EXPECT_EQ(Shown(decoder.TakeKeys()), Shown(c.keys)) << c.what;
  }
}

// Sequences that are no key are consumed whole, however long, and the key after them is
// whole too.
TEST(KeyDecoder, DropsEveryOtherSequenceWhole) {
  const std::string long_parameters(300, '1');
  const std::pair<const char*, std::string> cases[] = {
      {"CSI with an intermediate", "\x1b[1;2 q"},
      {"device attributes report", "\x1b[?1;2c"},
      {"a paste's end mark with no paste begun", "\x1b[201~"},
      {"focus in", "\x1b[I"},
      {"focus out", "\x1b[O"},
      {"SGR mouse report", "\x1b[<0;12;5M"},
      {"X10 mouse report", "\x1b[M !!"},
      {"X10 mouse report with high bytes", "\x1b[M\xff\xe0\x90"},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"OSC ended by ST", "\x1b]0;title\x1b\\"},
      {"DCS", "\x1bP1$r0m\x1b\\"},
      // ST in every form ends a string, so that the key after an answer is not lost.
      {"OSC ended by 8-bit ST", "\x1b]11;rgb:0000/0000/0000\x9c"},
      {"OSC ended by ST as a character", "\x1b]11;rgb:0000/0000/0000\xc2\x9c"},
      {"8-bit OSC ended by 8-bit ST",
       "\x9d"
       "0;title\x9c"},
      {"DCS ended by ST as a character", "\x1bP1$r0m\xc2\x9c"},
      {"APC ended by 8-bit ST", "\x1b_apc\x9c"},
      {"a title with a 9C inside a character, then ST", "\x1b]0;\xd1\x9c\xc2\x9b\x1b\\"},
      {"a title with a 9C inside a character, then 8-bit ST", "\x1b]0;\xe2\x80\x9c\x9c"},
      {"APC", "\x1b_apc\x1b\\"},
      {"PM", "\x1b^pm\x07"},
      {"Shift+F1 with three modifiers", "\x1bO1;2;3P"},
      {"a CSI of 300 parameter bytes", "\x1b[" + long_parameters + "A"},
      {"an SS3 of 300 parameter bytes", "\x1bO" + long_parameters + "P"},
      {"a string of 300 bytes", "\x1b]" + long_parameters + "\x07"},
      {"8-bit OSC",
       "\x9d"
       "0;title\x07"},
      {"8-bit CSI report as characters", "\xc2\x9b?1;2c"},
      {"DECRQM answer", "\x1b[?2004;2$y"},
  };
  for (const auto& [what, sequence] : cases) {
    KeyDecoder decoder;
    decoder.Feed(sequence);
    decoder.Feed("k");
    EXPECT_EQ(Shown(decoder.TakeKeys()), "k") << what;
  }
}

// A paste's keys, decoded as typed, are held until its end mark and then given all at once;
// a paste longer than the limit gives none. A paste whose end never comes ends at the delay.
TEST(KeyDecoder, APasteGivesAllItsKeysOrNone) {
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  const std::string at_limit(kMaxPasteKeys, 'a'), past_limit(kMaxPasteKeys + 1, 'a');
  struct Pasted {
    const char* what;
    std::string sent;
    std::string keys;         // before the delay
    std::string after_delay;  // once the delay has passed
    int refused;
  };
  const Pasted cases[] = {
      {"a name of 31 characters", start + "abcdefghijklmnopqrstuvwxyz01234" + end + "k",
       "abcdefghijklmnopqrstuvwxyz01234k", "", 0},
      {"as many keys as the limit", start + at_limit + end, at_limit, "", 0},
      {"one key more is refused whole", start + past_limit + end + "k", "k", "", 1},
      {"keys without a character count once each",
       start + std::string(kMaxPasteKeys, '\x7f').substr(1) + "\x1b[A" + end,
       std::string(kMaxPasteKeys - 1, '\b') + Scan(72), "", 0},
      {"its bytes decode as typed ones", start + "Ж\r\x1b[A\x1bOB" + end,
       "\x86\r" + Scan(72) + Scan(80), "", 0},
      {"two pastes, one refused", start + "ab" + end + start + past_limit + end + "c", "abc", "",
       1},
      {"held until its end", start + "ab", "", "ab", 0},
      {"a paste too long whose end never comes", start + past_limit, "", "", 1},
      {"a start mark inside a paste is nothing", start + "a" + start + "b" + end, "ab", "", 0},
      {"8-bit marks",
       "\x9b"
       "200~ab\x9b"
       "201~",
       "ab", "", 0},
      {"an ESC at the paste's end", start + "a\x1b" + end + "k", "a\x1bk", "", 0},
      {"an ESC right before the paste", "\x1b" + start + "a" + end,
       "\x1b"
       "a",
       "", 0},
  };
  for (const Pasted& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.sent);
    EXPECT_EQ(Shown(decoder.TakeKeys()), Shown(c.keys)) << c.what;
    decoder.TimeOut();
    EXPECT_EQ(Shown(decoder.TakeKeys()), Shown(c.after_delay)) << c.what;
    EXPECT_EQ(decoder.TakeRefusedPastes(), c.refused) << c.what;
    EXPECT_FALSE(decoder.Pending()) << c.what;
  }
}

// A console bounds the keys typed ahead but not a paste: the decoder says which is which, in
// the order they came.
TEST(KeyDecoder, TellsTypedKeysFromPastedOnes) {
  KeyDecoder decoder;
  decoder.Feed("a\x1b[A\x1b[200~bc\x1b[201~d\x1b[200~\x1b[201~e");
  const std::vector<KeyDecoder::KeyRun> runs = decoder.TakeKeyRuns();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(Shown(runs[0].bytes), Shown("a" + Scan(72)));
  EXPECT_FALSE(runs[0].pasted);
  EXPECT_EQ(runs[1].bytes, "bc");
  EXPECT_TRUE(runs[1].pasted);
  EXPECT_EQ(runs[2].bytes, "de") << "an empty paste is no run";
  EXPECT_FALSE(runs[2].pasted);
  EXPECT_TRUE(decoder.TakeKeyRuns().empty());
}

// A Ctrl+C that the driver would have made a signal of drops the paste around it too.
TEST(KeyDecoder, ASignalKeyInAPasteDropsIt) {
  KeyDecoder decoder;
  decoder.SetSignalKey(ControlKey::kInterrupt, true);
  decoder.Feed("\x1b[200~ab\x1b[99;5ucd\x1b[201~e");
  EXPECT_EQ(decoder.TakeControlKey(), ControlKey::kInterrupt);
  EXPECT_EQ(Shown(decoder.TakeKeys()), "cde");
}

TEST(KeyDecoder, AByteThatCannotStandInASequenceEndsItAndCounts) {
  EXPECT_EQ(Shown(Decode("\x1b[1\x1b[A")), Shown(Scan(72)));
  EXPECT_EQ(Decode("\x1b[1\r"), "\r");
  EXPECT_EQ(Decode("\x1b]0;x\x1b[B"), Scan(80));
  // A mouse report is printable bytes: a control byte ends ESC [ M, and a key's ESC too.
  EXPECT_EQ(Shown(Decode("\x1b[M\x1b[B")), Shown(Scan(80)));
  EXPECT_EQ(Decode("\x1b[Ma\r"), "\r");
  EXPECT_EQ(Shown(Decode("\x1b[M !\x1bOP")), Shown(Scan(59)));
}

// SCO's terminals send F1 as ESC [ M, which elsewhere begins a mouse report.
TEST(KeyDecoder, ATerminalWhoseKeyIsEscBracketMHasThatKey) {
  KeyDecoder sco(TerminfoRowsOf("scoansi"));
  EXPECT_EQ(Shown(Decode(sco, "\x1b[M")), Shown(Scan(59)));
  sco.Feed("\x1b[Mabc");
  EXPECT_EQ(Shown(sco.TakeKeys()), Shown(Scan(59) + "abc"));
  EXPECT_EQ(Shown(Decode("\x1b[Mabc")), "");
}

TEST(KeyDecoder, OnlyALoneEscapeKeepsTheShortDelay) {
  const std::pair<std::string, bool> cases[] = {
      {"\x1b", false},   {"\x1b\x1b", false}, {"\x1b[", true},    {"\x1bO", true},
      {"\x1b[1;", true}, {"\x1b\x1b[", true}, {"\x1b]0;t", true}, {"\x9b", true},
      {"\xd0", true},    {"\x1b[M", true},    {"\x1b[[", true},
  };
  for (const auto& [sent, begun] : cases) {
    KeyDecoder decoder;
    decoder.Feed(sent);
    EXPECT_TRUE(decoder.Pending()) << Shown(sent);
    EXPECT_EQ(decoder.SequenceBegun(), begun) << Shown(sent);
  }
}

TEST(KeyDecoder, EscapeDelayIsWhatEscdelaySays) {
  using std::chrono::milliseconds;
  const std::pair<const char*, milliseconds> cases[] = {
      {nullptr, milliseconds(25)},
      {"", milliseconds(25)},
      {"0", milliseconds(0)},
      {"1", milliseconds(1)},
      {"100", milliseconds(100)},
      {"60000", milliseconds(60000)},
      {"abc", milliseconds(25)},
      {"12ms", milliseconds(25)},
      {"-5", milliseconds(25)},
      {" 5", milliseconds(25)},
      {"99999999999999999999", milliseconds(INT_MAX)},
  };
  for (const auto& [setting, delay] : cases)
    EXPECT_EQ(EscapeDelayFrom(setting).count(), delay.count()) << (setting ? setting : "unset");
  const std::pair<int, int> sequence_delays[] = {{0, 250}, {25, 250}, {100, 1000}, {1000, 2000}};
  for (const auto& [escape, sequence] : sequence_delays)
    EXPECT_EQ(SequenceDelayFor(milliseconds(escape)).count(), sequence) << escape;
}

struct Typed {
  const char* what;
  std::string sent, keys;
};

TEST(KeyDecoder, CharactersAsTheirCodePageBytes) {
  const Typed cases[] = {
      {"ASCII", "aZ5;", "aZ5;"},
      {"Cyrillic", "Жпё", "\x86\xaf\xf1"},
      {"box drawing", "─", "\xc4"},
      {"a glyph of byte 127", "⌂", "\x7f"},
      {"no byte in the code page", "€", ""},
      {"glyphs of control bytes would act as keys", "←♪◘☺", ""},
      {"Enter, Tab, Backspace, Ctrl+letter stay", "\r\t\b\x01\x1a", "\r\t\b\x01\x1a"},
      {"LF is Enter", "5\n\n", "5\r\r"},
      {"LF in a paste is Enter", "\x1b[200~a\nb\x1b[201~", "a\rb"},
      {"DEL is Backspace", "\x7f", "\b"},
      {"Ctrl+Space", std::string(1, '\0'), Scan(3)},
      {"bytes that begin no character", "\xff\x80\xc0\xf8", ""},
      {"an overlong form of a letter",
       "\xf0\x80\x90\x96"
       "x",
       "x"},
      {"a character cut short by a byte",
       "\xd0"
       "a",
       "a"},
      {"Alt with a Cyrillic letter", "\x1bЖx", "x"},
      {"a paste with a glyph of ESC in it", "\x1b[200~a←x\x1b[201~", "ax"},
      {"a digit and a glyph of ESC", "7←", "7"},
  };
  for (const Typed& c : cases) EXPECT_EQ(Shown(Decode(c.sent)), Shown(c.keys)) << c.what;
}

}  // namespace
}  // namespace pm
