// The bytes the keyboard gives: characters as themselves, and for a key without a character
// a 0 followed by its PC scan code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pm {

inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEsc = 27;
inline constexpr std::uint8_t kKeySpace = 32;

inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;

// Keys typed while the program does not read them wait in a buffer of this many, as in a
// PC's BIOS; one more is dropped with a beep, as the BIOS beeps, and a key held down or a
// flood of bytes cannot pile up a backlog. The page is handed the same limit.
inline constexpr std::size_t kMaxTypedAheadKeys = 16;
// A paste arrives whole, past that buffer, up to this many keys: far more than any name or
// field takes or a whole program's entry needs, few enough that a paste of a whole file by
// mistake does not become minutes of keys. A longer one is refused whole, and said so.
inline constexpr std::size_t kMaxPasteKeys = 4096;

}  // namespace pm
