/*
 * Runs DecodeUtf8At and IsUtf8 over one table of well-formed characters, one to four bytes long,
 * and of sequences to refuse. A refusal is length 0 with code 0.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pm {
namespace {

// Readable at compile time too, as the program's own texts are.
static_assert(DecodeUtf8At("Ж", 0).code == U'Ж');
// These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
static_assert(!IsUtf8("\xed\xa0\x80"));

struct Case {
  const char* what;
  std::string bytes;
  char32_t code;  // 0 when no character
  std::size_t length;
};

TEST(Utf8, ReadsCharactersAndRefusesWhatIsNone) {
  const Case cases[] = {
      {"ASCII", "A", U'A', 1},
      {"two bytes", "Ж", U'Ж', 2},
      {"three bytes", "─", U'─', 3},
      {"four bytes", "\xf0\x9f\x98\x80", 0x1F600, 4},
      {"the last code point", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"a continuation byte alone", "\x80", 0, 0},
      {"an overlong slash in two bytes", "\xc0\xaf", 0, 0},
      {"an overlong NUL in three bytes", "\xe0\x80\x80", 0, 0},
      {"an overlong Ж in four bytes", "\xf0\x80\x90\x96", 0, 0},
      {"a surrogate half", "\xed\xa0\x80", 0, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"cut short by the end", "\xd0", 0, 0},
      {"cut short by a letter",
       "\xe2\x94"
       "A",
       0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char got = DecodeUtf8At(c.bytes, 0);
    EXPECT_EQ(got.length, c.length) << c.what;
    EXPECT_EQ(static_cast<std::uint32_t>(got.code), c.code) << c.what;
    // A row holds at most one character, so its bytes are valid exactly when that character spans
    // them all; a refused row has length 0 against at least one byte.
    EXPECT_EQ(IsUtf8(c.bytes), c.length == c.bytes.size()) << c.what;
  }
}

}  // namespace
}  // namespace pm
