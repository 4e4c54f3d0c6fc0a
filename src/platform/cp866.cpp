/*
 * Converts between code-page bytes and UTF-8 at run time, by the glyph table one way and its
 * reverse search the other.
 */
#include "platform/cp866.h"

namespace pm {

void AppendUtf8(std::string& out, char32_t c) {
  auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+0410, for example, becomes 0xD0 0x90.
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

std::string Utf8ToCp866Shown(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8At(utf8, i);
    const int byte = c.length == 0 ? -1 : Cp866ByteOf(c.code);
    // The -1 for no byte is also below 32, so it shows as "?" like the control codes.
    out += byte < 32 || byte == 0x7F ? '?' : static_cast<char>(byte);
    // A malformed byte is skipped singly, so the loop always advances.
    i += c.length == 0 ? 1 : c.length;
  }
  return out;
}

}  // namespace pm
