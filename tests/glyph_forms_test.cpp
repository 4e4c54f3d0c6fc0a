#include "console/glyph_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_painter.h"
#include "platform/cp866.h"
#include "support/painter_fixture.h"

namespace pm {
namespace {

// A terminal of Latin-1: a character below 256 is its own byte, none else has a form.
std::string Latin1Form(char32_t c) {
  return c < 0x100 ? std::string(1, static_cast<char>(c)) : "";
}

constexpr char kXtermAcsc[] = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr char kOn[] = "\x1b(0", kOff[] = "\x1b(B";

// Each glyph by the set where it has one, else by the line-drawing set where the terminal
// has that (the double lines drawn single), else by a plain character like it, else "?".
TEST(GlyphForms, TheSetThenLineDrawingThenAPlainCharacter) {
  struct Case {
    std::uint8_t byte;
    std::string with_line_drawing;
    bool drawn;
    std::string without;
  };
  const auto with = MakeGlyphForms(Latin1Form, kXtermAcsc, kOn, kOff);
  const auto without = MakeGlyphForms(Latin1Form, "", "", "");
  for (const Case& c : {Case{'A', "A", false, "A"}, Case{218, "l", true, "+"},  // ┌
                        Case{196, "q", true, "-"}, Case{186, "x", true, "|"},   // ─ ║
                        Case{206, "n", true, "+"}, Case{177, "a", true, "#"},   // ╬ ▒
                        Case{248, "\xb0", false, "\xb0"},                       // ° in Latin-1
                        Case{16, ">", false, ">"},       // ►: xterm's set has no arrows
                        Case{0x9F, "?", false, "?"}}) {  // Я
    EXPECT_EQ(with->bytes[c.byte], c.with_line_drawing) << int{c.byte};
    EXPECT_EQ(with->line_drawing[c.byte], c.drawn) << int{c.byte};
    EXPECT_EQ(without->bytes[c.byte], c.without) << int{c.byte};
    EXPECT_FALSE(without->line_drawing[c.byte]) << int{c.byte};
  }
}

// The line-drawing set is switched on once for a run of lines and off before other glyphs;
// after every attribute is reset it is switched again, and the printed screen ends with it
// off.
TEST(GlyphForms, ThePainterSwitchesTheLineDrawingSetAtTheEdgesOfRuns) {
  test::XtermCodes codes;
  ScreenPainter painter(codes, ColourMode::kSixteen,
                        MakeGlyphForms(Latin1Form, kXtermAcsc, kOn, kOff));
  ShownCells cells;
  cells.fill({' ', 7, 0});
  const std::string_view frame = "┌──┐ ab │"_cp;
  for (std::size_t i = 0; i < frame.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(frame[i]), 7, 0};
  const std::string painted = painter.Paint(cells, 1, 2);
  EXPECT_NE(painted.find(std::string(kOn) + "lqqk" + kOff + " ab " + kOn + "x"), std::string::npos)
      << painted;
  EXPECT_EQ(painter.Paint(cells, 1, 2), "");
  const std::string printed = painter.PrintRows(cells);
  EXPECT_EQ(printed.rfind(kOff) + std::string_view(kOff).size() + 1, printed.size()) << printed;
}

}  // namespace
}  // namespace pm
