// The one UTF-8 reader of the program, strict as the standard is: a character is refused
// when a continuation byte is missing or stray, when it is written longer than it needs to
// be, when it is a surrogate half or lies past U+10FFFF. The texts in the source, the
// catalogue files, the keys typed and the messages that quote a file all read through it.
#pragma once

#include <cstddef>
#include <string_view>

namespace pm {

struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;  // 0: the bytes at that place are no character
};

// How many bytes a character that begins with `lead` takes; 0 for a byte no character
// begins with.
constexpr std::size_t Utf8LengthOf(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character at `at` in `text`.
constexpr Utf8Char DecodeUtf8At(std::string_view text, std::size_t at) {
  const std::size_t length = Utf8LengthOf(static_cast<unsigned char>(text[at]));
  if (length == 0 || at + length > text.size()) return {};
  constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t c = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {};
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

// Whether `text` is UTF-8 throughout.
constexpr bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, at);
    if (c.length == 0) return false;
    at += c.length;
  }
  return true;
}

}  // namespace pm
