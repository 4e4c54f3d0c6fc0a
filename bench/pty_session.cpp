/*
 * Runs a program as a child on a pseudo-terminal and times its output. Send writes to the master
 * side; ReadOnce is the single place that reads it, stamping each piece, and ReadUntil, ReadBurst
 * and WaitForExit build on it. Two flags steer the rest: ended_ stops reading once the output is
 * over, and reaped_ tells the destructor whether a child is left to kill.
 */
#include "pty_session.h"

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "terminal_names.h"

namespace bench {

namespace {

int MillisecondsUntil(Clock::time_point deadline) {
  // Rounded up, since 0.4 ms cut to 0 would make the callers spin; a passed deadline gives 0
  // because poll takes a negative timeout as endless.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The first number of a task's schedstat: the nanoseconds it has run on a CPU.
long long TaskNanoseconds(const std::string& path) {
  std::ifstream in(path);
  long long ns = 0;
  in >> ns;
  return ns;
}

}  // namespace

PtySession::PtySession(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  // Taken before the fork, so times measured from it include fork and exec.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    // The program's own blink, the one that costs bytes and CPU while it waits: under this
    // TERM it would leave the blinking to the terminal, and a still screen writes nothing.
    setenv("POSTMACHINE_BLINK", "draw", 1);
    // Inherited values could contradict the window size given to forkpty.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    execv(program.c_str(), argv.data());
    // Reached when execv fails; _exit keeps the child from running the parent's exit handlers or
    // flushing its copied buffers.
    _exit(127);
  }
}

PtySession::~PtySession() {
  // A reaped pid may belong to another process by now.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

Clock::time_point PtySession::Send(std::string_view bytes) {
  const Clock::time_point at = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("writing to the terminal failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return at;
}

bool PtySession::ReadOnce(int timeout_ms, std::vector<Chunk>& out) {
  if (ended_) return false;
  pollfd input{master_, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  const Clock::time_point at = Clock::now();
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {  // EIO: the program has closed its side
    // After a failed read, EINTR and EAGAIN leave the session open; other errors end it.
    ended_ = errno != EINTR && errno != EAGAIN;
    return false;
  }
  out.push_back({at, std::string(buffer, static_cast<std::size_t>(n))});
  return true;
}

std::vector<Chunk> PtySession::ReadUntil(Clock::time_point deadline) {
  std::vector<Chunk> out;
  while (Clock::now() < deadline && !ended_) ReadOnce(MillisecondsUntil(deadline), out);
  return out;
}

std::vector<Chunk> PtySession::ReadBurst(std::chrono::milliseconds quiet,
                                         std::chrono::milliseconds first_within) {
  std::vector<Chunk> out;
  const Clock::time_point give_up = Clock::now() + first_within;
  while (out.empty() && Clock::now() < give_up && !ended_)
    ReadOnce(MillisecondsUntil(give_up), out);
  // Each piece starts the quiet time afresh, so a burst has no upper limit.
  while (!out.empty() && ReadOnce(static_cast<int>(quiet.count()), out)) {
  }
  return out;
}

ExitReport PtySession::WaitForExit(std::chrono::milliseconds limit) {
  ReadUntil(Clock::now() + limit);
  ExitReport report;
  int status = 0;
  rusage usage{};
  // If the output has not ended, the child may still be running: WNOHANG then returns at once, the
  // report keeps status -1 and the destructor does the killing.
  if (wait4(pid_, &status, ended_ ? 0 : WNOHANG, &usage) != pid_) return report;
  reaped_ = true;
  // SIGKILL, signal 9, gives 137.
  report.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  report.peak_rss_kb = usage.ru_maxrss;
  return report;
}

long long PtySession::CpuNanoseconds() const {
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return 0;
  long long total = 0;
  while (const dirent* entry = readdir(dir)) {
    // Skips the entries for the directory itself and its parent; the others are named after thread
    // ids.
    if (entry->d_name[0] == '.') continue;
    total += TaskNanoseconds(tasks + "/" + entry->d_name + "/schedstat");
  }
  closedir(dir);
  return total;
}

}  // namespace bench
