// The console on a real terminal. Curses sets the terminal up and gives the terminal's
// sequences; the keys are read as bytes and decoded by a decoder of our own; the screen model
// is shown only when the program waits, by a painter of our own that sends only the cells
// that changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/recording_cast.h"
#include "console/recording_replay.h"
#include "console/screen_painter.h"
#include "console/terminal_error.h"
#include "console/terminfo_codes.h"
#include "console/tone_output.h"
#include "platform/locale_charset.h"

namespace pm {

// The program must stop now: a signal, or the terminal went away. `code` is the exit code;
// `signal` the signal that ended it (0 when the terminal went away by itself).
struct TerminalExit {
  int code;
  int signal = 0;
};

// Ends the program by `signal` itself, once the terminal has been given back: the shell then
// sees a death by that signal, as it does of any well-behaved program (a loop over the program
// stops at Ctrl+C), where an exit code would only report it.
[[noreturn]] void EndBySignal(int signal);

// A replay stops before the program's end: asked to (ESC), or the recording and the program
// part, or the recording has no more.
struct ReplayStop {
  Replay::Verdict verdict;  // kSame when asked to
};
// A jump back to a marker: the program starts again, and runs without showing or waiting up
// to the key wait of turn `turn`.
struct ReplayRestart {
  long turn;
};

class TerminalConsole : public Console {
 public:
  // Takes over the terminal; throws TerminalError when it cannot. With `mouse` the terminal is
  // asked to report clicks, where it says it can; without, the mouse stays the terminal's.
  explicit TerminalConsole(bool mouse = true);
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

  // Everything written to the terminal and every key goes to `recorder` from now on.
  void RecordInto(Recorder* recorder) { recorder_ = recorder; }
  // The keys come from `replay` from now on; the keyboard steers the replay.
  void ReplayFrom(Replay* replay) { replay_ = replay; }
  // After a ReplayRestart: a blank screen, the turns from the first, and no showing or
  // waiting until the key wait of `turn`.
  void RestartReplay(long turn);
  // Seconds since the console started, the recordings' clock.
  double Seconds() const;

 protected:
  void Beep() override;

 private:
  using Clock = std::chrono::steady_clock;

  void Flush();
  ShownCell Shown(const Cell& cell) const;
  void WriteOut(const std::string& bytes) const;
  void OnResize();
  void AskToGrow(int height, int width);
  // Waits until `until` (none: no limit) for input and decodes what came; also keeps the
  // blinking cells blinking and answers signals, resizes, Ctrl+Z and a return from
  // suspension.
  void AwaitInput(std::optional<Clock::time_point> until);
  void AnswerSignals();
  void Suspend();
  bool StopUntilContinued();
  void OnWindowChange();
  void RepaintAfterResume();
  void ToggleBlink();
  void ReadInput();
  void AskForKeyboardProtocol();
  void TakeAnswers();
  void PushKeyboardFlags();
  void PopKeyboardFlags();
  void TurnOnPasteMarks();
  void TurnOffPasteMarks();
  void TakeRefusedPastes();
  void TurnOnMouse();
  void TurnOffMouse();
  void TakeClicks(bool keys_came);
  void TellRefusedPastes() const;
  void AwaitOwedAnswer();
  void ActOnControlKey();
  void PrintFinalScreen() const;
  // The replay's part of a turn (recording_terminal.cpp): the keys due, the keyboard's
  // commands, the pace.
  void BeginTurn(bool key_wait);
  void ReplayKeyWait();
  void ReplayPause(Clock::time_point deadline);
  void AwaitReplayKeys(std::optional<Clock::time_point> until);
  void ObeyReplayKey(int key);
  bool FastForward() const { return controls_.FastForward(); }

  // What is typed, in the locale's character set, as the UTF-8 the decoder reads.
  LocaleInput input_;
  // The keys for the program, typed ones bounded (kMaxTypedAheadKeys) and pasted ones whole;
  // the last byte of each typed key is marked, so that the typed keys waiting are known.
  struct QueuedByte {
    std::uint8_t byte;
    bool ends_typed_key;
  };
  // The bytes of the keys queued (those a full buffer dropped are not).
  std::string QueueKeys(const std::vector<KeyDecoder::KeyRun>& runs);
  std::uint8_t TakeQueued();
  std::deque<QueuedByte> keys_;
  std::size_t typed_keys_ = 0;
  // The beep for a key dropped from a full buffer sounds once until a key is taken from it:
  // a flood is not a flood of bells.
  bool full_buffer_beeped_ = false;
  KeyDecoder decoder_;
  std::chrono::milliseconds escape_delay_;    // a lone ESC is ESC after this
  std::chrono::milliseconds sequence_delay_;  // a sequence begun is dropped after this
  // While the decoder holds an unfinished sequence: when it counts as cut short.
  Clock::time_point escape_deadline_;
  std::unique_ptr<TerminfoCodes> codes_;
  // What gives the terminal back its own colours, attributes and cursor.
  std::string restore_;
  // The glyphs as the terminal's character set has them.
  std::shared_ptr<const GlyphForms> glyphs_;
  std::unique_ptr<ScreenPainter> painter_;
  ColourMode colour_mode_ = ColourMode::kNone;
  bool too_small_ = false;
  // Whether the terminal blinks the blinking cells (its terminfo entry can, and the user has
  // not asked for the program's own drawn blink); else the program redraws them on a timer.
  bool terminal_blinks_ = false;
  // Until the first screen: a window too small for it is asked to grow.
  bool may_ask_to_grow_ = true;
  bool has_blink_ = false;
  bool blink_visible_ = true;
  Clock::time_point next_blink_toggle_;
  // Where the last pause ended, until a key is waited for: the next pause counts from there.
  std::optional<Clock::time_point> beat_;
  bool closed_ = false;
  // In a remote session the sound device would sound on the wrong machine: the bell it is.
  bool remote_session_ = false;
  ToneOutput tone_;
  // Whether the terminal speaks the progressive keyboard protocol: asked at the start, known
  // once it has answered.
  enum class KeyboardProtocol { kNotAsked, kAsked, kSpoken, kAbsent };
  KeyboardProtocol keyboard_ = KeyboardProtocol::kNotAsked;
  Clock::time_point asked_at_;
  bool flags_answered_ = false;
  bool flags_pushed_ = false;
  // What asks the terminal to bracket pastes and what stops it, as its terminfo entry says
  // (empty: the entry knows no such mode); whether it is asked now.
  std::string paste_marks_on_, paste_marks_off_;
  bool paste_marks_ = false;
  int refused_pastes_ = 0;
  // Mouse reports: wanted at all; known to be understood (by the terminfo entry or by the
  // terminal's answer); asked for now. While the program blocks for a key, a click means keys.
  bool mouse_wanted_ = false;
  bool mouse_known_ = false;
  bool mouse_on_ = false;
  bool waiting_key_ = false;
  Clock::time_point started_ = Clock::now();
  Recorder* recorder_ = nullptr;
  Replay* replay_ = nullptr;
  // What the keyboard typed during a replay: commands to it.
  std::deque<std::uint8_t> replay_keys_;
  ReplayControls controls_;
};

}  // namespace pm
