// The page's console in recordings, as the terminal's console is in its own
// (recording_terminal.cpp): the turns counted the same way, so that a key carries the same
// logical moment in the page and on a terminal; every screen shown painted by the terminal's
// own painter into the bytes an xterm would have been sent, so that any asciicast player
// shows a recording made in the page; and in a replay the keys fed at their turns, the
// recorded pace kept, and the page's replay controls (web/recording.js) steering it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/browser_console.h"
#include "console/keys.h"

// The page's side (web/recording.js).
// clang-format off
EM_JS(double, JsRecordingNow, (), { return PostMachinePage.now(); });
EM_JS(void, JsRecordingClock, (double start_ms), { PostMachineRecording.clockFrom(start_ms); });
// The next command of the replay's controls: a key as the terminal's replay takes it (Space,
// '+', '-', '[', ']', ESC, 'n' for Right), -1 for none.
EM_JS(int, JsReplayCommand, (), { return PostMachineRecording.takeCommand(); });
EM_JS(void, JsReplayState, (int paused, double speed), {
  PostMachineRecording.replayState(paused !== 0, speed);
});
// The replay stands paused at turn `turn` and waits for its controls.
EM_JS(void, JsReplayStands, (int turn), { PostMachineRecording.replayStands(turn); });
// clang-format on

namespace pm {

namespace {

constexpr int kNoCommand = -1;

// The sequences of an xterm (TERM=xterm-256color), the terminal a recording made in the page
// is played on: what curses would read from that terminal's entry.
class XtermCodes : public TerminalCodes {
 public:
  std::string MoveTo(int row, int column) const override {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  std::string MoveToColumn(int column) const override {
    return "\x1b[" + std::to_string(column) + "G";
  }
  std::string Foreground(int colour) const override {
    return colour < 8 ? "\x1b[3" + std::to_string(colour) + "m"
                      : "\x1b[9" + std::to_string(colour - 8) + "m";
  }
  std::string Background(int colour) const override {
    return "\x1b[4" + std::to_string(colour & 7) + "m";
  }
  std::string Bold() const override { return "\x1b[1m"; }
  std::string Reverse() const override { return "\x1b[7m"; }
  std::string Blink() const override { return "\x1b[5m"; }
  std::string Normal() const override { return "\x1b(B\x1b[m"; }
  std::string EraseRestOfRow() const override { return "\x1b[K"; }
  std::string EraseCells(int count) const override { return "\x1b[" + std::to_string(count) + "X"; }
  GlyphInsertion InsertGlyph() const override { return {"\x1b[4h", "\x1b[4l"}; }
  std::string DeleteRows(int count) const override { return "\x1b[" + std::to_string(count) + "M"; }
  std::string InsertRows(int count) const override { return "\x1b[" + std::to_string(count) + "L"; }
  // An xterm holds the wrap after the last column (xenl): the last cell does not scroll.
  bool ScrollsAtLastCell() const override { return false; }
};

}  // namespace

double BrowserConsole::Seconds() const {
  return (JsRecordingNow() - recording_start_ms_) / 1000;
}

void BrowserConsole::RecordInto(Recorder* recorder) {
  recorder_ = recorder;
  if (!recorder_) {
    painter_.reset();
    return;
  }
  recording_start_ms_ = JsRecordingNow();
  JsRecordingClock(recording_start_ms_);
  if (!codes_) codes_ = std::make_unique<XtermCodes>();
  painter_ = std::make_unique<ScreenPainter>(*codes_, ColourMode::kSixteen);
  painter_->Forget();
}

// A player's terminal blinks what the terminal's blink attribute marks: the page's own
// blinking, a toggle of the cells' halves, is no part of the stream.
void BrowserConsole::RecordScreen() {
  ShownCells shown;
  const TextScreen::Cells& cells = Screen().AllCells();
  std::transform(cells.begin(), cells.end(), shown.begin(), WithBlinkAttribute);
  recorder_->Output(Seconds(),
                    painter_->Paint(shown, Screen().CursorColumn(), Screen().CursorRow()));
}

void BrowserConsole::ReplayFrom(Replay* replay) {
  replay_ = replay;
  controls_.paused = controls_.step = false;
  controls_.speed = 1;
  controls_.fast_until = -1;
  if (replay_) TellReplayState();
}

void BrowserConsole::RestartReplay(long turn) {
  Screen() = TextScreen{};
  replay_->Rewind();
  keys_.clear();
  pausing_ = false;
  StopTone();
  controls_.fast_until = turn;
}

void BrowserConsole::BeginTurn(bool key_wait) {
  if (recorder_) recorder_->BeginTurn();
  if (!replay_) return;
  if (!controls_.BeginTurn(*replay_)) {
    Flush();
    throw PageReplayStop{{Replay::Outcome::kRanOut}};
  }
  if (key_wait) return;  // its key comes after the recorded pause for thought
  const std::string due = replay_->TakeDueKeys();
  keys_.insert(keys_.end(), due.begin(), due.end());
  if (FastForward()) return;
  ObeyReplayCommands();
  if (controls_.paused && !controls_.step) Flush();
  while (controls_.paused && !controls_.step && !FastForward()) {
    JsReplayStands(static_cast<int>(replay_->Turn()));
    AwaitReplayCommands(-1, false);
  }
}

// The screen the program shows at this key wait must be the recorded one; then the user's
// recorded pause for thought, at the replay's speed, and the key.
void BrowserConsole::ReplayKeyWait() {
  const Replay::Verdict verdict = replay_->AtKeyWait(Screen(), !keys_.empty());
  if (verdict.outcome != Replay::Outcome::kSame) {
    controls_.fast_until = -1;
    Flush();
    throw PageReplayStop{verdict};
  }
  // A key already queued (typed ahead, a scan code) is no wait at all: nothing to hold.
  if (!FastForward() && keys_.empty()) {
    // At least one wait, however short the thought: the page says the screen to a screen
    // reader at a wait for a key, and paints it.
    double left = replay_->ThinkSeconds() * 1000 / controls_.speed;
    double last = JsRecordingNow();
    do {
      if (controls_.paused) JsReplayStands(static_cast<int>(replay_->Turn()));
      AwaitReplayCommands(controls_.paused ? -1 : static_cast<int>(std::ceil(std::max(0.0, left))),
                          true);
      left -= JsRecordingNow() - last;
      last = JsRecordingNow();
    } while (!controls_.step && !FastForward() && (controls_.paused || left > 0));
    controls_.step = false;
  }
  const std::string due = replay_->TakeDueKeys();
  keys_.insert(keys_.end(), due.begin(), due.end());
}

void BrowserConsole::ReplayPause(double ms) {
  double deadline = JsRecordingNow() + ms / controls_.speed;
  while (!FastForward()) {
    if (controls_.paused && !controls_.step) {
      JsReplayStands(static_cast<int>(replay_->Turn()));
      const double held = JsRecordingNow();
      AwaitReplayCommands(-1, false);
      deadline += JsRecordingNow() - held;
      continue;
    }
    const double left = deadline - JsRecordingNow();
    if (left <= 0) break;
    AwaitReplayCommands(static_cast<int>(std::ceil(left)), false);
  }
}

void BrowserConsole::AwaitReplayCommands(int ms, bool key_wait) {
  // A key typed is no key of the program's here: left queued, it would end every wait at once.
  TakeTypedKeys(false);
  WaitOnPage(ms, key_wait);
  ObeyReplayCommands();
}

void BrowserConsole::ObeyReplayCommands() {
  bool changed = false;
  for (int command = JsReplayCommand(); command != kNoCommand; command = JsReplayCommand()) {
    changed = true;
    const ReplayControls::Order order = controls_.Obey(command, *replay_);
    if (order.act == ReplayControls::Act::kStop) throw PageReplayStop{{Replay::Outcome::kSame}};
    if (order.act == ReplayControls::Act::kRestart) throw PageReplayRestart{order.turn};
  }
  if (changed) TellReplayState();
}

void BrowserConsole::TellReplayState() const {
  JsReplayState(controls_.paused ? 1 : 0, controls_.speed);
}

}  // namespace pm
