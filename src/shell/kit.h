// The screen kit every screen is drawn with: frames, full-screen fills, one code per key and
// the two-item menu selectors. All of it draws in the colours the caller has set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "machine/context.h"

namespace pm {

// Selector results: row / 2 for Enter; these for the other keys.
inline constexpr int kSelectorHelp = 11;
inline constexpr int kSelectorEsc = 27;

// Where a two-item selector stands: its pointers in two columns, on the item rows from
// `first_row` to `last_row`, two apart.
struct SelectorPlace {
  int first_row, last_row;
  int left_column, right_column;
};
inline constexpr int kSelectorRowStep = 2;
inline constexpr SelectorPlace kItemSelector{10, 12, 25, 53};
inline constexpr SelectorPlace kSpeedSelector{14, 16, 48, 74};

// What F1 shows in a selector: a help screen of help/, which the caller names.
using HelpScreen = void (*)(Context&);

// A text at a screen position, for the fixed texts of a screen.
struct PlacedText {
  int column, row;
  std::string_view text;
};

void WriteAt(Context& ctx, int column, int row, std::string_view text);
void WritePlaced(Context& ctx, std::span<const PlacedText> texts);
void PutCharAt(Context& ctx, int column, int row, std::uint8_t byte);
void DrawFrame(Context& ctx, int left, int top, int right, int bottom);
// A blank in every cell, column by column, with `pause` ms after each column (0: none).
void FillScreen(Context& ctx, int pause);
// One code per key: a key without a character gives its scan code, so characters and scan
// codes are not told apart ("H" is Up, "P" Down, ";" F1, "K" Left, "M" Right).
std::uint8_t ReadKeyCode(Context& ctx);
// The two-item selectors: 5/6 (rows 10/12) or 7/8 (rows 14/16) for Enter, 11 after F1 has
// shown `help`, 27 for ESC.
int SelectItem(Context& ctx, HelpScreen help);
int SelectSpeed(Context& ctx, HelpScreen help);

// Menu results of SelectItem's menus: 1 and 2 for the items, 23 for ESC.
inline constexpr int kMenuFirstItem = 1;
inline constexpr int kMenuSecondItem = 2;
inline constexpr int kMenuEsc = 23;
// The menus' screen: blank, yellow on blue, without a box.
void PaintMenuScreen(Context& ctx);
// A blue screen with the yellow menu box of columns 20 to 60, rows 6 to 15, and its texts.
void DrawMenuScreen(Context& ctx, std::span<const PlacedText> texts);
// Draws a menu with `draw` and asks SelectItem under `help_context`, F1 showing `help`; after
// the help the menu is drawn anew and asked again. The menu result.
std::int16_t AskMenu(Context& ctx, int help_context, HelpScreen help, void (*draw)(Context&));

}  // namespace pm
