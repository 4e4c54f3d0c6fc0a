/*
 * Replays a benchmark's keys on a scripted console and compares screens. ReplayOnModel schedules
 * each key at its time, runs the whole program, then picks from the recorded key waits the one
 * that belongs to each key. FirstDifference checks that wait's screen against the one the terminal
 * showed, cell by cell through SameCell, and words the first mismatch.
 */
#include "model_replay.h"

#include <cstdio>
#include <utility>

#include "machine/state.h"
#include "platform/cp866.h"
#include "support/program_run.h"

namespace bench {

namespace {

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// A blinking cell may be caught in its dark half, drawn in its background colour; a blank
// shows no foreground at all.
bool SameCell(const TermCell& shown, const pm::Cell& model) {
  // The low four bits are the foreground, the next three the background: 0x1F is 15 on 1.
  const int fg = model.attr & 15, bg = (model.attr >> 4) & 7;
  const bool blinks = (model.attr & pm::kBlinkBit) != 0;
  const int shown_fg = pm::test::TextModeForeground(shown.look);
  const bool blank = shown.glyph == U' ' && !shown.look.underline;
  return shown.glyph == pm::GlyphOf(model.byte) && pm::test::TextModeBackground(shown.look) == bg &&
         (blank || shown_fg == fg || (blinks && shown_fg == bg));
}

std::string FirstDifference(const TermScreen& shown, const pm::TextScreen& model) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      // The terminal's rows and columns count from 0, the model's from 1.
      const TermCell& cell =
          shown[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const pm::Cell& expected = model.At(column, row);
      if (!SameCell(cell, expected))
        return "column " + std::to_string(column) + ", row " + std::to_string(row) + ": shows U+" +
               Hex(cell.glyph) + " in " + std::to_string(pm::test::TextModeForeground(cell.look)) +
               " on " + std::to_string(pm::test::TextModeBackground(cell.look)) + ", the model U+" +
               Hex(pm::GlyphOf(expected.byte)) + " in attribute " + Hex(expected.attr);
    }
  return "";
}

}  // namespace

ReplayResult ReplayOnModel(const std::vector<TimedKey>& keys) {
  pm::test::ScriptedConsole console;
  console.SetIdleLimitMs(60'000);
  for (const TimedKey& k : keys) console.At(k.at_ms).Press(k.key);
  pm::MachineState state;
  pm::test::RunWholeProgram(console, state);

  // A key with a scan code is read by two waits; the screen is the one before the first.
  std::vector<const pm::TextScreen*> before_key;
  bool scan_code_next = false;
  for (const auto* wait : console.KeyWaits()) {
    // Reading the flag also clears it, so exactly one wait is skipped after a key with a scan
    // code.
    if (std::exchange(scan_code_next, false)) continue;
    // Waits beyond the last key have no key to look up below.
    if (before_key.size() == keys.size()) break;
    scan_code_next = keys[before_key.size()].key.scan >= 0;
    before_key.push_back(&wait->screen);
  }
  ReplayResult result;
  for (std::size_t i = 0; i < before_key.size(); ++i) {
    // Counting goes on after a mismatch; a run with fewer waits than keys shows in keys_compared.
    ++result.keys_compared;
    const std::string difference = FirstDifference(keys[i].shown, *before_key[i]);
    if (difference.empty())
      ++result.keys_matching;
    else if (result.first_difference.empty())
      result.first_difference = "key " + std::to_string(i + 1) + ": " + difference;
  }
  return result;
}

}  // namespace bench
