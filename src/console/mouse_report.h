// The terminal's mouse reports, as the key decoder meets them among the keys: the SGR form
// (CSI < button ; column ; row M, or m for a release), the one the program asks for, and the
// older forms a terminal may send all the same, X10 (CSI M and three bytes, each 32 over its
// value) and urxvt's (CSI button+32 ; column ; row M). Every report is taken whole and is
// never a key; only a press of the first button, without a motion or a wheel, is a click.
#pragma once

#include <optional>
#include <string_view>

namespace pm {

struct MouseReport {
  bool click = false;       // a press of the first button
  int column = 0, row = 0;  // 1-based, as the terminal counts its cells
};

// The report a whole sequence (ESC and all) is, if it is one.
std::optional<MouseReport> ReadMouseReport(std::string_view sequence);

}  // namespace pm
