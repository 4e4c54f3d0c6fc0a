// Starts the program on a pseudo-terminal left non-blocking (as another program may leave
// it) and reads nothing for a while, so the terminal's buffer fills and writes would fail
// with EAGAIN; then reads everything into a virtual terminal and checks that the first page
// stands whole: no write was dropped.
//   pty_nonblocking PROGRAM
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e/pty_reading.h"
#include "support/virtual_terminal.h"

namespace {

// Rows of the first introduction page, trailing blanks aside.
const std::pair<int, std::string> kFirstPage[] = {
    {1, "         Пpограмма  является моделью  абстрактной  вычислительной"},
    {19, "    ┌────────────────┬──────────────┬──────────────────────────┐"},
    {24, "                   Для начала pаботы нажмите ESC."},
};

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

bool ShowsFirstPage(const pm::test::VirtualTerminal& terminal) {
  for (const auto& [row, text] : kFirstPage)
    if (Trimmed(terminal.RowText(row - 1)) != text) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_nonblocking PROGRAM\n");
    return 2;
  }
  winsize size{25, 80, 0, 0};
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    setenv("TERM", "xterm-256color", 1);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the sweep and the page fill the buffer
  const std::string written =
      pm::test::ReadPty(master, "", std::chrono::seconds(5), [](const std::string& bytes) {
        pm::test::VirtualTerminal terminal;
        terminal.Feed(bytes);
        return ShowsFirstPage(terminal);
      });
  pm::test::VirtualTerminal terminal;
  terminal.Feed(written);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (ShowsFirstPage(terminal)) {
    std::printf("1 passed, 0 failed\n");
    return 0;
  }
  std::fprintf(stderr, "the first page is not whole:\n");
  for (int row = 0; row < pm::test::kTermRows; ++row)
    std::fprintf(stderr, "%2d|%s\n", row + 1, terminal.RowText(row).c_str());
  return 1;
}
