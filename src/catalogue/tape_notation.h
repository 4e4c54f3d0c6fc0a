// The tapes of a check as a teacher writes them: `v` a marked cell, `.` an empty one, `v*N`
// or `.*N` a run of N equal cells, and in the tape before the run one cell in brackets,
// `[v]` or `[.]`, the cell under the head. Pure code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct TapePicture {
  std::vector<bool> marked;  // the cells as written, left to right
  int head = -1;             // the bracketed cell's index; -1: none written
};

// The reach of a check's tape on either side of the start cell, as the machine's tape has.
inline constexpr int kPictureReach = 50;

// Reads a picture; on failure `error` says what is wrong. `brackets`: must the picture have
// its bracketed cell (1), may it (0), or must it not (-1).
bool ParseTapePicture(std::string_view text, int brackets, TapePicture& picture,
                      std::string& error);
// The picture in the same notation, runs of more than three equal cells written with `*N`.
std::string FormatTapePicture(const TapePicture& picture);

}  // namespace pm
