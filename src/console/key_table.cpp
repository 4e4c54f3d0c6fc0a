#include "console/key_table.h"

#include <string_view>

namespace pm {

namespace {

// The PC's codes for a key alone and with Shift, Ctrl or Alt; 0 where it has none. Shift
// with the grey editing keys gives their plain code.
struct PcCodes {
  std::string_view name;
  int plain, shift, ctrl, alt;
};

constexpr PcCodes kUp{"Up", 72, 72, 141, 152}, kDown{"Down", 80, 80, 145, 160},
    kLeft{"Left", 75, 75, 115, 155}, kRight{"Right", 77, 77, 116, 157},
    kHome{"Home", 71, 71, 119, 151}, kEnd{"End", 79, 79, 117, 159}, kPgUp{"PgUp", 73, 73, 132, 153},
    kPgDn{"PgDn", 81, 81, 118, 161}, kIns{"Ins", 82, 82, 146, 162}, kDel{"Del", 83, 83, 147, 163};

constexpr PcCodes FunctionKey(int n) {
  constexpr std::string_view kNames[] = {"F1", "F2", "F3", "F4", "F5",
                                         "F6", "F7", "F8", "F9", "F10"};
  if (n == 11) return {"F11", 133, 135, 137, 139};
  if (n == 12) return {"F12", 134, 136, 138, 140};
  return {kNames[n - 1], 58 + n, 83 + n, 93 + n, 103 + n};
}

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl); other combinations and Meta
// have no PC code, so no row.
struct Modifier {
  std::string_view name;
  char param;
  int PcCodes::*code;
};
constexpr Modifier kModifiers[] = {
    {"Shift+", '2', &PcCodes::shift}, {"Alt+", '3', &PcCodes::alt}, {"Ctrl+", '5', &PcCodes::ctrl}};

// Keys whose CSI and SS3 forms end in a letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A, ESC O 5 A.
// F1-F4 come as ESC O P in xterm's normal mode and as ESC [ P in the progressive keyboard
// protocol's (kitty, with its lock bits: ESC [ 1 ; 129 P). ESC [ R and ESC [ 1 ; M R would be
// cursor position reports (row 1, column M) to a program that asked for one; this program never
// asks, so they are F3 as xterm sends it.
struct LetterKey {
  char final;
  PcCodes key;
};
const LetterKey kLetterKeys[] = {{'A', kUp},
                                 {'B', kDown},
                                 {'C', kRight},
                                 {'D', kLeft},
                                 {'H', kHome},
                                 {'F', kEnd},
                                 {'P', FunctionKey(1)},
                                 {'Q', FunctionKey(2)},
                                 {'R', FunctionKey(3)},
                                 {'S', FunctionKey(4)}};

// Keys of the form ESC [ n ~ (and ESC [ n ; m ~, rxvt's ESC [ n ^ for Ctrl).
struct TildeKey {
  std::string_view number;
  PcCodes key;
};
const TildeKey kTildeKeys[] = {{"1", kHome},
                               {"2", kIns},
                               {"3", kDel},
                               {"4", kEnd},
                               {"5", kPgUp},
                               {"6", kPgDn},
                               {"7", kHome},
                               {"8", kEnd},
                               {"11", FunctionKey(1)},
                               {"12", FunctionKey(2)},
                               {"13", FunctionKey(3)},
                               {"14", FunctionKey(4)},
                               {"15", FunctionKey(5)},
                               {"17", FunctionKey(6)},
                               {"18", FunctionKey(7)},
                               {"19", FunctionKey(8)},
                               {"20", FunctionKey(9)},
                               {"21", FunctionKey(10)},
                               {"23", FunctionKey(11)},
                               {"24", FunctionKey(12)}};

// The keypad in application mode sends ESC O and a letter for what it shows.
struct KeypadKey {
  char final;
  char shows;
};
constexpr KeypadKey kKeypad[] = {{'p', '0'},  {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},
                                 {'u', '5'},  {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
                                 {'M', '\r'}, {'k', '+'}, {'m', '-'}, {'j', '*'}, {'o', '/'},
                                 {'n', '.'},  {'l', ','}, {'X', '='}};

// Alt with a character key: the scan code of the key it is on (a US layout).
constexpr std::string_view kAltRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
constexpr int kAltRowFirstScan[] = {16, 30, 44};
constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?",
                           kUnshifted = "1234567890-=[];'`\\,./";

int AltScanCode(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (const auto at = kShifted.find(c); at != std::string_view::npos) c = kUnshifted[at];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '\\': return 43;
    default: break;
  }
  for (int row = 0; row < 3; ++row)
    if (const auto at = kAltRows[row].find(c); at != std::string_view::npos)
      return kAltRowFirstScan[row] + static_cast<int>(at);
  return 0;
}

std::string ScanBytes(int scan) {
  if (scan == 0 || ScanCodeReadsAsOwnKey(scan)) return "";
  return std::string{'\0', static_cast<char>(scan)};
}

std::string Csi(std::string_view body) {
  return "\x1b[" + std::string(body);
}

std::string Ss3(std::string_view body) {
  return "\x1bO" + std::string(body);
}

class TableBuilder {
 public:
  std::vector<KeyRow> Build() {
    AddLetterKeys();
    AddTildeKeys();
    AddConsoleForms();
    AddKeypad();
    AddAltCharacters();
    AddAltSequences();
    AddProtocolKeys();
    Add(KeyFamily::kOther, "Shift+Tab", Csi("Z"), ScanBytes(15));
    return std::move(rows_);
  }

 private:
  static KeyFamily FamilyOf(const PcCodes& key) {
    return key.name.front() == 'F' ? KeyFamily::kFunction : KeyFamily::kCursor;
  }

  void Add(KeyFamily family, std::string_view name, std::string sequence, std::string bytes) {
    rows_.push_back({family, std::string(name), std::move(sequence), std::move(bytes)});
  }

  void AddKey(const PcCodes& key, std::string sequence) {
    Add(FamilyOf(key), key.name, std::move(sequence), ScanBytes(key.plain));
  }

  void AddModified(const PcCodes& key, const Modifier& m, std::string sequence) {
    Add(FamilyOf(key), std::string(m.name) + std::string(key.name), std::move(sequence),
        ScanBytes(key.*m.code));
  }

  void AddLetterKeys() {
    for (const LetterKey& k : kLetterKeys) {
      AddKey(k.key, Csi({&k.final, 1}));
      AddKey(k.key, Ss3({&k.final, 1}));
      for (const Modifier& m : kModifiers) {
        AddModified(k.key, m, Csi(std::string("1;") + m.param + k.final));
        AddModified(k.key, m, Ss3(std::string{m.param, k.final}));
      }
    }
  }

  void AddTildeKeys() {
    for (const TildeKey& k : kTildeKeys) {
      const std::string number(k.number);
      AddKey(k.key, Csi(number + "~"));
      for (const Modifier& m : kModifiers) AddModified(k.key, m, Csi(number + ";" + m.param + "~"));
      // rxvt's Shift, Ctrl and Ctrl+Shift (which a PC has no code for).
      AddModified(k.key, kModifiers[0], Csi(number + "$"));
      AddModified(k.key, kModifiers[2], Csi(number + "^"));
      Add(FamilyOf(k.key), "Ctrl+Shift+" + std::string(k.key.name), Csi(number + "@"), "");
    }
  }

  // The Linux console's F1-F5, rxvt's Shift and Ctrl arrows, and the keypad's 5 without
  // NumLock, which stands for no key.
  void AddConsoleForms() {
    for (int n = 1; n <= 5; ++n)
      AddKey(FunctionKey(n), Csi(std::string("[") + static_cast<char>('A' + n - 1)));
    const PcCodes arrows[] = {kUp, kDown, kRight, kLeft};
    for (int i = 0; i < 4; ++i) {
      AddModified(arrows[i], kModifiers[0], Csi(std::string(1, static_cast<char>('a' + i))));
      AddModified(arrows[i], kModifiers[2], Ss3(std::string(1, static_cast<char>('a' + i))));
    }
    for (std::string sequence : {Csi("E"), Ss3("E"), Csi("G")})
      Add(KeyFamily::kKeypad, "Keypad 5", std::move(sequence), "");
  }

  void AddKeypad() {
    for (const KeypadKey& k : kKeypad)
      Add(KeyFamily::kKeypad,
          std::string("Keypad ") + (k.shows == '\r' ? "Enter" : std::string(1, k.shows)),
          Ss3({&k.final, 1}), std::string(1, k.shows));
  }

  // ESC and a character; Alt+Space gives a space, as on a PC. ESC and an introducer begins a
  // sequence instead: with nothing after it, it was cut short and is dropped, so Alt with
  // those gives nothing and has no row.
  void AddAltCharacters() {
    for (char c = ' '; c <= '~'; ++c) {
      if (IntroducedBy(c) != Introduced::kNothing) continue;
      const std::string name =
          std::string("Alt+") + (c == ' ' ? std::string("Space") : std::string(1, c));
      Add(KeyFamily::kAlt, name, std::string("\x1b") + c,
          c == ' ' ? " " : ScanBytes(AltScanCode(c)));
    }
    Add(KeyFamily::kAlt, "Alt+Backspace", "\x1b\x7f", ScanBytes(14));
    Add(KeyFamily::kAlt, "Alt+Backspace", "\x1b\b", ScanBytes(14));
    Add(KeyFamily::kAlt, "Alt+Enter", "\x1b\r", ScanBytes(28));
    Add(KeyFamily::kAlt, "Alt+Enter", "\x1b\n", ScanBytes(28));
    Add(KeyFamily::kAlt, "Alt+Tab", "\x1b\t", ScanBytes(165));
  }

  // ESC before a key's own sequence: Alt with that key.
  void AddAltSequences() {
    const std::size_t plain_rows = rows_.size();
    for (std::size_t i = 0; i < plain_rows; ++i) {
      const KeyRow row = rows_[i];
      if (row.family != KeyFamily::kCursor && row.family != KeyFamily::kFunction) continue;
      if (row.name.find('+') != std::string::npos) continue;
      const PcCodes key = CodesNamed(row.name);
      Add(row.family, "Alt+" + row.name, "\x1b" + row.sequence, ScanBytes(key.alt));
    }
  }

  // The progressive keyboard protocol sends a key it cannot send as text as CSI, the code
  // point of the unshifted key, and 1 + its modifiers (1 Shift, 2 Alt, 4 Ctrl); ESC, Enter,
  // Tab and Backspace so too. Ctrl+C and Ctrl+Z have rows for a terminal whose driver does
  // not make signals of them (ControlKeyOf); Ctrl+\ is a key always. Other combinations
  // have no PC code and no row.
  void AddProtocolKeys() {
    struct Named {
      std::string_view name;
      int code;
      std::string plain, shift, alt, ctrl;
    };
    const Named named[] = {
        {"ESC", 27, "\x1b", "\x1b", ScanBytes(1), "\x1b"},
        // Ctrl+Enter is Enter, as LF is (KeyDecoder).
        {"Enter", 13, "\r", "\r", ScanBytes(28), "\r"},
        {"Tab", 9, "\t", ScanBytes(15), ScanBytes(165), ScanBytes(148)},
        {"Backspace", 127, "\b", "\b", ScanBytes(14), "\x7f"},
        {"Space", 32, " ", " ", " ", std::string("\0\3", 2)},
    };
    for (const Named& k : named) {
      AddProtocol(k.name, k.code, 0, k.plain);
      AddProtocol(k.name, k.code, kShiftBit, k.shift);
      AddProtocol(k.name, k.code, kAltBit, k.alt);
      AddProtocol(k.name, k.code, kCtrlBit, k.ctrl);
    }
    for (char c = '!'; c <= '~'; ++c) {
      if (c >= 'A' && c <= 'Z') continue;  // the protocol names a letter by its small form
      AddProtocol(std::string(1, c), c, kAltBit, ScanBytes(AltScanCode(c)));
      // Shift+Alt gives the Alt code of the key, as ESC and the shifted character do.
      AddProtocol(std::string(1, c), c, kShiftBit | kAltBit, ScanBytes(AltScanCode(c)));
      const std::string ctrl = CtrlBytes(c);
      if (!ctrl.empty()) AddProtocol(std::string(1, c), c, kCtrlBit, ctrl);
      if (c >= 'a' && c <= 'z')
        AddProtocol(std::string(1, c), c, kShiftBit, std::string(1, static_cast<char>(c - 32)));
    }
    AddKeypadCodes();
  }

  // Ctrl with a character key, as a PC gives it; none where it gives nothing.
  static std::string CtrlBytes(char c) {
    if (c == 'j') return "\r";  // LF, which is Enter (KeyDecoder)
    if ((c >= 'a' && c <= 'z') || c == '[' || c == '\\' || c == ']')
      return std::string(1, static_cast<char>(c & 0x1F));
    if (c == '2') return std::string("\0\3", 2);
    if (c == '6') return "\x1e";
    if (c == '-') return "\x1f";
    return "";
  }

  // The keypad's own codes: what it types with NumLock on, the grey keys' codes with it off.
  void AddKeypadCodes() {
    constexpr int kFirstKeypadCode = 57399;
    constexpr std::string_view kTyped = "0123456789./*-+\r=,";
    for (std::size_t i = 0; i < kTyped.size(); ++i)
      AddProtocol("Keypad", kFirstKeypadCode + static_cast<int>(i), 0, std::string(1, kTyped[i]));
    const int grey[] = {kLeft.plain, kRight.plain, kUp.plain,  kDown.plain, kPgUp.plain,
                        kPgDn.plain, kHome.plain,  kEnd.plain, kIns.plain,  kDel.plain};
    const int first_grey = kFirstKeypadCode + static_cast<int>(kTyped.size());
    for (int i = 0; i < 10; ++i) AddProtocol("Keypad", first_grey + i, 0, ScanBytes(grey[i]));
    AddProtocol("Keypad 5 without NumLock", first_grey + 10, 0, "");
  }

  void AddProtocol(std::string_view key, int code, int modifiers, std::string bytes) {
    static constexpr std::string_view kModifierNames[] = {"", "Shift+", "Alt+", "Shift+Alt+",
                                                          "Ctrl+"};
    Add(KeyFamily::kProtocol, std::string(kModifierNames[modifiers]) + std::string(key),
        ProtocolSequence(code, modifiers), std::move(bytes));
  }

  static PcCodes CodesNamed(std::string_view name) {
    for (const PcCodes& key : {kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel})
      if (key.name == name) return key;
    for (int n = 1; n <= 12; ++n)
      if (FunctionKey(n).name == name) return FunctionKey(n);
    return {};
  }

  std::vector<KeyRow> rows_;
};

}  // namespace

std::string ProtocolSequence(int code, int modifiers) {
  std::string body = std::to_string(code);
  if (modifiers != 0) body += ";" + std::to_string(1 + modifiers);
  return Csi(body + "u");
}

std::optional<ControlKey> ControlKeyOf(std::string_view sequence) {
  if (sequence == ProtocolSequence('c', kCtrlBit)) return ControlKey::kInterrupt;
  if (sequence == ProtocolSequence('z', kCtrlBit)) return ControlKey::kSuspend;
  return std::nullopt;
}

Introduced IntroducedBy(char byte) {
  switch (byte) {
    case '[': return Introduced::kCsi;
    case 'O': return Introduced::kSs3;
    case 'P':
    case ']':
    case '^':
    case '_': return Introduced::kString;
    default: return Introduced::kNothing;
  }
}

bool TerminalMayRedefine(std::string_view sequence) {
  return sequence.size() == 3 && sequence.substr(0, 2) == "\x1b[" && sequence[2] >= 'P' &&
         sequence[2] <= 'S';
}

bool ScanCodeReadsAsOwnKey(int scan) {
  return scan == 27 || scan == 32 || scan == 100 || scan == 117;
}

std::span<const KeyRow> KeyTable() {
  static const std::vector<KeyRow> table = TableBuilder().Build();
  return table;
}

}  // namespace pm
