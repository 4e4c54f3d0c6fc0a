// The terminal console's part in recordings: the turns counted, and in a replay the keys fed
// at their turns, the recorded pace kept, and the keyboard steering the replay (Space pauses,
// Right goes on to the next key, + and - change the speed, [ and ] jump between markers, ESC
// ends it).
#include <algorithm>

#include "console/keys.h"
#include "console/terminal_console.h"

namespace pm {

double TerminalConsole::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - started_).count();
}

void TerminalConsole::BeginTurn(bool key_wait) {
  if (recorder_) recorder_->BeginTurn();
  if (!replay_) return;
  if (!controls_.BeginTurn(*replay_)) {
    Flush();
    throw ReplayStop{{Replay::Outcome::kRanOut}};
  }
  if (key_wait) return;  // its key comes after the recorded pause for thought
  const std::string due = replay_->TakeDueKeys();
  QueueKeys({{due, true}});  // as recorded: the buffer's drops are not in it
  if (FastForward()) return;
  AwaitReplayKeys(Clock::now());
  if (controls_.paused && !controls_.step) Flush();
  while (controls_.paused && !controls_.step && !FastForward()) AwaitReplayKeys(std::nullopt);
}

void TerminalConsole::RestartReplay(long turn) {
  Screen() = TextScreen{};
  replay_->Rewind();
  keys_.clear();
  typed_keys_ = 0;
  beat_.reset();
  tone_.Stop();
  controls_.fast_until = turn;
}

// The screen the program shows at this key wait must be the recorded one; then the user's
// recorded pause for thought, at the replay's speed, and the key.
void TerminalConsole::ReplayKeyWait() {
  const Replay::Verdict verdict = replay_->AtKeyWait(Screen(), !keys_.empty());
  if (verdict.outcome != Replay::Outcome::kSame) {
    controls_.fast_until = -1;
    Flush();
    throw ReplayStop{verdict};
  }
  // A key already queued (typed ahead, a scan code) is no wait at all: nothing to hold.
  if (!FastForward() && keys_.empty()) {
    auto left = std::chrono::duration<double>(replay_->ThinkSeconds() / controls_.speed);
    auto last = Clock::now();
    while (!controls_.step && !FastForward() && (controls_.paused || left.count() > 0)) {
      if (controls_.paused) {
        AwaitReplayKeys(std::nullopt);
      } else {
        AwaitReplayKeys(last + std::chrono::duration_cast<Clock::duration>(left));
        left -= Clock::now() - last;
      }
      last = Clock::now();
    }
    controls_.step = false;
  }
  const std::string due = replay_->TakeDueKeys();
  QueueKeys({{due, true}});  // as recorded: the buffer's drops are not in it
}

// A pause keeps its length at the replay's speed, less the time the replay stood paused.
void TerminalConsole::ReplayPause(Clock::time_point deadline) {
  while (!FastForward()) {
    if (controls_.paused && !controls_.step) {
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
      if (scan == kScanRight) ObeyReplayKey(ReplayControls::kStep);
      continue;
    }
    ObeyReplayKey(key);
  }
}

void TerminalConsole::ObeyReplayKey(int key) {
  const ReplayControls::Order order = controls_.Obey(key, *replay_);
  if (order.act == ReplayControls::Act::kStop) throw ReplayStop{{Replay::Outcome::kSame}};
  if (order.act == ReplayControls::Act::kRestart) throw ReplayRestart{order.turn};
}

}  // namespace pm
