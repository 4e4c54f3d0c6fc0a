/*
 * Turns bytes into timed key presses, runs the whole program on them and returns the first broken
 * rule as text. RunKeyStream queues all the keys first; the on_key_wait hook then calls
 * BrokenInvariant at each key wait. A finding leaves the running program as a Violation, which is
 * caught at the end and becomes the result.
 */
#include "support/key_stream.h"

#include <algorithm>
#include <stdexcept>

#include "support/program_run.h"
#include "support/scripted_console.h"

namespace pm::test {

namespace {

// RunWholeProgram catches only ScriptEnded, so a Violation passes through it to RunKeyStream.
struct Violation : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string BrokenTape(const MachineState& st) {
  for (int k = TapeCells::kFirst; k <= TapeCells::kLast; ++k)
    if (st.Tape[k] != MarkChar && st.Tape[k] != BlankChar)
      return "tape cell " + std::to_string(k) + " holds neither mark nor blank";
  return "";
}

// Every stored program below CurSlot with a name and an end position holds commands 1 to 6
// before its end position and no command at it.
std::string BrokenCatalogue(const MachineState& st) {
  // One past the last slot is allowed, as the loop below stops before CurSlot. Checking this first
  // keeps the loop inside the tables.
  if (st.CurSlot < 1 || st.CurSlot > decltype(st.ProgLen)::kLast + 1)
    return "CurSlot " + std::to_string(st.CurSlot) + " outside the catalogue";
  for (int slot = 1; slot < st.CurSlot; ++slot) {
    const int end = st.ProgLen[slot];
    if (st.ProgName[slot].empty() || end == 0) continue;
    if (end < 1 || end > kProgramSize)
      return "slot " + std::to_string(slot) + " ends outside 1..30";
    // With end = 4, positions 1 to 3 must hold commands and position 4 must hold 0.
    for (int p = 1; p < end; ++p)
      if (st.LibOp[slot][p] < OpLeft || st.LibOp[slot][p] > OpStop)
        return "slot " + std::to_string(slot) + " holds code " + std::to_string(st.LibOp[slot][p]) +
               " at " + std::to_string(p);
    if (st.LibOp[slot][end] != 0)
      return "slot " + std::to_string(slot) + " has a command at its end";
  }
  return "";
}

std::string BrokenScreen(const TextScreen& screen) {
  const Rect& w = screen.Window();
  if (w.left < 1 || w.top < 1 || w.right > kScreenColumns || w.bottom > kScreenRows ||
      w.left > w.right || w.top > w.bottom)
    return "window off the screen";
  if (screen.CursorColumn() < w.left || screen.CursorColumn() > w.right ||
      screen.CursorRow() < w.top || screen.CursorRow() > w.bottom)
    return "cursor outside the window";
  return "";
}

}  // namespace

std::string BrokenInvariant(const MachineState& st, const TextScreen& screen) {
  for (const std::string& broken : {BrokenTape(st), BrokenCatalogue(st), BrokenScreen(screen)})
    if (!broken.empty()) return broken;
  if (st.CurCmd < 0 || st.CurCmd > kProgramSize)
    return "the run reached command " + std::to_string(st.CurCmd);
  if (st.EnteredName.size() > kMaxTextLine) return "a name longer than the line input gives";
  return "";
}

std::string RunKeyStream(const std::uint8_t* data, std::size_t size) {
  ScriptedConsole con;
  con.RecordWaits(false);
  con.SetIdleLimitMs(kMaxGapMs);
  long at = 0;
  // A last byte without a partner is dropped: 5 bytes give 2 presses.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    // Gaps add up along the stream. A byte of 250 gives 10000 ms, and 255 would give 10200 but is
    // cut to 10000.
    at += std::min(data[i] * kGapStepMs, kMaxGapMs);
    con.At(at).Press(Key{data[i + 1]});
  }
  try {
    while (con.KeysLeft() > 0) {
      MachineState st;
      // Each run gets a fresh state while the console keeps its clock and remaining keys, so the
      // hook is set anew to refer to the current st.
      con.on_key_wait = [&] {
        const std::string broken = BrokenInvariant(st, con.Screen());
        if (!broken.empty()) throw Violation(broken);
      };
      if (!RunWholeProgram(con, st).returned) break;
    }
  } catch (const Violation& v) {
    return v.what();
  } catch (const std::out_of_range& e) {
    return std::string("index outside a table: ") + e.what();
  }
  return "";
}

}  // namespace pm::test
