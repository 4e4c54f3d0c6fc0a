// Starts the program on a pseudo-terminal, waits for its first page, then closes the
// terminal's master side and measures how the program ends. With "blocked" the program
// never sees SIGHUP and must notice the dead input by itself.
//   pty_hangup PROGRAM signal|blocked
// Prints the exit status, the seconds to the end and the CPU seconds used after the close;
// exits 0 when the program ended by itself within the limits, 1 otherwise.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/pty_reading.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kEndLimitS = 1.0;
constexpr double kCpuLimitS = 0.2;

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pty_hangup PROGRAM signal|blocked\n");
    return 2;
  }
  const bool blocked = std::strcmp(argv[2], "blocked") == 0;
  winsize size{25, 80, 0, 0};
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (blocked) {
      sigset_t hangup;
      sigemptyset(&hangup);
      sigaddset(&hangup, SIGHUP);
      sigprocmask(SIG_BLOCK, &hangup, nullptr);
    }
    setenv("TERM", "xterm-256color", 1);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pm::test::ReadPtyUntil(master, "", "ESC.", std::chrono::seconds(5)).find("ESC.") ==
      std::string::npos) {
    std::fprintf(stderr, "the first page never showed\n");
    kill(child, SIGKILL);
    return 1;
  }
  close(master);
  const auto closed = Clock::now();
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  while ((ended = wait4(child, &status, WNOHANG, &usage)) == 0 &&
         Clock::now() - closed < std::chrono::seconds(5))
    usleep(10'000);
  const double took = std::chrono::duration<double>(Clock::now() - closed).count();
  if (ended != child) {
    std::fprintf(stderr, "still running %.1f s after the terminal closed\n", took);
    kill(child, SIGKILL);
    return 1;
  }
  const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("exit %d after %.3f s, %.3f s of CPU in all\n", code, took, cpu);
  return code == 129 && took <= kEndLimitS && cpu <= kCpuLimitS ? 0 : 1;
}
