// The glyphs the screens draw byte by byte: the triangles below code 32 that stand as signs
// (the pointers of the selectors and of the run listing, the head marker over the tape and
// the editor's arrow keys) and the single-line box drawing of frames and the tape.
#pragma once

#include <cstdint>

namespace pm {

inline constexpr std::uint8_t kSignRight = 16;  // ►
inline constexpr std::uint8_t kSignLeft = 17;   // ◄
inline constexpr std::uint8_t kSignUp = 30;     // ▲
inline constexpr std::uint8_t kSignDown = 31;   // ▼

inline constexpr std::uint8_t kBoxHorizontal = 196;   // ─
inline constexpr std::uint8_t kBoxVertical = 179;     // │
inline constexpr std::uint8_t kBoxTopLeft = 218;      // ┌
inline constexpr std::uint8_t kBoxTopRight = 191;     // ┐
inline constexpr std::uint8_t kBoxBottomLeft = 192;   // └
inline constexpr std::uint8_t kBoxBottomRight = 217;  // ┘
inline constexpr std::uint8_t kBoxTeeDown = 194;      // ┬
inline constexpr std::uint8_t kBoxTeeUp = 193;        // ┴
inline constexpr std::uint8_t kBoxTeeRight = 195;     // ├
inline constexpr std::uint8_t kBoxTeeLeft = 180;      // ┤

// One sign as a text of its own, for a screen's fixed texts.
template <std::uint8_t Sign>
inline constexpr char kSignText[] = {static_cast<char>(Sign), '\0'};

}  // namespace pm
