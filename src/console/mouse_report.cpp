#include "console/mouse_report.h"

#include <charconv>
#include <vector>

namespace pm {

namespace {

// The button bits beside the button's number: a motion with a button held, a wheel, the
// extra buttons. The modifier bits (4, 8, 16) leave a press a press.
constexpr int kMotionBit = 32, kWheelBit = 64, kExtraBit = 128;
constexpr int kRelease = 3;
constexpr int kX10Offset = 32;

MouseReport Report(int button, bool pressed, int column, int row) {
  const bool first = (button & 3) == 0 && (button & (kMotionBit | kWheelBit | kExtraBit)) == 0;
  return {pressed && first, column, row};
}

// Plain numbers between semicolons, at least one digit each.
std::optional<std::vector<int>> Numbers(std::string_view body) {
  std::vector<int> out;
  for (std::size_t at = 0; at <= body.size();) {
    const std::size_t end = std::min(body.find(';', at), body.size());
    int value = 0;
    const char* first = body.data() + at;
    const char* last = body.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || stop != last) return std::nullopt;
    out.push_back(value);
    at = end + 1;
  }
  return out;
}

}  // namespace

std::optional<MouseReport> ReadMouseReport(std::string_view sequence) {
  if (sequence.size() < 3 || sequence.substr(0, 2) != "\x1b[") return std::nullopt;
  if (sequence[2] == 'M') {
    if (sequence.size() != 6) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    const int button = byte(3) - kX10Offset;
    return Report(button, (button & 3) != kRelease, byte(4) - kX10Offset, byte(5) - kX10Offset);
  }
  const char final = sequence.back();
  const bool sgr = sequence[2] == '<';
  if (!(final == 'M' || (sgr && final == 'm'))) return std::nullopt;
  const std::size_t body_at = sgr ? 3 : 2;
  const auto numbers = Numbers(sequence.substr(body_at, sequence.size() - body_at - 1));
  if (!numbers || numbers->size() != 3) return std::nullopt;
  const int button = sgr ? (*numbers)[0] : (*numbers)[0] - kX10Offset;
  // Only SGR tells a release by its final; the others by the button's number.
  const bool pressed = sgr ? final == 'M' : (button & 3) != kRelease;
  return Report(button, pressed, (*numbers)[1], (*numbers)[2]);
}

}  // namespace pm
