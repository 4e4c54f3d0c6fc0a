// The triangles below code 32 that the screens draw as signs: the pointers of the selectors
// and of the run listing, the head marker over the tape and the editor's arrow keys.
#pragma once

#include <cstdint>

namespace pm {

inline constexpr std::uint8_t kSignRight = 16;  // ►
inline constexpr std::uint8_t kSignLeft = 17;   // ◄
inline constexpr std::uint8_t kSignUp = 30;     // ▲
inline constexpr std::uint8_t kSignDown = 31;   // ▼

// One sign as a text of its own, for a screen's fixed texts.
template <std::uint8_t Sign>
inline constexpr char kSignText[] = {static_cast<char>(Sign), '\0'};

}  // namespace pm
