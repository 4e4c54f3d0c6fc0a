#include "platform/cp866.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

// The conversion is done by the compiler: these hold or the tests do not build.
static_assert("Ааб"_cp == "\x80\xA0\xA1");
static_assert("рсЁё"_cp == "\xE0\xE1\xF0\xF1");
static_assert("─│┌┐└┘┬┴├┤"_cp == "\xC4\xB3\xDA\xBF\xC0\xD9\xC2\xC1\xC3\xB4");
static_assert("►◄▲▼"_cp == "\x10\x11\x1E\x1F");
static_assert("p"_cp == "\x70", "a Latin p stays a Latin p");
static_assert("\r\n"_cp == "\x0D\x0A");
static_assert(""_cp.empty());

TEST(Cp866, EveryByteHasAGlyphThatMapsBack) {
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(Cp866ByteOf(GlyphOf(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(GlyphOf(0), U' ');
}

TEST(Cp866, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(Cp866ByteOf(U'€'), -1);
  EXPECT_EQ(Cp866ByteOf(U'ç'), -1);
  EXPECT_EQ(Cp866ByteOf(U'\x7F'), -1);
}

TEST(Cp866, Utf8OfBytes) {
  EXPECT_EQ(Cp866ToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2 v"), "Привет v");
}

}  // namespace
}  // namespace pm
