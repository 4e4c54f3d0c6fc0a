/*
 * Reads one number of the entry grid key by key, echoing and collecting keys until Enter, then
 * turns the text into a 16-bit word. ESC and Space leave at once through ProgAborted and
 * EntryEnded in the shared state, which the caller tests before using the target. Text that does
 * not parse shows an error in the field's column and reading starts over.
 */
#include "entry/number_field.h"

#include <string>

#include "console/keys.h"

namespace pm {

namespace {

constexpr int kErrorMs = 1000;
constexpr std::string_view kErrorText = "ОШИБКА"_cp;
// Hex may fill all 32 bits, decimal only 31: $FFFFFFFF parses to -1, while 4294967295 is refused.
constexpr std::uint64_t kDecimalLimit = 0x7FFFFFFF;
constexpr std::uint64_t kHexLimit = 0xFFFFFFFF;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ErrorColumn(int kind) {
  switch (kind) {
    case kOpCodeField: return 15;
    case kFirstAddressField: return 28;
    case kSecondAddressField: return 31;
    // Column 0 means no error display: the field then ends with 0 in its target.
    default: return 0;
  }
}

void ShowError(Context& ctx, int column) {
  Console& con = ctx.con;
  const int row = EntryScreenRow(ctx.st);
  con.MoveCursor(column, row);
  con.WriteText(kErrorText);
  con.MessageShown();
  con.PauseMs(kErrorMs);
  con.MoveCursor(column, row);
  con.WriteText("       ");
  con.MoveCursor(column, row);
}

}  // namespace

// An optional sign, then an optional $ for hex, then at least one digit. Only the low 16 bits are
// kept, so 40000 gives -25536 and 65537 gives 1.
std::optional<std::int16_t> ParseFieldNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;  // no digit at all
  const unsigned base = hex ? 16 : 10;
  const std::uint64_t limit = hex ? kHexLimit : kDecimalLimit;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit =
        hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
    if (value > limit) return std::nullopt;
  }
  std::uint32_t word = static_cast<std::uint32_t>(value);
  // Negated as unsigned, where wrapping is defined: 1 becomes 0xFFFFFFFF, whose low word is -1.
  if (negative) word = ~word + 1u;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFFu));
}

namespace {

// The console knows a number is read for as long as the field reads, however it ends.
class ReadingNumber {
 public:
  explicit ReadingNumber(Console& con) : con_(con) { con_.ReadingNumber(true); }
  ~ReadingNumber() { con_.ReadingNumber(false); }
  ReadingNumber(const ReadingNumber&) = delete;
  ReadingNumber& operator=(const ReadingNumber&) = delete;

 private:
  Console& con_;
};

}  // namespace

void ReadNumberField(Context& ctx, int kind, std::int16_t& target) {
  Console& con = ctx.con;
  MachineState& st = ctx.st;
  const ReadingNumber reading(con);
  for (;;) {
    std::string text;
    for (;;) {
      st.EntryEnded = false;
      // Cleared before each key, so leaving by ESC or Space yields 0 even after digits were typed.
      target = 0;
      const std::uint8_t key = con.WaitKey();
      if (key == kKeyEsc) {
        st.ProgAborted[st.CurSlot] = true;
        return;
      }
      if (key == kKeySpace) {
        st.EntryEnded = true;
        return;
      }
      con.WriteChar(key);  // Enter too: the console takes it as a carriage return
      if (key == kKeyEnter) break;
      if (text.size() < kMaxFieldText) text.push_back(static_cast<char>(key));
    }
    const std::optional<std::int16_t> number = ParseFieldNumber(text);
    target = number.value_or(0);
    const int column = ErrorColumn(kind);
    if (number || column == 0) return;
    ShowError(ctx, column);
  }
}

}  // namespace pm
