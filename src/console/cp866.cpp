/*
 * Turns code-page bytes into UTF-8 text, looking up the code point of each byte's glyph and
 * appending it in one to four bytes.
 */
#include "console/cp866.h"

namespace pm {

void AppendUtf8(std::string& out, char32_t c) {
  auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+0416 gives D0 96: the top five bits, then the low six.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::string Cp866ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendUtf8(out, GlyphOf(static_cast<std::uint8_t>(b)));
  return out;
}

}  // namespace pm
