// Starts the program on a pseudo-terminal of 80x24, as desktop menus open terminals: it asks
// the terminal once to grow to 80x25 (ESC [ 8 ; 25 ; 80 t) before it shows its request for a
// larger window; once the terminal is 80x25 the first page shows.
//   pty_grow PROGRAM
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;
using pm::test::ReadPtyUntil;

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_grow PROGRAM\n");
    return 2;
  }
  int master = -1;
  const pid_t child = pm::test::StartOnPty(argv[1], 24, "xterm-256color", master);
  const std::string kGrow = "\x1b[8;25;80t", kTooSmall = "Enlarge the terminal window to 80x25";
  std::string seen = ReadPtyUntil(master, "", kTooSmall, 5s);
  const std::size_t asked = seen.find(kGrow), shown = seen.find(kTooSmall);
  const winsize grown{25, 80, 0, 0};  // the terminal grows, as asked
  ioctl(master, TIOCSWINSZ, &grown);
  kill(child, SIGWINCH);
  seen = ReadPtyUntil(master, seen, "ESC.", 5s);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  const bool ok = asked != std::string::npos && shown != std::string::npos && asked < shown &&
                  Count(seen, kGrow) == 1 && seen.find("ESC.") != std::string::npos;
  if (!ok) {
    std::fprintf(stderr, "asked to grow %zu times (first at %zd, the request at %zd), page %s\n",
                 Count(seen, kGrow), asked == std::string::npos ? -1 : static_cast<ssize_t>(asked),
                 shown == std::string::npos ? -1 : static_cast<ssize_t>(shown),
                 seen.find("ESC.") == std::string::npos ? "never shown" : "shown");
    return 1;
  }
  std::printf("1 passed, 0 failed\n");
  return 0;
}
