// The progress line of `postmachine --check` on a terminal's stderr: how many files are
// graded of all, about how long the rest will take, and a file being graded now. It shows
// only when the grading takes more than about half a second, is rewritten in place (a
// carriage return, never a line feed, never wider than the terminal, so it never wraps) and
// erased at the end, so that the terminal is left as it was: the report and the problems then
// come as without it. The caller shows it only where stderr is a terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/check_mode.h"

namespace pm {

// The seconds the rest should take at the pace of the files done so far, `at_last` seconds
// from the start when the last of them was done, counting down from there till the next;
// -1 before the first one (no pace yet) and after the last.
double SecondsLeft(std::size_t done, std::size_t all, double at_last, double now);

// The line, at most `columns` characters: "postmachine: files graded: 3 of 40, about 0:12
// left: FILE" (no time with `seconds_left` below 0), FILE quoted safely and the first to
// be cut short.
std::string ProgressText(std::size_t done, std::size_t all, const std::string& file,
                         double seconds_left, std::size_t columns);

class TerminalProgress : public CheckProgress {
 public:
  // `files` must outlive this.
  TerminalProgress(int fd, const std::vector<std::string>& files);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Begin(std::size_t files) override;
  void Started(std::size_t index) override;
  void Finished(std::size_t index) override;
  void End() override;

 private:
  void Show();  // the thread that draws, so that a long file still moves the clock

  const int fd_;
  const std::vector<std::string>& files_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<bool> running_;
  std::size_t done_ = 0;
  bool ended_ = false;
  std::chrono::steady_clock::time_point begun_;
  std::chrono::steady_clock::time_point last_done_;  // when the last file was done
  std::thread shower_;
  std::size_t shown_ = 0;  // the columns of the line on the screen, to be erased
};

}  // namespace pm
