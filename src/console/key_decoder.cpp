#include "console/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "platform/utf8.h"

namespace pm {

namespace {

constexpr std::uint8_t kEsc = 0x1B, kBel = 0x07, kLf = 0x0A, kDel = 0x7F;
// 8-bit controls: each stands for ESC and the byte 0x40 below it (0x9B is ESC [).
constexpr std::uint8_t kFirstC1 = 0x80, kPastC1 = 0xA0, kC1Offset = 0x40;
constexpr int kDefaultEscapeDelayMs = 25;
// Longer sequences are still taken whole, only not looked up: no key is that long.
constexpr std::size_t kMaxSequence = 32;
// A paste's marks, as every terminal that brackets pastes sends them.
constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";

bool IsParameter(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsC1(char32_t c) {
  return c >= kFirstC1 && c < kPastC1;
}

// The progressive keyboard protocol may add what this program reads nothing of: sub-fields
// after a colon, the lock keys among the modifiers (Caps Lock 64, Num Lock 128), the key's
// text as a third field. The sequence without them, as the table has it; the sequence as it
// is when its parameters are not plain numbers.
std::string WithoutProtocolExtras(const std::string& sequence, std::size_t body_at) {
  const std::string_view body(sequence.data() + body_at, sequence.size() - body_at - 1);
  const char final = sequence.back();
  if (body.empty() || body.find_first_not_of("0123456789;:") != std::string_view::npos)
    return sequence;
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at <= body.size();) {
    const std::size_t end = std::min(body.find(';', at), body.size());
    const std::string_view field = body.substr(at, end - at);
    fields.push_back(field.substr(0, field.find(':')));
    at = end + 1;
  }
  if (final == 'u' && fields.size() > 2) fields.resize(2);
  // The modifiers without the lock keys; none left, and no field after them, is no field.
  std::string modifier;
  if (fields.size() >= 2) {
    int value = 0;
    const auto [end, error] =
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), value);
    if (error != std::errc() || end != fields[1].data() + fields[1].size() || value < 1)
      return sequence;
    const int bits = (value - 1) & ~(64 | 128);
    if (bits != 0 || fields.size() > 2) modifier = ";" + std::to_string(bits + 1);
  }
  std::string out = sequence.substr(0, body_at);
  // CSI 1 A is Up with no modifier, written as CSI A.
  const bool letter_final = final >= 'A' && final <= 'Z';
  if (!(modifier.empty() && fields[0] == "1" && letter_final))
    out += std::string(fields[0]) + modifier;
  for (std::size_t i = 2; i < fields.size(); ++i) out += ";" + std::string(fields[i]);
  return out + final;
}

}  // namespace

KeyDecoder::KeyDecoder(std::span<const KeyRow> extra_rows) {
  Learn(KeyTable());
  Learn(extra_rows);
}

void KeyDecoder::Learn(std::span<const KeyRow> rows) {
  for (const KeyRow& row : rows) {
    const auto [at, added] = meaning_.emplace(row.sequence, row.bytes);
    if (!added && TerminalMayRedefine(row.sequence)) at->second = row.bytes;
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char b : bytes) Feed(static_cast<std::uint8_t>(b));
}

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround: return Ground(byte);
    case State::kEscape: return Escape(byte);
    case State::kEscapeEscape: return EscapeEscape(byte);
    case State::kCsi: return Csi(byte);
    case State::kConsoleKey:
      if (!IsFinal(byte)) return Abandon(byte);
      Collect(byte);
      return Finish();
    case State::kMouse: return Mouse(byte);
    case State::kSs3: return Ss3(byte);
    case State::kString:
    case State::kStringEscape: return StringByte(byte);
    case State::kUtf8: return Utf8(byte);
  }
}

std::string KeyDecoder::TakeKeys() {
  std::string keys;
  for (const KeyRun& run : TakeKeyRuns()) keys += run.bytes;
  return keys;
}

std::vector<KeyDecoder::KeyRun> KeyDecoder::TakeKeyRuns() {
  std::vector<KeyRun> runs;
  runs.swap(keys_);
  return runs;
}

std::vector<TerminalAnswer> KeyDecoder::TakeAnswers() {
  std::vector<TerminalAnswer> answers;
  answers.swap(answers_);
  return answers;
}

void KeyDecoder::SetSignalKey(ControlKey key, bool signals) {
  signal_keys_[static_cast<std::size_t>(key)] = signals;
}

std::optional<ControlKey> KeyDecoder::TakeControlKey() {
  return std::exchange(control_key_, std::nullopt);
}

// A paste in progress waits as long as a sequence: a link may hold back its rest as it may
// hold back a sequence's tail.
bool KeyDecoder::SequenceBegun() const {
  return in_paste_ ||
         (state_ != State::kGround && state_ != State::kEscape && state_ != State::kEscapeEscape);
}

void KeyDecoder::TimeOut() {
  switch (state_) {
    case State::kEscape: Emit("\x1b"); break;
    case State::kEscapeEscape: Emit("\x1b\x1b"); break;
    case State::kCsi:
    case State::kSs3:
      // ESC ESC [ alone: the first ESC was a key of its own, the sequence after it cut short.
      if (alt_prefix_) Emit("\x1b");
      break;
    default: break;
  }
  state_ = State::kGround;
  if (in_paste_) EndPaste();
}

void KeyDecoder::Emit(std::string_view key) {
  if (!in_paste_) {
    if (keys_.empty() || keys_.back().pasted) keys_.push_back({"", false});
    keys_.back().bytes += key;
    return;
  }
  if (++paste_keys_ <= kMaxPasteKeys) paste_ += key;
}

void KeyDecoder::EndPaste() {
  in_paste_ = false;
  if (paste_keys_ > kMaxPasteKeys)
    ++refused_pastes_;
  else if (!paste_.empty())
    keys_.push_back({std::move(paste_), true});
  paste_.clear();
  paste_keys_ = 0;
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    StartEscape();
  } else if (byte == kDel) {
    Emit("\b");  // Backspace, as most terminals send it
  } else if (byte == kLf) {
    // Enter, as some terminals send it (Alacritty's keypad Enter, a link that turns CR into
    // LF): a PC gives LF only for Ctrl+Enter and Ctrl+J, which nobody types for a line end
    // that moves the echo down a row. Every form of LF is Enter, so that no Enter is lost.
    Emit("\r");
  } else if (byte == 0) {
    Emit(std::string_view("\0\3", 2));  // Ctrl+Space, as a PC gives it
  } else if (byte < kFirstC1) {
    Emit(std::string(1, static_cast<char>(byte)));
  } else if (byte < kPastC1) {
    StartEscape();
    BeginC1(byte);
  } else {
    utf8_dropped_ = false;
    Utf8(byte);
  }
}

void KeyDecoder::StartEscape() {
  sequence_.assign(1, '\x1b');
  sequence_length_ = 1;
  alt_prefix_ = false;
  state_ = State::kEscape;
}

void KeyDecoder::Escape(std::uint8_t byte) {
  if (byte == kEsc) {
    Collect(byte);
    state_ = State::kEscapeEscape;
  } else if (Introduce(byte)) {
  } else if (byte >= kFirstC1 && byte < kPastC1) {  // Alt with a key sent in 8-bit form
    alt_prefix_ = true;
    BeginC1(byte);
  } else if (byte >= kPastC1) {  // Alt with a character a PC has no code for
    utf8_dropped_ = true;
    state_ = State::kGround;
    Utf8(byte);
  } else {
    Collect(byte);
    Finish();
  }
}

// ESC ESC is two ESCs, unless a key's sequence follows at once: then it is Alt with that key.
void KeyDecoder::EscapeEscape(std::uint8_t byte) {
  const Introduced begun = IntroducedBy(static_cast<char>(byte));
  if (begun == Introduced::kCsi || begun == Introduced::kSs3) {
    alt_prefix_ = true;
    Introduce(byte);
    return;
  }
  if (byte == kEsc) return Emit("\x1b");  // the first of three: the last two may go on
  Emit("\x1b\x1b");
  state_ = State::kGround;
  Ground(byte);
}

// After ESC: whether `byte` begins a sequence, which then has begun.
bool KeyDecoder::Introduce(std::uint8_t byte) {
  switch (IntroducedBy(static_cast<char>(byte))) {
    case Introduced::kCsi: BeginSequence(State::kCsi, byte); return true;
    case Introduced::kSs3: BeginSequence(State::kSs3, byte); return true;
    case Introduced::kString:
      BeginSequence(State::kString, byte);
      string_utf8_left_ = 0;
      return true;
    case Introduced::kNothing: return false;
  }
  return false;
}

// A C1 control after the ESC already collected (and, with the Alt prefix, the ESC it
// stands for): its 7-bit introducer, or no key at all.
void KeyDecoder::BeginC1(std::uint8_t byte) {
  if (alt_prefix_) Collect(kEsc);
  if (!Introduce(static_cast<std::uint8_t>(byte - kC1Offset))) state_ = State::kGround;
}

void KeyDecoder::BeginSequence(State state, std::uint8_t introducer) {
  Collect(introducer);
  state_ = state;
  intermediates_ = false;
}

void KeyDecoder::Csi(std::uint8_t byte) {
  const bool first = sequence_length_ == (alt_prefix_ ? 3u : 2u);
  if (first && byte == '[') {
    Collect(byte);
    state_ = State::kConsoleKey;
  } else if (first && byte == 'M') {
    Collect(byte);
    if (Known()) return Finish();  // a terminal whose key this is (SCO's F1)
    state_ = State::kMouse;        // X10 mouse report: button, column, row follow as raw bytes
    mouse_bytes_left_ = 3;
  } else if (IsParameter(byte) && !intermediates_) {
    Collect(byte);
  } else if (IsIntermediate(byte)) {
    Collect(byte);
    if (Known()) return Finish();  // rxvt's Shift keys end in $
    intermediates_ = true;
  } else if (IsFinal(byte)) {
    Collect(byte);
    FinishCsi();
  } else {
    Abandon(byte);
  }
}

// A CSI sequence whole: an answer of the terminal's, a key the driver would have made a
// signal of, or a key in any of its forms.
void KeyDecoder::FinishCsi() {
  state_ = State::kGround;
  if (sequence_length_ > kMaxSequence) return;
  const std::size_t body_at = alt_prefix_ ? 3 : 2;
  if (!alt_prefix_ && sequence_.size() > 3 && sequence_[body_at] == '?') {
    if (sequence_.back() == 'u') answers_.push_back(TerminalAnswer::kProtocolFlags);
    if (sequence_.back() == 'c') answers_.push_back(TerminalAnswer::kDeviceAttributes);
    if (sequence_ == "\x1b[?1006;1$y" || sequence_ == "\x1b[?1006;2$y")
      answers_.push_back(TerminalAnswer::kSgrMouseKnown);
    return;
  }
  // A start inside a paste changes nothing; an end outside one is the end of nothing. An ESC
  // right before a mark is a key of its own (the last byte of a paste, an ESC typed just
  // before one), not Alt with the mark.
  if (alt_prefix_ && (std::string_view(sequence_).substr(1) == kPasteStart ||
                      std::string_view(sequence_).substr(1) == kPasteEnd)) {
    Emit("\x1b");
    sequence_.erase(0, 1);
  }
  if (sequence_ == kPasteStart) {
    in_paste_ = true;
    return;
  }
  if (sequence_ == kPasteEnd) {
    if (in_paste_) EndPaste();
    return;
  }
  if (TakeMouseReport()) return;
  sequence_ = WithoutProtocolExtras(sequence_, body_at);
  const std::optional<ControlKey> control = ControlKeyOf(sequence_);
  if (control && signal_keys_[static_cast<std::size_t>(*control)]) {
    keys_.clear();
    paste_.clear();
    paste_keys_ = 0;
    in_paste_ = false;
    control_key_ = control;
    return;
  }
  if (Known()) Emit(meaning_.at(sequence_));
}

void KeyDecoder::Ss3(std::uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || byte == ';') return Collect(byte);
  if (!IsFinal(byte)) return Abandon(byte);
  Collect(byte);
  Finish();
}

// A report's bytes are printable; a control byte is no part of one (a key typed at once,
// a terminal that never sends reports) and counts afresh.
void KeyDecoder::Mouse(std::uint8_t byte) {
  if (byte < 0x20) return Abandon(byte);
  Collect(byte);
  if (--mouse_bytes_left_ > 0) return;
  state_ = State::kGround;
  TakeMouseReport();
}

// A mouse report, whatever its form, is no key: a click is kept for the console, the rest
// dropped. A sequence the table knows stays a key.
bool KeyDecoder::TakeMouseReport() {
  if (alt_prefix_ || Known()) return false;
  const std::optional<MouseReport> report = ReadMouseReport(sequence_);
  if (!report) return false;
  if (report->click && !in_paste_) clicks_.push_back(*report);
  return true;
}

// A string (OSC, DCS, PM, APC) is consumed whole; it ends at BEL or ST in any of its forms:
// ESC \, the 8-bit 0x9C, or that control as a character (C2 9C), which a terminal that
// writes its answers in UTF-8 sends. A 0x9C inside another character (a title's "ќ" is
// D1 9C) is that character's. Any other ESC inside ends the string too and begins a
// sequence of its own.
void KeyDecoder::StringByte(std::uint8_t byte) {
  constexpr std::uint8_t kSt = 0x9C, kC1Lead = 0xC2;
  if (state_ == State::kStringEscape) {
    state_ = State::kGround;
    if (byte != '\\') {
      Ground(kEsc);
      Feed(byte);
    }
    return;
  }
  const bool continues = string_utf8_left_ > 0 && (byte & 0xC0) == 0x80;
  if (byte == kSt && (!continues || string_c1_lead_)) {
    state_ = State::kGround;
    return;
  }
  if (continues) {
    --string_utf8_left_;
    return;
  }
  string_utf8_left_ = 0;
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBel) {
    state_ = State::kGround;
  } else if (const std::size_t length = Utf8LengthOf(byte); length >= 2) {
    string_utf8_left_ = length - 1;
    string_c1_lead_ = byte == kC1Lead;
  }
}

// A character's bytes are gathered, then read by the one UTF-8 reader: a character cut
// short by a byte that cannot go on is dropped, and that byte counts afresh.
void KeyDecoder::Utf8(std::uint8_t byte) {
  if (state_ != State::kUtf8) {
    utf8_length_ = Utf8LengthOf(byte);
    if (utf8_length_ < 2) return;  // not the first byte of a character
    utf8_bytes_.assign(1, static_cast<char>(byte));
    state_ = State::kUtf8;
    return;
  }
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;
    return Ground(byte);
  }
  utf8_bytes_.push_back(static_cast<char>(byte));
  if (utf8_bytes_.size() < utf8_length_) return;
  state_ = State::kGround;
  const Utf8Char c = DecodeUtf8At(utf8_bytes_, 0);
  if (c.length == 0) return;  // an overlong form, a surrogate: no character
  if (IsC1(c.code)) {         // an 8-bit control sent as a character
    if (!utf8_dropped_) StartEscape();
    alt_prefix_ = utf8_dropped_;
    return BeginC1(static_cast<std::uint8_t>(c.code));
  }
  if (!utf8_dropped_) EmitCharacter(c.code);
}

// A character with a code-page byte; those whose byte is a control byte (the glyphs of
// bytes 1-31, such as "←" for 27) would act as keys no keyboard types them as.
void KeyDecoder::EmitCharacter(char32_t c) {
  const int byte = Cp866ByteOf(c);
  if (c < 0x80 || byte < 32) return;
  Emit(std::string(1, static_cast<char>(byte)));
}

void KeyDecoder::Collect(std::uint8_t byte) {
  if (sequence_.size() < kMaxSequence) sequence_.push_back(static_cast<char>(byte));
  ++sequence_length_;
}

bool KeyDecoder::Known() const {
  return sequence_length_ <= kMaxSequence && meaning_.count(sequence_) != 0;
}

void KeyDecoder::Finish() {
  state_ = State::kGround;
  if (Known()) Emit(meaning_.at(sequence_));
}

// A byte that cannot stand in the sequence: the sequence so far is dropped and the byte
// taken afresh.
void KeyDecoder::Abandon(std::uint8_t byte) {
  state_ = State::kGround;
  Ground(byte);
}

std::chrono::milliseconds EscapeDelayFrom(const char* setting) {
  const std::chrono::milliseconds usual(kDefaultEscapeDelayMs);
  if (setting == nullptr || *setting < '0' || *setting > '9') return usual;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(setting, &end, 10);
  if (*end != '\0') return usual;
  // Past a curses int, as long as anyone would wait.
  if (errno == ERANGE || ms > INT_MAX) return std::chrono::milliseconds(INT_MAX);
  return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds SequenceDelayFor(std::chrono::milliseconds escape_delay) {
  constexpr std::chrono::milliseconds kShortest(250), kLongest(2000);
  return std::clamp(escape_delay * 10, kShortest, kLongest);
}

}  // namespace pm
