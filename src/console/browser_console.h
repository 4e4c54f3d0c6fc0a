// The console in a browser tab, for the WebAssembly build. The page (web/screen.js) owns the
// grid of cells, the keyboard queue, the timers and the audio; this side keeps the screen
// model, sends the page only the cells that changed, and at every wait hands control back to
// the browser through Asyncify, so the program's own sequential code runs unchanged.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/recording_cast.h"
#include "console/recording_replay.h"
#include "console/screen_painter.h"

namespace pm {

// Thrown out of a wait when the page has asked for a fresh start (another catalogue was
// opened): it unwinds the running program back to the browser's main, which starts anew.
struct RestartWanted {};

// A replay in the page stops before the program's end: asked to (ESC, the page's button), or
// the recording and the program part, or the recording has no more.
struct PageReplayStop {
  Replay::Verdict verdict;  // kSame when asked to
};
// A jump back to a marker: the program starts again, and runs without showing or waiting up
// to the key wait of turn `turn`.
struct PageReplayRestart {
  long turn;
};

class BrowserConsole : public Console {
 public:
  BrowserConsole();
  ~BrowserConsole() override;
  BrowserConsole(const BrowserConsole&) = delete;
  BrowserConsole& operator=(const BrowserConsole&) = delete;

  std::uint8_t WaitKey() override;
  bool KeyWaiting() override;
  void PauseMs(int ms) override;
  void StartTone(int hz) override;
  void StopTone() override;
  void ReadingNumber(bool reading) override;
  void MessageShown() override;
  void TapeShown(const TapePlace& place, PlaceWords words) override;

  // Shows the model's changed cells and the cursor now.
  void Flush();
  // The program has ended (with `fault` empty) or failed: the last screen stays, the page
  // offers a fresh start, and this returns at the first key typed after the offer.
  void AwaitRestart(std::string_view fault);

  // Every screen shown and every key goes to `recorder` from now on (nullptr: no more), the
  // screens as the bytes an xterm would be sent for them (src/console/recording_browser.cpp).
  void RecordInto(Recorder* recorder);
  Recorder* Recording() const { return recorder_; }
  // The keys come from `replay` from now on (nullptr: from the page again); the page's
  // replay controls steer it.
  void ReplayFrom(Replay* replay);
  // After a PageReplayRestart: a blank screen, the turns from the first, and no showing or
  // waiting until the key wait of `turn`.
  void RestartReplay(long turn);
  // Seconds on the page's clock since the recording began, the recordings' clock.
  double Seconds() const;

 protected:
  void Beep() override;

 private:
  // Waits as JsWait does, then throws RestartWanted if the page asked for a fresh start.
  void WaitOnPage(int ms, bool until_key);
  // Moves the keys the page has queued into `keys_` as the bytes a PC keyboard gives, and
  // the clicks as the keys they mean when the program blocks for a key (`waiting_key`).
  void TakeTypedKeys(bool waiting_key);
  // A recording's and a replay's part of each turn (src/console/recording_browser.cpp).
  void BeginTurn(bool key_wait);
  void RecordScreen();
  void ReplayKeyWait();
  // A pause of `ms` at the replay's speed, less the time the replay stood paused.
  void ReplayPause(double ms);
  // Waits up to `ms` (-1: no limit) for the page's replay controls, then obeys them;
  // `key_wait`: the program waits for a key here, and the page says its screen.
  void AwaitReplayCommands(int ms, bool key_wait);
  void ObeyReplayCommands();
  void TellReplayState() const;
  bool FastForward() const { return controls_.FastForward(); }

  std::deque<std::uint8_t> keys_;
  TextScreen::Cells shown_{};
  // The changed cells of a flush as the page takes them: index, code point, attribute.
  std::vector<int> changes_;
  bool shown_valid_ = false;
  int shown_cursor_ = -1;
  // Where the last pause should have ended, while pauses follow each other.
  bool pausing_ = false;
  double pause_end_ms_ = 0;
  bool any_click_a_key_ = false;

  Recorder* recorder_ = nullptr;
  std::unique_ptr<TerminalCodes> codes_;
  std::unique_ptr<ScreenPainter> painter_;
  double recording_start_ms_ = 0;
  Replay* replay_ = nullptr;
  ReplayControls controls_;
};

}  // namespace pm
