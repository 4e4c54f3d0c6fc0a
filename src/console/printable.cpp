/*
 * Makes arbitrary bytes fit to print: whole printable characters pass through unchanged, and what
 * is left becomes visible escapes. A malformed sequence costs one byte at a time, so the text
 * after it is still read from its first good character.
 */
#include "console/printable.h"

#include <cstdint>
#include <cstdio>

namespace pm {

namespace {

std::string Escaped(unsigned char byte) {
  switch (byte) {
    case 0x1B: return "\\e";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
  }
  // Four characters and the closing null: byte 7 gives \x07.
  char out[5];
  std::snprintf(out, sizeof out, "\\x%02x", byte);
  return out;
}

// The length of the UTF-8 sequence at `i` that encodes a printable character, or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t more = 0;
  char32_t c = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, c = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, c = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, c = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  // The last byte would lie at i + more, so a character cut off by the end of the text counts as
  // unprintable.
  if (i + more >= text.size()) return 0;
  for (std::size_t k = 1; k <= more; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3Fu);
  }
  const bool c1_control = c >= 0x80 && c < 0xA0;
  // `least` refuses overlong forms: E0 80 80 decodes to 0, under 0x800. C2 9B is well formed but
  // is U+009B, a control that a terminal may obey.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c1_control) return 0;
  return more + 1;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableSequence(text, i);
    if (length == 0) {
      out += Escaped(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace pm
