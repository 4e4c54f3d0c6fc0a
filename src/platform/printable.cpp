/*
 * Splits a text into printable UTF-8 characters, copied as they are, and everything else, escaped
 * byte by byte; a file's name is first converted from the locale's set.
 */
#include "platform/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/locale_charset.h"
#include "platform/utf8.h"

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
  // Four characters and the NUL: 0x9B gives \x9b.
  char out[5];
  std::snprintf(out, sizeof out, "\\x%02x", byte);
  return out;
}

// The length of the UTF-8 character at `i` when it is a printable one, or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
  const Utf8Char c = DecodeUtf8At(text, i);
  // C1 controls are well-formed UTF-8, so decoding alone lets them through: C2 9B is U+009B, and
  // comes out as \xc2\x9b.
  const bool c1_control = c.code >= 0x80 && c.code < 0xA0;
  return c1_control ? 0 : c.length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableSequence(text, i);
    if (length == 0) {
      out += Escaped(static_cast<unsigned char>(text[i]));
      // One byte only, so that a good character right after a bad byte is kept.
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string PrintableFileName(std::string_view name) {
  return Printable(FileNameText(name));
}

}  // namespace pm
