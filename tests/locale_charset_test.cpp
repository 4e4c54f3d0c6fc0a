#include "platform/locale_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

// The locale's set is the program's one global setting: each test sets its own and puts
// UTF-8 back.
class LocaleCharsetTest : public testing::Test {
 protected:
  ~LocaleCharsetTest() override { SetLocaleCharset(""); }
};

TEST_F(LocaleCharsetTest, Utf8IsLeftAsItIs) {
  SetLocaleCharset("");
  EXPECT_EQ(LocaleFormOf(U'─'), "─");
  EXPECT_EQ(ToLocaleText("код \xff"), "код \xff");
  LocaleInput input;
  EXPECT_EQ(input.Decode("Зa\x1b[A"), "Зa\x1b[A");
}

TEST_F(LocaleCharsetTest, GlyphsInKoi8rOrNone) {
  SetLocaleCharset("KOI8-R");
  struct Case {
    char32_t glyph;
    std::string form;
  };
  for (const Case& c : {Case{U'─', "\x80"}, Case{U'┌', "\x82"}, Case{U'Я', "\xf1"},
                        Case{U'ё', "\xa3"}, Case{U'A', "A"}, Case{U'►', ""}, Case{U'☺', ""}})
    EXPECT_EQ(LocaleFormOf(c.glyph), c.form) << static_cast<unsigned>(c.glyph);
}

// What the set lacks, and bytes that are no UTF-8, come out as "?", the rest converted.
TEST_F(LocaleCharsetTest, MessagesInKoi8r) {
  SetLocaleCharset("KOI8-R");
  EXPECT_EQ(ToLocaleText("postmachine: код 7"), "postmachine: \xcb\xcf\xc4 7");
  EXPECT_EQ(ToLocaleText("Я一Я"), "\xf1?\xf1");
  EXPECT_EQ(ToLocaleText("Я\xffЯ"), "\xf1?\xf1");
}

// Keys typed: the sequences' ASCII as it is, the letters as UTF-8, a character cut between
// two reads given once it is whole, a byte of no character dropped.
TEST(LocaleInput, DecodesWhatIsTyped) {
  struct Case {
    const char* charset;
    std::vector<std::string> reads;
    std::string decoded;
  };
  const Case cases[] = {
      {"KOI8-R", {"\xfa\xc1\xc4\xc1\xde\xc1", "\x1b[B\r"}, "Задача\x1b[B\r"},
      {"ISO-8859-1", {"\xe9\x9b"}, "é\xc2\x9b"},  // 0x9B a C1 control, CSI, as the decoder reads it
      {"CP1251", {"\xdf", "\x98", "\xff"}, "Яя"},  // 0x98 is no character of CP1251
      {"EUC-JP", {"a\xa4", "\xa2", "b"}, "aあb"},
  };
  for (const Case& c : cases) {
    LocaleInput input(c.charset);
    std::string decoded;
    for (const std::string& read : c.reads) decoded += input.Decode(read);
    EXPECT_EQ(decoded, c.decoded) << c.charset;
  }
}

}  // namespace
}  // namespace pm
