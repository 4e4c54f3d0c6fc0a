/*
 * Turns the written form of a tape into cells and a head position, and back again. Both directions
 * walk the tape from left to right and keep the bracketed cell out of every run. Formatting picks
 * one spelling, so a text may come back changed though its cells are the same: v*2 becomes vv, and
 * vvvvv becomes v*5.
 */
#include "catalogue/tape_notation.h"

#include "platform/messages.h"

namespace pm {

namespace {

// The start cell and the reach on both sides: 2 * 50 + 1 = 101.
constexpr std::size_t kMaxCells = 2 * kPictureReach + 1;
constexpr std::size_t kShortestRun = 4;

char CellChar(bool marked) {
  return marked ? 'v' : '.';
}

std::string TooLong() {
  return Format(
      ngettext("longer than the tape's %zu cell", "longer than the tape's %zu cells", kMaxCells),
      kMaxCells);
}

}  // namespace

bool ParseTapePicture(std::string_view text, int brackets, TapePicture& picture,
                      std::string& error) {
  picture = {};
  // Every refusal goes through here, so the caller gets a message and an empty picture, never a
  // half-read one.
  auto fail = [&](std::string what) {
    error = std::move(what);
    picture = {};
    return false;
  };
  if (text.empty()) return fail(_("an empty tape"));
  // The step is taken in the body, since items differ in length: one character for a cell, three
  // for a bracketed cell, two and the digits for a run.
  for (std::size_t i = 0; i < text.size();) {
    bool bracketed = false;
    if (text[i] == '[') {
      if (picture.head >= 0) return fail(_("two cells in brackets"));
      if (brackets < 0) return fail(_("a cell in brackets where none may stand"));
      // The length is tested first, so that the two characters after the bracket exist when they
      // are looked at.
      if (i + 2 >= text.size() || text[i + 2] != ']' || (text[i + 1] != 'v' && text[i + 1] != '.'))
        return fail(_("brackets hold exactly one cell, [v] or [.]"));
      bracketed = true;
      ++i;
    }
    const char c = text[i];
    if (c != 'v' && c != '.')
      return fail(Format(_("\"%c\" is not a cell: v is a mark, . an empty cell"), c));
    if (bracketed) {
      picture.head = static_cast<int>(picture.marked.size());
      picture.marked.push_back(c == 'v');
      // Passes the cell and its closing bracket. A bracketed cell cannot be repeated: in [v]*3 the
      // star is then read as a cell and refused.
      i += 2;
      continue;
    }
    ++i;
    std::size_t count = 1;
    if (i < text.size() && text[i] == '*') {
      const std::size_t digits = text.find_first_not_of("0123456789", i + 1);
      const std::string_view number =
          text.substr(i + 1, (digits == std::string_view::npos ? text.size() : digits) - i - 1);
      // Refuses v*0 and also v*05, so that a count has one spelling.
      if (number.empty() || number[0] == '0')
        return fail(_("a run is written v*N or .*N, N a number from 1"));
      // Any run longer than the whole tape is too long, whatever its digits.
      if (number.size() > 3 || std::stoul(std::string(number)) > kMaxCells) return fail(TooLong());
      count = std::stoul(std::string(number));
      i += 1 + number.size();
    }
    picture.marked.insert(picture.marked.end(), count, c == 'v');
    // Runs that fit one by one may still be too long together: v*60.*60 makes 120 cells.
    if (picture.marked.size() > kMaxCells) return fail(TooLong());
  }
  if (brackets > 0 && picture.head < 0)
    return fail(_("no cell in brackets: [v] or [.] marks the cell under the head"));
  return true;
}

std::string FormatTapePicture(const TapePicture& picture) {
  std::string out;
  const std::vector<bool>& cells = picture.marked;
  for (std::size_t i = 0; i < cells.size();) {
    if (static_cast<int>(i) == picture.head) {
      out += '[';
      out += CellChar(cells[i]);
      out += ']';
      ++i;
      continue;
    }
    std::size_t end = i;
    // A run also ends before the head, which needs its brackets: six marks with the head at index
    // 1 give v[v]v*4.
    while (end < cells.size() && cells[end] == cells[i] && static_cast<int>(end) != picture.head)
      ++end;
    const std::size_t run = end - i;
    if (run >= kShortestRun)
      out += std::string(1, CellChar(cells[i])) + "*" + std::to_string(run);
    else
      out += std::string(run, CellChar(cells[i]));
    i = end;
  }
  return out;
}

}  // namespace pm
