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

class Replay;

// How the viewer steers a replay, the same on the terminal and the page: Space pauses and
// resumes, kStep goes on to the next key, + and - double and halve the speed, ] jumps to the
// next marker (from where a jump under way goes), [ back to the one before, ESC ends it.
struct ReplayControls {
  static constexpr int kStep = 'n';
  bool paused = false;
  bool step = false;  // on to the next key while paused
  double speed = 1;
  long fast_until = -1;  // the turn a jump runs to without showing; -1: none
  bool FastForward() const { return fast_until >= 0; }

  enum class Act { kGoOn, kStop, kRestart };
  struct Order {
    Act act = Act::kGoOn;
    long turn = 0;  // with kRestart: the marker's turn to run to
  };
  Order Obey(int command, const Replay& replay);
  // The replayed program begins its next turn: false when that goes past the recording's
  // end; a jump that has come to its turn ends.
  bool BeginTurn(Replay& replay);
};

class Replay {
 public:
  explicit Replay(Recording recording) : recording_(std::move(recording)) {}

  const Recording& Of() const { return recording_; }
  // From the start again, for a jump back.
  void Rewind();
  void BeginTurn() { ++turn_; }
  long Turn() const { return turn_; }
  // The turn has gone past all the recording holds, and the program's own end does not close
  // it (cut short, ended by a signal, stopped by hand): what comes now was never recorded.
  bool PastItsEnd() const;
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
