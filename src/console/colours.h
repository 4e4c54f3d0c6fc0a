// The sixteen colours of the PC text console by their palette's names, as SetForeground and
// SetBackground take them, and the blink a foreground can add.
#pragma once

namespace pm {

inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7;
inline constexpr int kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
                     kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
// Added to a foreground: the text blinks. A foreground above white blinks.
inline constexpr int kBlink = 128;

// The two the screens' prompts and light grey pages are written in. A background takes only
// the eight dark colours, so the white the screens ask for shows as light grey.
inline constexpr int kBlinkingBlack = kBlack + kBlink;
inline constexpr int kGreyBackground = kWhite;

}  // namespace pm
