// The terminal console's part in recordings: the turns counted, and in a replay the keys fed
// at their turns, the recorded pace kept, and the keyboard steering the replay (Space pauses,
// Right goes on to the next key, + and - change the speed, [ and ] jump between markers, ESC
// ends it).
#include <algorithm>

#include "console/keys.h"
#include "console/terminal_console.h"

namespace pm {

namespace {

constexpr double kFastest = 16, kSlowest = 1.0 / 16;

}  // namespace

double TerminalConsole::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - started_).count();
}

void TerminalConsole::BeginTurn(bool key_wait) {
  if (recorder_) recorder_->BeginTurn();
  if (!replay_) return;
  replay_->BeginTurn();
  if (FastForward() && replay_->Turn() >= fast_until_) fast_until_ = -1;
  if (key_wait) return;  // its key comes after the recorded pause for thought
  const std::string due = replay_->TakeDueKeys();
  keys_.insert(keys_.end(), due.begin(), due.end());
  if (FastForward()) return;
  AwaitReplayKeys(Clock::now());
  if (replay_paused_ && !replay_step_) Flush();
  while (replay_paused_ && !replay_step_ && !FastForward()) AwaitReplayKeys(std::nullopt);
}

void TerminalConsole::RestartReplay(long turn) {
  Screen() = TextScreen{};
  replay_->Rewind();
  keys_.clear();
  beat_.reset();
  tone_.Stop();
  fast_until_ = turn;
}

// The screen the program shows at this key wait must be the recorded one; then the user's
// recorded pause for thought, at the replay's speed, and the key.
void TerminalConsole::ReplayKeyWait() {
  const Replay::Verdict verdict = replay_->AtKeyWait(Screen(), !keys_.empty());
  if (verdict.outcome != Replay::Outcome::kSame) {
    fast_until_ = -1;
    Flush();
    throw ReplayStop{verdict};
  }
  // A key already queued (typed ahead, a scan code) is no wait at all: nothing to hold.
  if (!FastForward() && keys_.empty()) {
    auto left = std::chrono::duration<double>(replay_->ThinkSeconds() / replay_speed_);
    auto last = Clock::now();
    while (!replay_step_ && !FastForward() && (replay_paused_ || left.count() > 0)) {
      if (replay_paused_) {
        AwaitReplayKeys(std::nullopt);
      } else {
        AwaitReplayKeys(last + std::chrono::duration_cast<Clock::duration>(left));
        left -= Clock::now() - last;
      }
      last = Clock::now();
    }
    replay_step_ = false;
  }
  const std::string due = replay_->TakeDueKeys();
  keys_.insert(keys_.end(), due.begin(), due.end());
}

// A pause keeps its length at the replay's speed, less the time the replay stood paused.
void TerminalConsole::ReplayPause(Clock::time_point deadline) {
  while (!FastForward()) {
    if (replay_paused_ && !replay_step_) {
      const auto held = Clock::now();
      AwaitReplayKeys(std::nullopt);
      deadline += Clock::now() - held;
      continue;
    }
    if (Clock::now() >= deadline) break;
    AwaitReplayKeys(deadline);
  }
}

// Waits as AwaitInput does, then obeys what the keyboard typed.
void TerminalConsole::AwaitReplayKeys(std::optional<Clock::time_point> until) {
  if (replay_keys_.empty()) AwaitInput(until);
  while (!replay_keys_.empty()) {
    const std::uint8_t key = replay_keys_.front();
    replay_keys_.pop_front();
    if (key == 0) {
      if (replay_keys_.empty()) break;  // its scan code is still on the way
      const std::uint8_t scan = replay_keys_.front();
      replay_keys_.pop_front();
      if (scan == kScanRight) replay_step_ = true;
      continue;
    }
    ObeyReplayKey(key);
  }
}

void TerminalConsole::ObeyReplayKey(std::uint8_t key) {
  switch (key) {
    case ' ':
      replay_paused_ = !replay_paused_;
      replay_step_ = false;
      break;
    case '+': replay_speed_ = std::min(kFastest, replay_speed_ * 2); break;
    case '-': replay_speed_ = std::max(kSlowest, replay_speed_ / 2); break;
    case kKeyEsc: throw ReplayStop{{Replay::Outcome::kSame}};
    // Pressed again during a jump, from where that jump goes.
    case ']':
      if (const auto turn = replay_->NextMarker(FastForward() ? fast_until_ : replay_->Turn()))
        fast_until_ = *turn;
      break;
    case '[':
      throw ReplayRestart{
          replay_->PreviousMarker(FastForward() ? fast_until_ : replay_->Turn()).value_or(1)};
    default: break;
  }
}

}  // namespace pm
