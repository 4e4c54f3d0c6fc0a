#include "console/glyph_forms.h"

#include <cstddef>
#include <cstdint>

#include "platform/cp866.h"

namespace pm {

namespace {

// The line-drawing letter (as VT100 names them) of the box drawing of bytes 179 to 218, by
// shape: the double lines drawn single, there being no double lines in that set.
constexpr std::string_view kBoxShapes = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(kBoxShapes.size() == 218 - 179 + 1);

// The line-drawing letter of a code-page byte's glyph, or 0.
char LineDrawingLetter(std::uint8_t byte) {
  if (byte >= 179 && byte <= 218) return kBoxShapes[byte - 179];
  switch (byte) {
    case 176:
    case 177:
    case 178: return 'a';  // the shaded blocks as the checker board
    case 219: return '0';  // the full block
    case 248: return 'f';  // degree
    case 249:
    case 250: return '~';  // bullet
    case 16: return '+';   // arrows
    case 17: return ',';
    case 30: return '-';
    case 31: return '.';
    default: return 0;
  }
}

// A plain character much like the glyph, or 0.
char PlainLike(std::uint8_t byte) {
  if (byte >= 179 && byte <= 218) {
    const char shape = kBoxShapes[byte - 179];
    return shape == 'q' ? '-' : shape == 'x' ? '|' : '+';
  }
  if ((byte >= 176 && byte <= 178) || (byte >= 219 && byte <= 223) || byte == 254) return '#';
  switch (byte) {
    case 16:
    case 26: return '>';
    case 17:
    case 27: return '<';
    case 24:
    case 30: return '^';
    case 25:
    case 31: return 'v';
    case 249:
    case 250: return '.';
    case 255: return ' ';
    default: return 0;
  }
}

// The terminal's character for a line-drawing letter, by its acsc pairs; 0 when it has none.
char TerminalLetter(std::string_view acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return 0;
}

}  // namespace

std::shared_ptr<const GlyphForms> MakeGlyphForms(
    const std::function<std::string(char32_t)>& form_of, std::string_view acsc,
    const std::string& on, const std::string& off) {
  auto forms = std::make_shared<GlyphForms>();
  forms->line_drawing_on = on;
  forms->line_drawing_off = off;
  const bool line_drawing = !on.empty() && !off.empty();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    std::string& bytes = forms->bytes[byte];
    bytes = form_of(GlyphOf(byte));
    if (!bytes.empty()) continue;
    const char letter = LineDrawingLetter(byte);
    const char drawn = line_drawing && letter != 0 ? TerminalLetter(acsc, letter) : 0;
    if (drawn != 0) {
      bytes.assign(1, drawn);
      forms->line_drawing[byte] = true;
      continue;
    }
    const char plain = PlainLike(byte);
    bytes.assign(1, plain != 0 ? plain : '?');
  }
  return forms;
}

}  // namespace pm
