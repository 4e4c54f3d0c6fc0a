// A line of progress on a terminal (stderr, say) while long work goes on: shown only once the
// work has taken longer than about half a second, redrawn in place a few times a second by a
// thread of its own (so that a long step still moves its clock), each time a carriage return
// and the line, never a line feed and never as wide as the terminal, so that it never wraps;
// blanked at the end, so that the terminal is left as it was. The caller shows it only where
// the descriptor is a terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pm {

class ProgressLine {
 public:
  // The line now, at most `columns` characters, `seconds` after the start: called from the
  // drawing thread.
  using Text = std::function<std::string(double seconds, std::size_t columns)>;

  ProgressLine(int fd, Text text);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The clock starts; the line shows once the quiet start has passed.
  void Start();
  // Seconds since Start, on the clock the line uses.
  double Seconds() const;
  // No more drawing; a line shown is blanked, the cursor at its start.
  void Stop();

 private:
  void Draw();

  const int fd_;
  const Text text_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point started_;
  std::thread drawer_;
  std::size_t shown_ = 0;  // the columns of the line on the screen, to be blanked
};

}  // namespace pm
