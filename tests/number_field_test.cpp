/*
 * Covers the step from typed text to a 16-bit number, first on plain strings and then through the
 * field that reads keys. The field tests script keys on a console, call ReadNumberField and check
 * the stored value, the two ending flags, the echo on the screen and the time spent. A script has
 * to bring the read to an end: Space and ESC do so at once, while Enter on a bad number in kinds 1
 * to 3 shows an error and starts the field over.
 */
#include "entry/number_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "support/by_name.h"
#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm {
namespace {

using test::Compose;
using test::Key;
using test::RowText;
using test::ScriptedConsole;

struct ParseCase {
  const char* name;
  std::string text;
  std::optional<std::int16_t> value;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class Parse : public testing::TestWithParam<ParseCase> {};

// A sign may come first, and $ after it marks hexadecimal. At least one digit must follow, and
// nothing else may stand in the text, not even a leading space.
TEST_P(Parse, TextToWord) {
  EXPECT_EQ(ParseFieldNumber(GetParam().text), GetParam().value);
}

// Accepted values keep their low 16 bits, read as signed: 32768 becomes -32768, and 65541 becomes
// 65541 - 65536 = 5. Decimal stops at 2147483647, while hexadecimal may fill all 32 bits, so
// $FFFFFFFF gives -1. Size decides rather than digit count: $000000001 passes with nine digits and
// $100000000 does not.
INSTANTIATE_TEST_SUITE_P(
    NumberField, Parse,
    testing::Values(
        ParseCase{"Plain", "17", 17}, ParseCase{"MinusZero", "-0", 0}, ParseCase{"Plus", "+5", 5},
        ParseCase{"HexUpper", "$1F", 31}, ParseCase{"HexLower", "$1f", 31},
        ParseCase{"NegativeHex", "-$10", -16}, ParseCase{"Word32768", "32768", -32768},
        ParseCase{"Word65535", "65535", -1}, ParseCase{"Word65541", "65541", 5},
        ParseCase{"Max32", "2147483647", -1}, ParseCase{"Above32", "2147483648", std::nullopt},
        ParseCase{"HexAllOnes", "$FFFFFFFF", -1}, ParseCase{"HexLeadingZeros", "$000000001", 1},
        ParseCase{"HexNineDigits", "$100000000", std::nullopt},
        ParseCase{"TrailingLetter", "12a", std::nullopt},
        ParseCase{"InnerSign", "1-2", std::nullopt}, ParseCase{"Empty", "", std::nullopt},
        ParseCase{"SignAlone", "-", std::nullopt}, ParseCase{"DollarAlone", "$", std::nullopt},
        ParseCase{"SignDollar", "+$", std::nullopt},
        ParseCase{"HexWithoutDollar", "1F", std::nullopt},
        ParseCase{"Backspace", "7\b3", std::nullopt}, ParseCase{"Spaces", " 5", std::nullopt},
        ParseCase{"TwoSigns", "--5", std::nullopt},
        ParseCase{"LongDigits", std::string(255, '9'), std::nullopt}),
    test::ByName());

struct Field : testing::Test {
  ScriptedConsole con;
  MachineState st;
  Context ctx{con, st};
  // No test expects 99, so it gives away a read that never wrote its result.
  std::int16_t target = 99;

  void Read(int kind, int row = 1) {
    // Entry row 1 lies on screen row 9, where the tests that look at the echo put the cursor.
    st.EntryRow = static_cast<std::int16_t>(row);
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { ReadNumberField(ctx, kind, target); }));
  }
};

TEST_F(Field, EnterOnANumberStoresItAndEchoesEveryByte) {
  con.MoveCursor(15, 9);
  con.Type("-$1f").Press(test::kEnter);
  Read(kOpCodeField);
  EXPECT_EQ(target, -31);
  EXPECT_FALSE(st.EntryEnded);
  EXPECT_FALSE(st.ProgAborted[st.CurSlot]);
  EXPECT_EQ(RowText(con.Screen(), 9), Compose({{15, "-$1f"}}));
  EXPECT_EQ(con.Screen().CursorColumn(), 1) << "Enter is echoed as a carriage return";
}

TEST_F(Field, SpaceEndsTheInputDroppingWhatWasTyped) {
  con.Type("12 ");
  Read(kOpCodeField);
  // Space stores 0, neither the 12 typed nor the value held before.
  EXPECT_EQ(target, 0);
  EXPECT_TRUE(st.EntryEnded);
  EXPECT_FALSE(st.ProgAborted[1]);
}

TEST_F(Field, EscAbandonsTheProgram) {
  // Slot 7 shows that the abandoned mark goes to the current slot, and EntryEnded is set
  // beforehand to show that ESC clears it.
  st.CurSlot = 7;
  st.EntryEnded = true;
  con.Type("12").Press(test::kEsc);
  Read(kFirstAddressField);
  EXPECT_EQ(target, 0);
  EXPECT_TRUE(st.ProgAborted[7]);
  EXPECT_FALSE(st.EntryEnded);
}

TEST_F(Field, SpaceOrEscFirstEchoNothing) {
  con.MoveCursor(28, 9);
  con.Press(test::kSpace);
  Read(kFirstAddressField);
  EXPECT_TRUE(st.EntryEnded);
  con.Press(test::kEsc);
  Read(kFirstAddressField);
  EXPECT_TRUE(st.ProgAborted[1]);
  EXPECT_EQ(RowText(con.Screen(), 9), Compose({}));
}

TEST_F(Field, NotANumberShowsTheErrorAtTheFieldsColumnAndReadsAgain) {
  // The wipe covers seven columns: what was echoed beyond them stays.
  struct Case {
    int kind, row, column;
    std::string typed, left;  // left: what stays from the eighth column on
  };
  for (const Case& c :
       {Case{1, 1, 15, "12a", ""}, Case{2, 3, 28, "12a", ""}, Case{3, 10, 31, "12a", ""},
        Case{1, 2, 15, "1234567ab", "ab"}, Case{3, 4, 31, "7654321x", "x"}}) {
    ScriptedConsole con;
    MachineState st;
    Context ctx{con, st};
    st.EntryRow = static_cast<std::int16_t>(c.row);
    const int screen_row = c.row + 8;
    con.MoveCursor(c.column, screen_row);
    con.Type(c.typed).Press(test::kEnter).Type("4").Press(test::kEnter);
    std::int16_t target = 0;
    ReadNumberField(ctx, c.kind, target);
    EXPECT_EQ(target, 4);
    const auto& waits = con.Waits();
    // The first pause among the waits is the error's; its snapshot still holds the message, which
    // is wiped before the second number is read.
    const auto error = std::find_if(waits.begin(), waits.end(), [](const auto& w) {
      return w.kind == ScriptedConsole::WaitKind::Pause;
    });
    ASSERT_NE(error, waits.end());
    EXPECT_EQ(error->ms, 1000);
    // The message covers six columns, so 1234567ab turns into ОШИБКА7ab; the wipe then clears the
    // 7 as well and leaves ab. min keeps substr from throwing on a text shorter than six, such as
    // 12a.
    EXPECT_EQ(
        RowText(error->screen, screen_row),
        Compose({{c.column, "ОШИБКА" + c.typed.substr(std::min<std::size_t>(6, c.typed.size()))}}))
        << "kind " << c.kind;
    EXPECT_EQ(RowText(con.Screen(), screen_row), Compose({{c.column, "4"}, {c.column + 7, c.left}}))
        << c.typed;
  }
}

TEST_F(Field, EnterAloneIsNotANumber) {
  con.Press(test::kEnter).Type("6").Press(test::kEnter);
  Read(kOpCodeField);
  EXPECT_EQ(target, 6);
  // Keys typed ahead cost no time, so the clock shows exactly one error pause.
  EXPECT_EQ(con.Now(), 1000);
}

TEST_F(Field, BackspaceIsEchoedAndKeptSoTheTextIsNotANumber) {
  con.MoveCursor(15, 9);
  con.Type("7").Press(test::kBackspace).Type("3").Press(test::kEnter);
  con.Type("3").Press(test::kEnter);
  Read(kOpCodeField);
  EXPECT_EQ(con.Now(), 1000) << "7, Backspace, 3 got the error";
  EXPECT_EQ(target, 3);
}

TEST_F(Field, KeysWithoutACharacterAreTwoBytesOfText) {
  // Right arrives as 0 and 77, so the text holds two bytes and neither is a digit.
  con.Press(test::kRight).Press(test::kEnter).Type("2").Press(test::kEnter);
  Read(kOpCodeField);
  EXPECT_EQ(con.Now(), 1000);
  EXPECT_EQ(target, 2);
}

TEST_F(Field, OtherKindsEndOnTheFirstEnter) {
  con.Type("xyz").Press(test::kEnter);
  // Kinds 1 to 3 would show the error for this text and ask again; kind 4 stores 0 and returns.
  Read(4);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(con.Waits().size(), 4u) << "four key waits and no error pause";
}

TEST_F(Field, ThreeHundredDigitsAreAllEchoedButOnly255Kept) {
  con.MoveCursor(1, 9);
  con.Type(std::string(300, '1')).Press(test::kEnter);
  Read(5);  // no error message, so the echo stays to be looked at
  EXPECT_EQ(target, 0) << "255 digits are above the 32-bit limit";
  const TextScreen& s = con.Screen();
  // From column 1, 240 of the 300 digits fill rows 9 to 11 and the other 60 land on row 12.
  EXPECT_EQ(RowText(s, 9), test::Padded(std::string(80, '1')));
  EXPECT_EQ(RowText(s, 12), test::Padded(std::string(60, '1')));
}

// A digit after the first 255 bytes is echoed but is no part of the number.
TEST(NumberField, OnlyTheFirst255BytesCount) {
  struct Case {
    int zeros;
    std::int16_t value;
  };
  // 254 zeros and the 5 make exactly 255 bytes, so the value is 5; after 255 zeros the 5 is byte
  // 256 and the value stays 0.
  for (const Case c : {Case{254, 5}, Case{255, 0}}) {
    ScriptedConsole field_con;
    MachineState field_st;
    Context field_ctx{field_con, field_st};
    field_con.Type(std::string(static_cast<std::size_t>(c.zeros), '0') + "5").Press(test::kEnter);
    std::int16_t value = 99;
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { ReadNumberField(field_ctx, 5, value); }));
    EXPECT_EQ(value, c.value) << c.zeros << " zeros, then 5";
  }
}

}  // namespace
}  // namespace pm
