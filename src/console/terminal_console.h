// The console on a real terminal, through ncursesw. The screen model is shown only when the
// program waits, and only the cells that changed are sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <stdexcept>

#include "console/console.h"
#include "console/tone_output.h"

namespace pm {

// The program must stop now: a signal, or the terminal went away. `code` is the exit code.
struct TerminalExit {
  int code;
};

struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalConsole : public Console {
 public:
  // Takes over the terminal; throws TerminalError when it cannot.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  std::uint8_t WaitKey() override;
  bool KeyWaiting() override;
  void PauseMs(int ms) override;
  void StartTone(int hz) override;
  void StopTone() override;

  // Gives the terminal back; with `keep_screen` the last screen stays visible in it.
  void Close(bool keep_screen);

 protected:
  void Beep() override;

 private:
  using Clock = std::chrono::steady_clock;

  void Flush();
  void DrawCell(int column, int row, const Cell& cell);
  void OnResize();
  // Waits up to `timeout_ms` (-1: no limit) for input and decodes what came; also keeps the
  // blinking cells blinking and answers signals and resizes.
  void AwaitInput(int timeout_ms);
  void DecodeAvailable();
  void DecodeKey(int status, wint_t key);
  void DropEscapeSequence();
  void PrintFinalScreen() const;
  int UntilBlinkToggle() const;

  std::deque<std::uint8_t> keys_;
  TextScreen::Cells shown_{};
  bool shown_valid_ = false;
  bool too_small_ = false;
  bool has_blink_ = false;
  bool blink_visible_ = true;
  Clock::time_point next_blink_toggle_;
  bool closed_ = false;
  bool sixteen_colours_ = false;
  // In a remote session the sound device would sound on the wrong machine: the bell it is.
  bool remote_session_ = false;
  ToneOutput tone_;
};

}  // namespace pm
