// The console in a browser tab, for the WebAssembly build. The page (web/screen.js) owns the
// grid of cells, the keyboard queue, the timers and the audio; this side keeps the screen
// model, sends the page only the cells that changed, and at every wait hands control back to
// the browser through Asyncify, so the program's own sequential code runs unchanged.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace pm {

// Thrown out of a wait when the page has asked for a fresh start (another catalogue was
// opened): it unwinds the running program back to the browser's main, which starts anew.
struct RestartWanted {};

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
  void TapeShown(const TapePlace& place, std::string_view said) override;

  // Shows the model's changed cells and the cursor now.
  void Flush();
  // The program has ended (with `fault` empty) or failed: the last screen stays, the page
  // offers a fresh start, and this returns at the first key typed after the offer.
  void AwaitRestart(std::string_view fault);

 protected:
  void Beep() override;

 private:
  // Waits as JsWait does, then throws RestartWanted if the page asked for a fresh start.
  void WaitOnPage(int ms, bool until_key);
  // Moves the keys the page has queued into `keys_` as the bytes a PC keyboard gives, and
  // the clicks as the keys they mean when the program blocks for a key (`waiting_key`).
  void TakeTypedKeys(bool waiting_key);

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
};

}  // namespace pm
