// A console for tests: the same screen model, keys queued at virtual times, pauses that only
// advance a virtual clock, a log of tones, and the screen readable as text and colours.
// Once the script is exhausted the next wait throws ScriptEnded, so a program that would
// wait forever ends the test instead of hanging it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keys.h"

namespace pm::test {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script is exhausted") {}
};

// One key as the keyboard delivers it: a character, or 0 and a scan code.
struct Key {
  std::uint8_t first;
  int scan = -1;
};

inline constexpr Key kEnter{kKeyEnter}, kEsc{kKeyEsc}, kSpace{kKeySpace}, kBackspace{kKeyBackspace},
    kTab{kKeyTab};
inline constexpr Key kF1{0, kScanF1}, kUp{0, kScanUp}, kDown{0, kScanDown}, kLeft{0, kScanLeft},
    kRight{0, kScanRight};
inline constexpr Key kHome{0, kScanHome}, kEnd{0, kScanEnd};

class ScriptedConsole : public Console {
 public:
  struct Tone {
    int hz;
    long start_ms;
    long length_ms = -1;  // -1 while it sounds
  };
  enum class WaitKind { Key, Pause };
  struct Wait {
    WaitKind kind;
    long at_ms;
    int ms;  // the pause's length; 0 for a key wait
    TextScreen screen;
  };

  // Clicks mean what they mean to the program (shell/pointer.h).
  ScriptedConsole();

  // Keys pressed from now on arrive at this virtual time (default: at once, typed ahead).
  ScriptedConsole& At(long ms);
  ScriptedConsole& After(long ms) { return At(next_key_ms_ + ms); }
  ScriptedConsole& Press(Key key);
  ScriptedConsole& Press(std::initializer_list<Key> keys);
  // A click on a cell (1-based), in line with the keys. It means its keys at the key wait
  // it reaches, on the screen of that moment; one a poll meets (a run between its turns) is
  // nothing, as on a terminal, where only a wait for a key takes a click. Typed ahead, it
  // waits through pauses for the next key wait, so a script need not time its clicks.
  ScriptedConsole& Click(int column, int row);
  // Code-page bytes typed as characters.
  ScriptedConsole& Type(std::string_view bytes);
  // How long after its last key the script may go on pausing and polling.
  void SetIdleLimitMs(long ms) { idle_limit_ms_ = ms; }
  // Long runs can do without a copy of the screen at every wait, or without the log of waits.
  void RecordScreens(bool on) { record_screens_ = on; }
  void RecordWaits(bool on) { record_waits_ = on; }

  std::uint8_t WaitKey() override;
  bool KeyWaiting() override;
  void PauseMs(int ms) override;
  void StartTone(int hz) override;
  void StopTone() override;
  void TapeShown(const TapePlace& place, PlaceWords /*words*/) override {
    places_.push_back(place);
  }

  long Now() const { return now_ms_; }
  const std::vector<Wait>& Waits() const { return waits_; }
  // The screens at the key waits, in order.
  std::vector<const Wait*> KeyWaits() const;
  const std::vector<Tone>& Tones() const { return tones_; }
  int Beeps() const { return beeps_; }
  // What TapeShown was told, in order.
  const std::vector<TapePlace>& Places() const { return places_; }
  std::size_t KeysLeft() const { return keys_.size(); }

  // Called at every key wait before the key is taken, to look at the state at that moment.
  std::function<void()> on_key_wait;

 protected:
  void Beep() override { ++beeps_; }

 private:
  struct Queued {
    std::uint8_t byte;
    long at_ms;
    int click_column = 0, click_row = 0;  // a click, when click_row is not 0
  };
  void DropClicksDue();
  void EndIfIdle();
  void Record(WaitKind kind, int ms);

  std::deque<Queued> keys_;
  long next_key_ms_ = 0;
  long last_key_ms_ = 0;
  long idle_limit_ms_ = 30'000;
  long now_ms_ = 0;
  std::vector<Wait> waits_;
  std::vector<Tone> tones_;
  int beeps_ = 0;
  std::vector<TapePlace> places_;
  bool record_screens_ = true;
  bool record_waits_ = true;
};

// Text of screen row `row` (1-based) as UTF-8, each cell shown as its glyph.
std::string RowText(const TextScreen& screen, int row);
// The whole row of expected text, padded with blanks to 80 columns.
std::string Padded(std::string_view utf8, std::size_t columns = 80);
// A row of 80 glyphs with the given UTF-8 pieces at their 1-based columns, blanks elsewhere.
std::string Compose(std::initializer_list<std::pair<int, std::string_view>> pieces);
std::string Repeat(std::string_view piece, int times);
int Fg(const TextScreen& screen, int column, int row);
int Bg(const TextScreen& screen, int column, int row);
bool Blinks(const TextScreen& screen, int column, int row);

}  // namespace pm::test
