/*
 * Steps through a parsed recording beside the program being run again, and tells the console which
 * keys to feed and whether the two still agree. Turns, not seconds, decide both: TakeDueKeys hands
 * out keys up to the current turn, and AtKeyWait checks the screen against the next recorded wait.
 * At a key wait AtKeyWait must come before TakeDueKeys, since it looks for the key among those not
 * yet taken. ReplayControls turns the viewer's commands into pace, jumps and restarts.
 */
#include "console/recording_replay.h"

#include <algorithm>

namespace pm {

void Replay::Rewind() {
  turn_ = 0;
  next_key_ = 0;
  next_wait_ = 0;
  think_ = 0;
}

std::string Replay::TakeDueKeys() {
  std::string due;
  // Relies on keys being in turn order: with keys at turns 3, 3 and 5, turn 4 yields the first
  // two.
  while (next_key_ < recording_.keys.size() && recording_.keys[next_key_].turn <= turn_)
    due += recording_.keys[next_key_++].bytes;
  return due;
}

bool Replay::PastItsEnd() const {
  // Exit code 0 closes the recording; 130 counts as a signal and does not.
  const bool closed = recording_.ended && recording_.end_code < 128;
  return !closed && turn_ > recording_.last_turn;
}

Replay::Verdict Replay::AtKeyWait(const TextScreen& screen, bool key_queued) {
  const auto& waits = recording_.waits;
  if (next_wait_ >= waits.size()) {
    // No wait recorded here: the recording was cut short or ended by a signal before it, or
    // the program waits where it did not.
    if (!recording_.ended || recording_.end_code >= 128) return {Outcome::kRanOut};
    return AtEnd();
  }
  const RecordedWait& wait = waits[next_wait_];
  if (wait.turn != turn_ || wait.digest != ScreenDigest(screen))
    return {Outcome::kParted, wait.line, wait.seconds};
  ++next_wait_;
  think_ = 0;
  if (key_queued) return {Outcome::kSame, wait.line, wait.seconds};
  const auto& keys = recording_.keys;
  if (next_key_ >= keys.size() || keys[next_key_].turn != turn_) {
    // The recording has no key for this wait: its end, unless a key is missing.
    if (next_key_ >= keys.size() && (!recording_.ended || recording_.end_code >= 128))
      return {Outcome::kRanOut, wait.line, wait.seconds};
    return {Outcome::kParted, wait.line, wait.seconds};
  }
  // A wait at 2.0 s with its key at 3.5 s gives 1.5; a key stamped earlier than its wait gives 0.
  think_ = std::max(0.0, keys[next_key_].seconds - wait.seconds);
  return {Outcome::kSame, wait.line, wait.seconds};
}

Replay::Verdict Replay::AtEnd() const {
  if (next_wait_ < recording_.waits.size()) {
    const RecordedWait& wait = recording_.waits[next_wait_];
    return {Outcome::kParted, wait.line, wait.seconds};
  }
  if (next_key_ < recording_.keys.size())
    return {Outcome::kParted, 0, recording_.keys[next_key_].seconds};
  return {recording_.ended ? Outcome::kSame : Outcome::kRanOut};
}

bool ReplayControls::BeginTurn(Replay& replay) {
  replay.BeginTurn();
  if (replay.PastItsEnd()) {
    fast_until = -1;
    return false;
  }
  if (FastForward() && replay.Turn() >= fast_until) fast_until = -1;
  return true;
}

ReplayControls::Order ReplayControls::Obey(int command, const Replay& replay) {
  constexpr double kFastest = 16, kSlowest = 1.0 / 16;
  constexpr int kEsc = 27;
  // Repeated jumps add up: at turn 4 with markers at 10 and 20, a second ] moves the target from
  // 10 to 20.
  const long from = FastForward() ? fast_until : replay.Turn();
  switch (command) {
    case ' ':
      paused = !paused;
      step = false;
      break;
    case kStep: step = true; break;
    case '+': speed = std::min(kFastest, speed * 2); break;
    case '-': speed = std::max(kSlowest, speed / 2); break;
    case kEsc: return {Act::kStop};
    case ']':
      if (const auto turn = replay.NextMarker(from)) fast_until = *turn;
      break;
    case '[': return {Act::kRestart, replay.PreviousMarker(from).value_or(1)};
    default: break;
  }
  return {};
}

std::optional<long> Replay::NextMarker(long turn) const {
  for (const RecordedMarker& marker : recording_.markers)
    if (marker.turn > turn) return marker.turn;
  return std::nullopt;
}

std::optional<long> Replay::PreviousMarker(long turn) const {
  std::optional<long> found;
  // The last match is the nearest only because markers are in turn order.
  for (const RecordedMarker& marker : recording_.markers)
    if (marker.turn < turn) found = marker.turn;
  return found;
}

}  // namespace pm
