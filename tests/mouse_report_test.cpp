// Mouse reports among the keys: every form is taken whole, none turns into a key, and only a
// press of the first button is a click, at the cell the report names.
#include "console/mouse_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace pm {
namespace {

using namespace std::string_literals;

struct Case {
  const char* name;
  std::string bytes;
  std::string keys;        // what the decoder gives as keys
  std::vector<int> click;  // column, row of the one click; empty: none
};

// X10's bytes: 32 over the button, column and row.
std::string X10(int button, int column, int row) {
  return "\x1b[M"s + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

const Case kCases[] = {
    {"SgrPress", "\x1b[<0;12;5M", "", {12, 5}},
    {"SgrPressWithCtrlAndShift", "\x1b[<20;3;4M", "", {3, 4}},
    {"SgrRelease", "\x1b[<0;12;5m", "", {}},
    {"SgrMiddleAndRight", "\x1b[<1;2;3M\x1b[<2;2;3M", "", {}},
    {"SgrMotionWithTheButtonHeld", "\x1b[<32;40;10M", "", {}},
    {"SgrWheel", "\x1b[<64;40;10M\x1b[<65;40;10M", "", {}},
    {"SgrFarColumn", "\x1b[<0;300;25M", "", {300, 25}},
    {"SgrBetweenKeys", "a\x1b[<0;1;1Mb", "ab", {1, 1}},
    {"SgrSplitAnywhere", "\x1b[<0;7", "", {}},
    {"SgrTwoNumbersOnly", "\x1b[<0;1M", "", {}},
    {"X10Press", X10(0, 80, 25), "", {80, 25}},
    {"X10Release", X10(3, 10, 10), "", {}},
    {"X10Wheel", X10(64, 10, 10), "", {}},
    {"X10ThenAKey", X10(0, 5, 6) + "q", "q", {5, 6}},
    {"X10FarColumnAsAHighByte", X10(0, 200, 3), "", {200, 3}},
    {"UrxvtPress", "\x1b[32;14;9M", "", {14, 9}},
    {"UrxvtRelease", "\x1b[35;14;9M", "", {}},
    {"InAPasteNoClick", "\x1b[200~x\x1b[<0;1;1My\x1b[201~", "xy", {}},
    {"AltBeforeAReportIsNoClick", "\x1b\x1b[<0;1;1M", "", {}},
    {"MouseModeAnswerIsNoKey", "\x1b[?1006;2$y", "", {}},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class MouseReports : public testing::TestWithParam<Case> {};

TEST_P(MouseReports, AreNeverKeysAndOnlyPressesClick) {
  const Case& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.bytes);
  if (decoder.Pending()) decoder.TimeOut();
  EXPECT_EQ(decoder.TakeKeys(), c.keys);
  const std::vector<MouseReport> clicks = decoder.TakeClicks();
  if (c.click.empty()) {
    EXPECT_TRUE(clicks.empty());
  } else {
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0].click);
    EXPECT_EQ(clicks[0].column, c.click[0]);
    EXPECT_EQ(clicks[0].row, c.click[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, MouseReports, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte by byte, as a slow link brings it, a report is the same report.
TEST(MouseReportsByteByByte, AreTheSameReports) {
  for (const Case& c : kCases) {
    KeyDecoder decoder;
    for (char b : c.bytes) decoder.Feed(static_cast<std::uint8_t>(b));
    if (decoder.Pending()) decoder.TimeOut();
    EXPECT_EQ(decoder.TakeKeys(), c.keys) << c.name;
    EXPECT_EQ(decoder.TakeClicks().size(), c.click.size() / 2) << c.name;
  }
}

TEST(MouseModeAnswer, IsTakenAsTheTerminalsAnswer) {
  for (const auto& [answer, known] : {std::pair{"\x1b[?1006;1$y", true},
                                      {"\x1b[?1006;2$y", true},
                                      {"\x1b[?1006;0$y", false},
                                      {"\x1b[?1006;4$y", false},
                                      {"\x1b[?1000;1$y", false}}) {
    KeyDecoder decoder;
    decoder.Feed(std::string_view(answer));
    const std::vector<TerminalAnswer> answers = decoder.TakeAnswers();
    EXPECT_EQ(answers.size() == 1 && answers[0] == TerminalAnswer::kSgrMouseKnown, known) << answer;
    EXPECT_EQ(decoder.TakeKeys(), "");
  }
}

}  // namespace
}  // namespace pm
