// A program on a pseudo-terminal of 80x25 with TERM=xterm-256color: keys are written to it,
// and what it writes is read back with the time each piece arrived.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Chunk {
  Clock::time_point at;
  std::string bytes;
};

struct ExitReport {
  int status = -1;  // the exit code, or 128 + the signal
  long peak_rss_kb = 0;
};

class PtySession {
 public:
  explicit PtySession(const std::string& program, const std::vector<std::string>& arguments = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Returns the moment just before the bytes were written.
  Clock::time_point Send(std::string_view bytes);
  // What arrives until `deadline`.
  std::vector<Chunk> ReadUntil(Clock::time_point deadline);
  // What arrives from the first piece (waited for up to `first_within`) until nothing more
  // comes for `quiet`; empty when nothing came.
  std::vector<Chunk> ReadBurst(std::chrono::milliseconds quiet,
                               std::chrono::milliseconds first_within);
  // Reads to the end of the output, then reaps the program.
  ExitReport WaitForExit(std::chrono::milliseconds limit);

  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }
  // CPU time of all the program's threads so far, in nanoseconds.
  long long CpuNanoseconds() const;

 private:
  // One read within `timeout_ms`; false when nothing came (or the output ended).
  bool ReadOnce(int timeout_ms, std::vector<Chunk>& out);

  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  bool reaped_ = false;
  Clock::time_point started_;
};

}  // namespace bench
