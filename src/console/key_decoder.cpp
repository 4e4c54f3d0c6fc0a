#include "console/key_decoder.h"

#include "console/cp866.h"

namespace pm {

namespace {

constexpr std::uint8_t kEsc = 0x1B, kBel = 0x07, kDel = 0x7F;
// Longer sequences are still taken whole, only not looked up: no key is that long.
constexpr std::size_t kMaxSequence = 32;

bool IsParameter(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
// OSC, DCS, PM and APC; SOS (ESC X) is left to Alt+X, since no terminal sends one.
bool BeginsString(std::uint8_t b) {
  return b == ']' || b == 'P' || b == '^' || b == '_';
}

}  // namespace

KeyDecoder::KeyDecoder(std::span<const KeyRow> extra_rows) {
  Learn(KeyTable());
  Learn(extra_rows);
}

void KeyDecoder::Learn(std::span<const KeyRow> rows) {
  for (const KeyRow& row : rows) meaning_.emplace(row.sequence, row.bytes);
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
    case State::kMouse:
      if (--mouse_bytes_left_ == 0) state_ = State::kGround;
      return;
    case State::kSs3: return Ss3(byte);
    case State::kString:
    case State::kStringEscape: return StringByte(byte);
    case State::kUtf8: return Utf8(byte);
  }
}

std::string KeyDecoder::TakeKeys() {
  std::string keys;
  keys.swap(keys_);
  return keys;
}

void KeyDecoder::TimeOut() {
  switch (state_) {
    case State::kEscape: Emit("\x1b"); break;
    case State::kEscapeEscape: Emit("\x1b\x1b"); break;
    case State::kCsi:
    case State::kSs3:
      // ESC ESC [ alone: the first ESC was a key of its own, the sequence after it cut short.
      if (sequence_length_ == 3 && sequence_[1] == '\x1b') Emit("\x1b");
      break;
    default: break;
  }
  state_ = State::kGround;
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    sequence_.assign(1, '\x1b');
    sequence_length_ = 1;
    state_ = State::kEscape;
  } else if (byte == kDel) {
    Emit("\b");  // Backspace, as most terminals send it
  } else if (byte == 0) {
    Emit(std::string_view("\0\3", 2));  // Ctrl+Space, as a PC gives it
  } else if (byte < 0x80) {
    Emit(std::string(1, static_cast<char>(byte)));
  } else {
    utf8_dropped_ = false;
    Utf8(byte);
  }
}

void KeyDecoder::Escape(std::uint8_t byte) {
  if (byte == kEsc) {
    Collect(byte);
    state_ = State::kEscapeEscape;
  } else if (byte == '[') {
    BeginSequence(State::kCsi, byte);
  } else if (byte == 'O') {
    BeginSequence(State::kSs3, byte);
  } else if (BeginsString(byte)) {
    BeginSequence(State::kString, byte);
  } else if (byte >= 0x80) {  // Alt with a character a PC has no code for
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
  if (byte == '[') return BeginSequence(State::kCsi, byte);
  if (byte == 'O') return BeginSequence(State::kSs3, byte);
  if (byte == kEsc) return Emit("\x1b");  // the first of three: the last two may go on
  Emit("\x1b\x1b");
  state_ = State::kGround;
  Ground(byte);
}

void KeyDecoder::BeginSequence(State state, std::uint8_t introducer) {
  Collect(introducer);
  state_ = state;
  intermediates_ = false;
}

void KeyDecoder::Csi(std::uint8_t byte) {
  const bool first = sequence_length_ == 2 || (sequence_length_ == 3 && sequence_[1] == '\x1b');
  if (first && byte == '[') {
    Collect(byte);
    state_ = State::kConsoleKey;
  } else if (first && byte == 'M') {
    state_ = State::kMouse;  // X10 mouse report: button, column, row follow as raw bytes
    mouse_bytes_left_ = 3;
  } else if (IsParameter(byte) && !intermediates_) {
    Collect(byte);
  } else if (IsIntermediate(byte)) {
    Collect(byte);
    intermediates_ = true;
  } else if (IsFinal(byte)) {
    Collect(byte);
    Finish();
  } else {
    Abandon(byte);
  }
}

void KeyDecoder::Ss3(std::uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || byte == ';') return Collect(byte);
  if (!IsFinal(byte)) return Abandon(byte);
  Collect(byte);
  Finish();
}

// A string (OSC, DCS, PM, APC) is consumed whole; it ends at BEL or ESC \. Any other ESC
// inside ends it too and begins a sequence of its own.
void KeyDecoder::StringByte(std::uint8_t byte) {
  ++sequence_length_;  // only so that TimeOut knows bytes came after the introducer
  if (state_ == State::kStringEscape) {
    state_ = State::kGround;
    if (byte != '\\') {
      Ground(kEsc);
      Feed(byte);
    }
  } else if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBel) {
    state_ = State::kGround;
  }
}

void KeyDecoder::Utf8(std::uint8_t byte) {
  if (state_ != State::kUtf8) {
    if (byte >= 0xC2 && byte <= 0xDF) {
      utf8_left_ = 1, utf8_code_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      utf8_left_ = 2, utf8_code_ = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      utf8_left_ = 3, utf8_code_ = byte & 0x07u;
    } else {
      return;  // not the first byte of a character
    }
    state_ = State::kUtf8;
    return;
  }
  if ((byte & 0xC0) != 0x80) {  // cut short: the broken character is dropped
    state_ = State::kGround;
    return Ground(byte);
  }
  utf8_code_ = (utf8_code_ << 6) | (byte & 0x3Fu);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  if (!utf8_dropped_) EmitCharacter(utf8_code_);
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

void KeyDecoder::Finish() {
  state_ = State::kGround;
  if (sequence_length_ > kMaxSequence) return;
  const auto found = meaning_.find(sequence_);
  if (found != meaning_.end()) Emit(found->second);
}

// A byte that cannot stand in the sequence: the sequence so far is dropped and the byte
// taken afresh.
void KeyDecoder::Abandon(std::uint8_t byte) {
  state_ = State::kGround;
  Ground(byte);
}

}  // namespace pm
