// Recordings of a session as asciicast v2 (docs/recordings.md), with what an exact replay
// needs beside what any player shows: every key with the logical moment the program first
// saw it (the ordinal of the console's wait, key test or pause during which it came), the
// screen model's digest at every key wait, and the catalogue the program started with. No
// I/O and no terminal here: the terminal console and the page both record and replay
// through it, and the files go through a sink of the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"

namespace pm {

// The event codes of our own; players skip codes they do not know.
inline constexpr std::string_view kKeyCode = "pm-key";
inline constexpr std::string_view kWaitCode = "pm-wait";
inline constexpr std::string_view kEndCode = "pm-end";
// The recording was stopped by hand while the program went on: it ends here on purpose.
inline constexpr std::string_view kStopCode = "pm-stop";
// The turn of the marker just before it, where that is not the key wait that follows.
inline constexpr std::string_view kMarkCode = "pm-mark";
// The header's key of our own.
inline constexpr std::string_view kHeaderKey = "postmachine";

// `text` as a JSON string, quotes included. Bytes that are no UTF-8 become U+FFFD: a
// recording's strings are UTF-8, as players read them.
std::string JsonString(std::string_view text);
// The JSON string that begins at `at` (its opening quote) in `json`: its UTF-8 text, `at`
// moved past the closing quote. Nothing when it is not a well-formed string.
std::optional<std::string> ParseJsonString(std::string_view json, std::size_t& at);

// The screen as the digest of its cells (glyph and colours, 80x25) and cursor: what a replay
// compares at every key wait.
std::string ScreenDigest(const TextScreen& screen);
// The name of the kind of screen shown, from its fixed texts ("main menu", "editor", "run",
// "entry", "help", "run modes"); "" for none known.
std::string_view ScreenName(const TextScreen& screen);
// A key as a terminal sends it, for the "i" events: a character as its glyph, a key without
// one as the xterm sequence of its scan code (or nothing for one it has none of).
std::string KeyAsTyped(std::string_view key);

struct CastHeader {
  long long timestamp = 0;  // Unix seconds
  std::string term;
  std::string version;                   // the program's
  std::optional<std::string> catalogue;  // the catalogue file's text at the start
};
std::string HeaderLine(const CastHeader& header);
std::string EventLine(double seconds, std::string_view code, std::string_view data);

// Where the lines go (a file, the page's memory). Append takes one whole line with its
// newline; Flush makes what was appended durable enough that a crash keeps it.
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  virtual void Append(std::string_view line) = 0;
  virtual void Flush() = 0;
};

// What the console tells of a session, turned into lines for the sink. The console counts
// its turns (every WaitKey, KeyWaiting, PauseMs begins one) and gives the time in seconds
// since the recording began.
class Recorder {
 public:
  Recorder(RecordingSink& sink, const CastHeader& header);
  void BeginTurn() { ++turn_; }
  long Turn() const { return turn_; }
  void Output(double seconds, std::string_view bytes);
  // Key bytes that reached the key queue during the current turn.
  void Keys(double seconds, std::string_view bytes);
  // A key wait is about to block (after the screen has been shown): its marker, if the screen
  // is a new one, and its digest; the sink is flushed.
  void KeyWait(double seconds, const TextScreen& screen);
  // A pause, after the screen has been shown: its marker, if the screen is a new one (a run
  // shows its screen in pauses and may wait for no key until its end).
  void Pause(double seconds, const TextScreen& screen);
  void Resize(double seconds, int columns, int rows);
  // The program ended by itself (exit code `code`): a recording without this was cut short.
  void End(double seconds, int code);

 private:
  // The marker of a screen not shown just before; false when there is none.
  bool Marker(double seconds, const TextScreen& screen);

  RecordingSink& sink_;
  long turn_ = 0;
  std::string pending_key_;  // a 0 waiting for its scan code
  std::string last_screen_;
};

// A recording read back.
struct RecordedKey {
  long turn;
  std::string bytes;  // one key: a byte, or 0 and a scan code
  double seconds;
};
struct RecordedWait {
  long turn;
  std::string digest;
  double seconds;
  int line;  // in the file, 1-based
};
struct RecordedMarker {
  long turn;  // of the key wait it stands before
  std::string name;
  double seconds;
};
struct Recording {
  std::string title, version;
  std::optional<std::string> catalogue;
  std::vector<RecordedKey> keys;
  std::vector<RecordedWait> waits;
  std::vector<RecordedMarker> markers;
  bool ended = false;    // the program's end is in it: not cut short
  bool stopped = false;  // stopped by hand before the program's end: not cut short either
  int end_code = 0;
  // The last turn anything recorded happened in: a replay of a recording that the program's
  // own end does not close goes no further than this.
  long last_turn = 0;
};
// Nothing, with `error` and `error_line` set, when the text is no recording of ours. A last
// line cut short by a crash is dropped (the recording then counts as cut short).
std::optional<Recording> ParseRecording(std::string_view text, std::string& error, int& error_line);

}  // namespace pm
