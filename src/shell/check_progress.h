// The progress line of `postmachine --check` (console/progress_line.h): how many files are
// graded of all, about how long the rest will take, and a file being graded now.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "console/progress_line.h"
#include "shell/check_mode.h"

namespace pm {

// The seconds the rest should take at the pace of the files done so far, `at_last` seconds
// from the start when the last of them was done, counting down from there till the next;
// -1 before the first one (no pace yet) and after the last.
double SecondsLeft(std::size_t done, std::size_t all, double at_last, double now);

// The line, at most `columns` characters: "postmachine: files graded: 3 of 40, about 0:12
// left: FILE" (no time with `seconds_left` below 0), FILE quoted safely and the first to
// be cut short, from its start, since the end of a path is the file's own name.
std::string ProgressText(std::size_t done, std::size_t all, const std::string& file,
                         double seconds_left, std::size_t columns);

class TerminalProgress : public CheckProgress {
 public:
  // `files` must outlive this.
  TerminalProgress(int fd, const std::vector<std::string>& files);

  void Begin(std::size_t files) override;
  void Started(std::size_t index) override;
  void Finished(std::size_t index) override;
  void End() override;

 private:
  std::string Text(double seconds, std::size_t columns);

  const std::vector<std::string>& files_;
  std::mutex mutex_;
  std::vector<bool> running_;
  std::size_t done_ = 0;
  double last_done_ = 0;  // seconds from the start when the last file was done
  ProgressLine line_;     // last: stopped before the rest goes
};

}  // namespace pm
