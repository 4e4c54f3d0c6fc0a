// What the program needs of a PC text console: the screen model, the keyboard, a pause
// and the speaker. The screen operations only change the model; an implementation shows
// the model whenever the program waits (WaitKey, KeyWaiting, PauseMs) and at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/tape_place.h"
#include "console/text_screen.h"
#include "platform/cp866.h"

namespace pm {

// What a click on the cell at a 1-based column and row means on the screen the model holds:
// the key bytes it stands for, empty where it means nothing. The screens know nothing of
// clicks; a piece above the console gives this meaning.
using ClickMeaning = std::string (*)(const TextScreen& screen, int column, int row);

class Console {
 public:
  virtual ~Console() = default;

  void MoveCursor(int column, int row) { screen_.MoveCursor(column, row); }
  void ClearWindow() { screen_.ClearWindow(); }
  void SetWindow(int left, int top, int right, int bottom) {
    screen_.SetWindow(left, top, right, bottom);
  }
  void SetForeground(int colour) { screen_.SetForeground(colour); }
  void SetBackground(int colour) { screen_.SetBackground(colour); }
  void RestoreStartColors() { screen_.RestoreStartColors(); }
  void WriteChar(std::uint8_t byte);
  void WriteText(std::string_view bytes);
  void WriteNumber(long value);
  void WriteLineEnd();
  // An edited line with echo: Enter ends it (echoing a line end), Backspace drops and wipes
  // one byte, ESC all of them; at most 126 bytes. Keys without a character and other
  // control bytes are ignored.
  std::string ReadTextLine();

  // Blocks for a key; a key without a character gives 0, then its scan code next time.
  virtual std::uint8_t WaitKey() = 0;
  // Whether a key byte waits; consumes nothing.
  virtual bool KeyWaiting() = 0;
  virtual void PauseMs(int ms) = 0;
  virtual void StartTone(int hz) = 0;
  virtual void StopTone() = 0;
  // While a number field reads, the page offers the system keyboard's digits; a terminal
  // needs nothing.
  virtual void ReadingNumber(bool /*reading*/) {}
  // A message stands on the cursor's row for a moment, until a pause ends: a page says it to
  // a screen reader now, as it says the rest at a wait for a key; a terminal needs nothing.
  virtual void MessageShown() {}
  // The head's place and what is under it (and in a step run the command to come), just
  // before the editor's and the step run's waits for a key, with `words`, which say it in the
  // user's language: a page says them to a screen reader, which would read the tape's row as
  // a lone "v"; a terminal needs nothing, and makes no words.
  using PlaceWords = std::string (*)(const TapePlace&);
  virtual void TapeShown(const TapePlace& /*place*/, PlaceWords /*words*/) {}

  const TextScreen& Screen() const { return screen_; }
  TextScreen& Screen() { return screen_; }

  // Without a meaning (the default) a click is nothing at all.
  void SetClickMeaning(ClickMeaning meaning) { click_meaning_ = meaning; }

 protected:
  // Output of byte 7.
  virtual void Beep() = 0;
  // The keys a click stands for on the screen shown now: asked only while the program
  // blocks for a key with none waiting, since the screen shown is then the one clicked on.
  std::string MeaningOfClick(int column, int row) const {
    return click_meaning_ ? click_meaning_(screen_, column, row) : std::string();
  }

 private:
  TextScreen screen_;
  ClickMeaning click_meaning_ = nullptr;
};

inline constexpr std::size_t kMaxTextLine = 126;

}  // namespace pm
