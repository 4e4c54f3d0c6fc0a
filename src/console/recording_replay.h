// An exact replay of a recording: the program is run again and every key is fed at the turn
// of the console at which the program first saw it, whatever the clock says, so a key that
// fell into a pause falls into the same pause however loaded the machine. At every key wait
// the screen is compared with the recorded one. No terminal here: the console asks.
#pragma once

#include <optional>
#include <string>

#include "console/recording_cast.h"
#include "console/text_screen.h"

namespace pm {

class Replay {
 public:
  explicit Replay(Recording recording) : recording_(std::move(recording)) {}

  const Recording& Of() const { return recording_; }
  // From the start again, for a jump back.
  void Rewind();
  void BeginTurn() { ++turn_; }
  long Turn() const { return turn_; }
  // The key bytes due by this turn, in their order; taken.
  std::string TakeDueKeys();

  // What a key wait finds.
  enum class Outcome {
    kSame,    // the screen is the recorded one; a key follows
    kParted,  // the screen or the wait differs from the recording's
    kRanOut,  // the recording ends here: cut short, or ended by a signal at this wait
  };
  struct Verdict {
    Outcome outcome;
    int line = 0;  // the recording's line where the replay parts from it
    double seconds = 0;
  };
  // `key_queued`: a key the program has not taken yet is there (the scan code of one taken,
  // keys typed ahead), and the wait will not block.
  Verdict AtKeyWait(const TextScreen& screen, bool key_queued);
  // The program has ended: whether that is where the recording ends too.
  Verdict AtEnd() const;
  // How long the user thought, as recorded, between the key wait just checked and its key.
  double ThinkSeconds() const { return think_; }

  // The turns of the markers after and before `turn`; nothing when there is none.
  std::optional<long> NextMarker(long turn) const;
  std::optional<long> PreviousMarker(long turn) const;

 private:
  Recording recording_;
  long turn_ = 0;
  std::size_t next_key_ = 0;
  std::size_t next_wait_ = 0;
  double think_ = 0;
};

}  // namespace pm
