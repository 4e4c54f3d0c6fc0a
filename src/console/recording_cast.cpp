/*
 * Writes a console session as asciicast v2, one JSON line per event, and reads such a text back
 * into keys, key waits and markers for a replay. Recorder formats the events and hands them to its
 * sink, while ParseRecording passes each line through a small JSON parser and then to the header
 * or event reader. The two halves must agree on each event's data: a change to what Recorder
 * writes needs the same change in ReadEvent. Turns, not seconds, tie keys, waits and markers to
 * the program's progress, and a digest of the screen at each key wait gives a replay something to
 * compare.
 */
#include "console/recording_cast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "console/keys.h"
#include "platform/cp866.h"
#include "platform/messages.h"
#include "platform/utf8.h"

namespace pm {

namespace {

// The screen's colours in the terminal's numbering (red is 1), as players take a palette.
constexpr const char* kPalette =
    "#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:"
    "#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff";

// Appends one character as it must stand inside a JSON string; what needs no escape goes out as
// UTF-8.
void AppendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    case U'\b': out += "\\b"; return;
    case U'\f': out += "\\f"; return;
    default: break;
  }
  // Controls, and the two line separators JavaScript's older parsers choke on.
  if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
    out += hex;
    return;
  }
  AppendUtf8(out, c);
}

// Just enough JSON for a recording: objects, arrays, strings, numbers, literals.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  // Also holds a literal's truth, 1 for true and 0 for false.
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // Gives null for a value that is no object too, since its `members` is empty, so callers may ask
  // before they check the kind. The pointer lasts only as long as this value.
  const Json* Member(const std::string& name) const {
    const auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
};

// A recursive descent over one text with a single cursor, `at_`. It keeps only a view, so the text
// must outlive the parser, and a failure leaves the cursor wherever it was: one parser serves one
// call of Whole.
class JsonParser {
 public:
  explicit JsonParser(std::string_view json) : json_(json) {}
  std::optional<Json> Whole() {
    std::optional<Json> value = Value(0);
    Space();
    // Anything but blanks after the value makes the whole text invalid.
    if (!value || at_ != json_.size()) return std::nullopt;
    return value;
  }

 private:
  // Bounds the recursion, so that a line of nothing but opening brackets fails instead of
  // exhausting the stack. The outermost value is at depth 0.
  static constexpr int kDepth = 32;
  void Space() {
    while (at_ < json_.size() &&
           (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\r' || json_[at_] == '\n'))
      ++at_;
  }
  // Skips blanks even when the character is not there; only a match is consumed.
  bool Take(char c) {
    Space();
    if (at_ < json_.size() && json_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::optional<Json> Value(int depth) {
    Space();
    if (at_ >= json_.size() || depth > kDepth) return std::nullopt;
    Json value;
    const char c = json_[at_];
    if (c == '"') {
      // Moves `at_` past the closing quote when it succeeds.
      std::optional<std::string> text = ParseJsonString(json_, at_);
      if (!text) return std::nullopt;
      value.kind = Json::Kind::kString;
      value.text = std::move(*text);
    } else if (c == '[') {
      ++at_;
      value.kind = Json::Kind::kArray;
      // The empty array is settled here because the loop demands a value first. For the same
      // reason "[1,]" fails: after the comma, Value meets the bracket.
      if (Take(']')) return value;
      do {
        std::optional<Json> item = Value(depth + 1);
        if (!item) return std::nullopt;
        value.items.push_back(std::move(*item));
      } while (Take(','));
      if (!Take(']')) return std::nullopt;
    } else if (c == '{') {
      ++at_;
      value.kind = Json::Kind::kObject;
      if (Take('}')) return value;
      do {
        Space();
        if (at_ >= json_.size() || json_[at_] != '"') return std::nullopt;
        std::optional<std::string> name = ParseJsonString(json_, at_);
        if (!name || !Take(':')) return std::nullopt;
        std::optional<Json> member = Value(depth + 1);
        if (!member) return std::nullopt;
        // A repeated name keeps its last value.
        value.members[*name] = std::move(*member);
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = at_;
      // Gathers whatever could belong to a number and leaves the judgement to strtod, which must
      // use all of it: "1-2" is gathered whole, strtod stops after the 1, and the value is
      // refused. So is 1e999, which overflows to infinity.
      while (at_ < json_.size() &&
             std::string_view("+-0123456789.eE").find(json_[at_]) != std::string_view::npos)
        ++at_;
      // strtod needs a closing null, which the view into the line lacks.
      const std::string digits(json_.substr(start, at_ - start));
      char* end = nullptr;
      value.number = std::strtod(digits.c_str(), &end);
      if (end != digits.c_str() + digits.size() || !std::isfinite(value.number))
        return std::nullopt;
      value.kind = Json::Kind::kNumber;
    } else {
      for (const std::string_view word : {"true", "false", "null"}) {
        if (json_.substr(at_, word.size()) != word) continue;
        at_ += word.size();
        value.kind = word == "null" ? Json::Kind::kNull : Json::Kind::kBool;
        value.number = word == "true" ? 1 : 0;
        return value;
      }
      return std::nullopt;
    }
    return value;
  }

  std::string_view json_;
  std::size_t at_ = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly four digits at `at`, in either case, without moving any cursor: the caller steps
// over them.
std::optional<char32_t> Hex4(std::string_view json, std::size_t at) {
  if (at + 4 > json.size()) return std::nullopt;
  char32_t c = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = HexDigit(json[at + k]);
    if (digit < 0) return std::nullopt;
    c = c * 16 + static_cast<char32_t>(digit);
  }
  return c;
}

// Time never goes below zero in the file, and six decimals keep microseconds.
std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds < 0 ? 0.0 : seconds);
  return text;
}

bool Contains(const std::string& screen, std::string_view text) {
  return screen.find(text) != std::string::npos;
}

}  // namespace

// The result is valid JSON whatever the bytes: each one that begins no valid UTF-8 character
// becomes U+FFFD, and reading goes on at the next byte. The original bytes are then lost, which is
// why Recorder::Keys writes a key's bytes as decimal numbers.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, i);
    if (c.length == 0) {
      AppendEscaped(out, U'\uFFFD');
      ++i;
    } else {
      AppendEscaped(out, c.code);
      i += c.length;
    }
  }
  return out + "\"";
}

// `at` must stand on the opening quote. It moves past the closing one on success and stays put on
// failure, since the work is done on the copy `i`.
std::optional<std::string> ParseJsonString(std::string_view json, std::size_t& at) {
  if (at >= json.size() || json[at] != '"') return std::nullopt;
  std::string out;
  std::size_t i = at + 1;
  while (i < json.size()) {
    const auto byte = static_cast<unsigned char>(json[i]);
    if (byte == '"') {
      at = i + 1;
      return out;
    }
    // JSON allows control characters in a string only as escapes.
    if (byte < 0x20) return std::nullopt;
    if (byte != '\\') {
      const Utf8Char c = DecodeUtf8At(json, i);
      if (c.length == 0) return std::nullopt;
      out.append(json.substr(i, c.length));
      i += c.length;
      continue;
    }
    if (++i >= json.size()) return std::nullopt;
    const char escape = json[i++];
    switch (escape) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::optional<char32_t> c = Hex4(json, i);
        if (!c) return std::nullopt;
        i += 4;
        if (*c >= 0xD800 && *c <= 0xDBFF) {  // a pair of surrogates: one character
          if (json.substr(i, 2) != "\\u") return std::nullopt;
          const std::optional<char32_t> low = Hex4(json, i + 2);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          i += 6;
          *c = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*c >= 0xDC00 && *c <= 0xDFFF) {
          // A low half without a high one before it stands for no character.
          return std::nullopt;
        }
        AppendUtf8(out, *c);
        break;
      }
      default: return std::nullopt;
    }
  }
  // The text ended before the closing quote.
  return std::nullopt;
}

// FNV-1a over the cells and the cursor: the same on every machine and in the page.
std::string ScreenDigest(const TextScreen& screen) {
  // Cells go in as byte and attribute, in screen order, so a change of colour alone changes the
  // digest. Another order or another starting value would make existing recordings disagree with
  // their replays.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (const Cell& cell : screen.AllCells()) {
    add(cell.byte);
    add(cell.attr);
  }
  add(static_cast<std::uint8_t>(screen.CursorColumn()));
  add(static_cast<std::uint8_t>(screen.CursorRow()));
  char text[20];
  // Padded to 16 lowercase digits, the only form ReadEvent accepts for a key wait.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Names the screen by a text found on it, or gives an empty name when none is. The cells are
// joined without breaks between rows, and the name returned is a literal, so it outlives the
// screen.
std::string_view ScreenName(const TextScreen& screen) {
  std::string text;
  for (const Cell& cell : screen.AllCells()) text.push_back(static_cast<char>(cell.byte));
  // The fixed texts that tell each screen, most particular first.
  struct Sign {
    std::string_view name, text;
  };
  // Order matters where one text contains another: "РЕЖИМЫ РАБОТЫ" is also the end of the "run
  // speed" text, so "run modes" must come after it.
  static constexpr Sign kSigns[] = {
      {"introduction", "Для начала pаботы нажмите ESC"_cp},
      {"help", "Для продолжения подсказки"_cp},
      {"help", "ВЫХОД - ESC"_cp},
      {"entry", "ВВОД НОВОЙ ПРОГРАММЫ"_cp},
      {"entry", "Введите имя новой программы"_cp},
      {"editor", "Поставить метку"_cp},
      {"run", "Номеp адpеса пеpехода"_cp},
      {"main menu", "ВАРИАНТЫ РАБОТЫ"_cp},
      {"run speed", "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"_cp},
      {"run modes", "РЕЖИМЫ РАБОТЫ"_cp},
  };
  for (const Sign& sign : kSigns)
    if (Contains(text, sign.text)) return sign.name;
  return "";
}

// Gives what a terminal would send for the key, for players that show input. It is not used to
// replay: ReadEvent takes the bytes from the key's own event.
std::string KeyAsTyped(std::string_view key) {
  if (key.empty()) return "";
  const auto first = static_cast<std::uint8_t>(key[0]);
  if (first != 0) {
    std::string out;
    // Control codes stay themselves, so 27 is written as ESC; the other bytes become the character
    // that the screen's character set shows for them.
    AppendUtf8(out, first < 0x20 || first == 0x7F ? static_cast<char32_t>(first) : GlyphOf(first));
    return out;
  }
  if (key.size() < 2) return "";
  switch (static_cast<std::uint8_t>(key[1])) {
    case kScanUp: return "\x1b[A";
    case kScanDown: return "\x1b[B";
    case kScanRight: return "\x1b[C";
    case kScanLeft: return "\x1b[D";
    case kScanHome: return "\x1b[H";
    case kScanEnd: return "\x1b[F";
    case kScanF1: return "\x1bOP";
    // A key without a sequence here gets no "i" event, but its own event is still written.
    default: return "";
  }
}

// Builds the first line of a recording. Our own data sits in one extra member, which ReadHeader
// later requires; the catalogue is left out when there is none, so that a reader can tell absent
// from empty.
std::string HeaderLine(const CastHeader& header) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(kScreenColumns) +
                     ", \"height\": " + std::to_string(kScreenRows) +
                     ", \"timestamp\": " + std::to_string(header.timestamp) +
                     ", \"title\": " + JsonString("postmachine " + header.version) +
                     ", \"env\": {\"TERM\": " + JsonString(header.term) +
                     "}, \"theme\": {\"fg\": \"#aaaaaa\", \"bg\": \"#000000\", \"palette\": \"" +
                     kPalette + "\"}, \"" + std::string(kHeaderKey) +
                     "\": {\"version\": " + JsonString(header.version);
  if (header.catalogue) line += ", \"catalogue\": " + JsonString(*header.catalogue);
  return line + "}}\n";
}

std::string EventLine(double seconds, std::string_view code, std::string_view data) {
  return "[" + FormatSeconds(seconds) + ", " + JsonString(code) + ", " + JsonString(data) + "]\n";
}

// The header goes out at once, because ParseRecording takes the first line for it and nothing
// else.
Recorder::Recorder(RecordingSink& sink, const CastHeader& header) : sink_(sink) {
  sink_.Append(HeaderLine(header));
  sink_.Flush();
}

void Recorder::Output(double seconds, std::string_view bytes) {
  // A repaint that changed nothing leaves no event.
  if (!bytes.empty()) sink_.Append(EventLine(seconds, "o", bytes));
}

// One "i" event per key as any player shows it, and beside it the key's own bytes with its
// turn: "TURN B1[ B2]" in decimal.
void Recorder::Keys(double seconds, std::string_view bytes) {
  for (const char byte : bytes) {
    pending_key_.push_back(byte);
    // A 0 only announces a scan code, so the key waits for its second byte, even across calls. Up
    // on turn 12 arrives as 0 and 72 and is written as "12 0 72", beside an "i" event with ESC [
    // A.
    if (pending_key_.size() == 1 && byte == 0) continue;
    std::string data = std::to_string(turn_);
    for (const char b : pending_key_) data += " " + std::to_string(static_cast<std::uint8_t>(b));
    const std::string typed = KeyAsTyped(pending_key_);
    if (!typed.empty()) sink_.Append(EventLine(seconds, "i", typed));
    sink_.Append(EventLine(seconds, kKeyCode, data));
    pending_key_.clear();
  }
}

// Writes a marker when a named screen differs from the one seen last, and tells whether it did.
bool Recorder::Marker(double seconds, const TextScreen& screen) {
  const std::string name(ScreenName(screen));
  const bool marked = !name.empty() && name != last_screen_;
  if (marked) sink_.Append(EventLine(seconds, "m", name));
  // An unnamed screen is remembered too, so a screen that comes back after one is marked again.
  last_screen_ = name;
  return marked;
}

void Recorder::KeyWait(double seconds, const TextScreen& screen) {
  // The marker must precede the wait: it has no turn of its own, and ReadEvent gives it the turn
  // of the next key wait.
  Marker(seconds, screen);
  sink_.Append(EventLine(seconds, kWaitCode, std::to_string(turn_) + " " + ScreenDigest(screen)));
  // The user may think for long here, so what is recorded so far is flushed first.
  sink_.Flush();
}

void Recorder::Pause(double seconds, const TextScreen& screen) {
  // No key wait follows here to lend the marker a turn, so the turn is written right after it.
  if (Marker(seconds, screen)) sink_.Append(EventLine(seconds, kMarkCode, std::to_string(turn_)));
}

void Recorder::Resize(double seconds, int columns, int rows) {
  sink_.Append(EventLine(seconds, "r", std::to_string(columns) + "x" + std::to_string(rows)));
}

void Recorder::End(double seconds, int code) {
  // Exit code first, then the last turn, as ReadEvent reads them back.
  sink_.Append(EventLine(seconds, kEndCode, std::to_string(code) + " " + std::to_string(turn_)));
  sink_.Flush();
}

namespace {

// The words of an event's data, separated by single blanks.
std::vector<std::string> Words(const std::string& data) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(data.find(' ', at), data.size());
    // Empty words are kept: an empty text gives one empty word, and two blanks in a row give one
    // between them. The result therefore has at least one word, and ReadEvent may look at the
    // first unchecked.
    words.push_back(data.substr(at, end - at));
    if (end == data.size()) return words;
    at = end + 1;
  }
}

// A whole number of at most 9 digits, or -1.
long WholeNumber(const std::string& word) {
  // Nine digits fit a long of any size, so stol cannot overflow, and with signs refused -1 can
  // only mean failure.
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stol(word);
}

}  // namespace

namespace {

// The header line: asciicast v2, with our own key; false, with `error`, when it is not.
bool ReadHeader(const Json& json, Recording& out, std::string& error) {
  const Json* version = json.Member("version");
  const Json* ours = json.Member(std::string(kHeaderKey));
  // A missing kind check on the version does no harm: a version given as a string has the number 0
  // and fails here.
  if (json.kind != Json::Kind::kObject || !version || version->number != 2) {
    error = _("not an asciicast v2 header");
    return false;
  }
  if (!ours || ours->kind != Json::Kind::kObject) {
    error = _("not made by postmachine --record");
    return false;
  }
  if (const Json* v = ours->Member("version")) out.version = v->text;
  // A catalogue of another kind counts as absent.
  if (const Json* c = ours->Member("catalogue"); c && c->kind == Json::Kind::kString)
    out.catalogue = c->text;
  if (const Json* t = json.Member("title")) out.title = t->text;
  return true;
}

// One event after the header, at `line_number`, its time no earlier than `last_seconds`;
// false, with `error`, when it is no event or one of ours unlike itself.
bool ReadEvent(const Json& json, int line_number, double& last_seconds, Recording& out,
               std::string& error) {
  // The count is tested first, since the tests after it index the items. Equal times are allowed:
  // one key may write two events at the same moment.
  if (json.kind != Json::Kind::kArray || json.items.size() != 3 ||
      json.items[0].kind != Json::Kind::kNumber || json.items[1].kind != Json::Kind::kString ||
      json.items[2].kind != Json::Kind::kString || json.items[0].number < last_seconds) {
    error = _("not an event");
    return false;
  }
  const double seconds = last_seconds = json.items[0].number;
  const std::string& code = json.items[1].text;
  const std::string& data = json.items[2].text;
  const std::vector<std::string> words = Words(data);
  std::vector<long> numbers;
  // A word that is no number becomes -1, as a screen digest usually does; each branch checks the
  // numbers it uses.
  for (const std::string& word : words) numbers.push_back(WholeNumber(word));
  if (code == kKeyCode) {
    // A key is "TURN B" with B not 0, or "TURN 0 SCAN". "12 0" is refused as half a key, and "12
    // 65 66" as two.
    const bool scan = numbers.size() == 3 && numbers[1] == 0;
    if ((numbers.size() != 2 && !scan) || numbers[0] < 0 ||
        (numbers.size() == 2 && numbers[1] == 0) ||
        std::any_of(numbers.begin() + 1, numbers.end(), [](long n) { return n < 0 || n > 255; })) {
      error = _("a key unlike a key");
      return false;
    }
    std::string key;
    for (std::size_t k = 1; k < numbers.size(); ++k) key.push_back(static_cast<char>(numbers[k]));
    out.keys.push_back({numbers[0], key, seconds});
    // The last turn is the highest that any event names, so a recording cut off before its end
    // event still has one.
    out.last_turn = std::max(out.last_turn, numbers[0]);
  } else if (code == kWaitCode) {
    if (words.size() != 2 || numbers[0] < 0 || words[1].size() != 16 ||
        words[1].find_first_not_of("0123456789abcdef") != std::string::npos) {
      error = _("a key wait unlike one");
      return false;
    }
    out.waits.push_back({numbers[0], words[1], seconds, line_number});
    out.last_turn = std::max(out.last_turn, numbers[0]);
    // The markers waiting for a turn: that of the key wait each stands before.
    for (auto it = out.markers.rbegin(); it != out.markers.rend() && it->turn < 0; ++it)
      it->turn = numbers[0];
  } else if (code == "m") {
    // -1 says that the turn is still to come, from the next key wait or from a turn event directly
    // for this marker.
    out.markers.push_back({-1, data, seconds});
  } else if (code == kMarkCode) {
    // Only a marker still without a turn can take one, so a second turn for the same marker is an
    // error.
    if (numbers.size() != 1 || numbers[0] < 0 || out.markers.empty() ||
        out.markers.back().turn >= 0) {
      error = _("a marker's turn unlike one");
      return false;
    }
    out.markers.back().turn = numbers[0];
    out.last_turn = std::max(out.last_turn, numbers[0]);
  } else if (code == kStopCode) {
    out.stopped = true;
  } else if (code == kEndCode) {
    out.ended = true;
    // A code that is not a plain number reads as -1.
    out.end_code = numbers.empty() ? 0 : static_cast<int>(numbers[0]);
    // The turn may be missing; an unreadable one is -1 and cannot lower the maximum.
    if (numbers.size() == 2) out.last_turn = std::max(out.last_turn, numbers[1]);
  }
  // Codes not named above, such as "o", "i" and "r", are accepted and skipped: a replay makes its
  // own output and takes its keys from our events.
  return true;
}

}  // namespace

// Reads line by line and stops at the first bad one, with `error` and `error_line` telling why and
// where. `error_line` also changes on success, so it means something only when nothing is
// returned.
std::optional<Recording> ParseRecording(std::string_view text, std::string& error,
                                        int& error_line) {
  Recording out;
  int line_number = 0;
  std::size_t at = 0;
  double last_seconds = 0;
  while (at < text.size()) {
    const std::size_t newline = text.find('\n', at);
    const bool whole = newline != std::string_view::npos;
    const std::string_view line = text.substr(at, (whole ? newline : text.size()) - at);
    at = whole ? newline + 1 : text.size();
    ++line_number;
    // Blank lines are skipped but still counted, so that reported numbers match the file. A blank
    // first line is not skipped: it fails as a header.
    if (line.empty() && line_number > 1) continue;
    error_line = line_number;
    std::optional<Json> json = JsonParser(line).Whole();
    // A recording broken off in mid-write keeps all its whole lines. A last line that merely lacks
    // its line feed but parses is read like the others.
    if (!json && !whole && line_number > 1) break;  // the last line, cut short
    if (!json) {
      error = _("not JSON");
      return std::nullopt;
    }
    const bool read = line_number == 1 ? ReadHeader(*json, out, error)
                                       : ReadEvent(*json, line_number, last_seconds, out, error);
    if (!read) return std::nullopt;
  }
  if (line_number == 0) {
    error = _("empty");
    error_line = 1;
    return std::nullopt;
  }
  // Markers that never got a turn, because the recording stopped before the next key wait, give a
  // replay no place to go to.
  std::erase_if(out.markers, [](const RecordedMarker& m) { return m.turn < 0; });
  return out;
}

}  // namespace pm
