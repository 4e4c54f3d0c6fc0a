// A steady tone on the computer's sound output, through ALSA's default device. The device is
// opened and fed by a writer thread of its own, so starting, stopping or a device that hangs
// or fails never holds up the program; after a failure the caller rings the bell instead.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace pm {

class ToneOutput {
 public:
  static constexpr int kLowestHz = 1;
  static constexpr int kHighestHz = 20000;

  explicit ToneOutput(std::string device = "default");
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  // Sounds `hz` until Stop; a frequency outside kLowestHz..kHighestHz is silence. Returns at once.
  void Start(int hz);
  void Stop();
  // The device could not be opened or has failed: every tone from now on is the bell's.
  bool Failed() const;
  // True once after a tone that the failing device did not sound.
  bool TakeMissedTone();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread writer_;
};

}  // namespace pm
