// Key sequences that a slow link splits: the head of each is written to the program's
// pseudo-terminal, then its tail 100 ms later (four escape delays), and the key must act as
// the whole sequence, its tail never as keys of its own. tmux would join the two writes,
// hence a terminal of the test's own.
//   pty_split_sequence PROGRAM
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

using namespace std::chrono_literals;

struct Split {
  const char* what;
  std::string head, tail;
  int row;  // where the key's effect shows, 1-based
  std::string shows;
};

// In the order typed, from the main menu: each leaves the next where it starts.
const Split kSplits[] = {
    {"Shift+Down, cut after its parameter", "\x1b[1;", "2B", 12,
     "                   │    ►      Ввод пpогpаммы       ◄      │"},
    {"Up in application mode, cut after ESC O", "\x1bO", "A", 10,
     "                   │    ►      Готовая пpогpамма    ◄      │"},
    {"F1, cut after ESC O", "\x1bO", "P", 4,
     "           В данном меню Вам предлагается выбрать один из двух ва-"},
};

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Reads on until row `row` shows `text`; all read.
std::string ReadUntilRow(int master, std::string seen, int row, const std::string& text) {
  return pm::test::ReadPty(master, std::move(seen), 10s, [&](const std::string& bytes) {
    pm::test::VirtualTerminal terminal;
    terminal.Feed(bytes);
    return Trimmed(terminal.RowText(row - 1)) == text;
  });
}

std::string RowShown(const std::string& bytes, int row) {
  pm::test::VirtualTerminal terminal;
  terminal.Feed(bytes);
  return Trimmed(terminal.RowText(row - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_split_sequence PROGRAM\n");
    return 2;
  }
  int master = -1;
  const pid_t child = pm::test::StartOnPty(argv[1], 25, "xterm-256color", master);
  std::string seen = pm::test::ReadPtyUntil(master, "", "ESC.", 10s);
  pm::test::SendToPty(master, "\x1b");
  seen = pm::test::ReadPtyUntil(master, seen, "ВАРИАНТЫ РАБОТЫ:", 10s);
  int failed = 0;
  for (const Split& split : kSplits) {
    pm::test::SendToPty(master, split.head);
    std::this_thread::sleep_for(100ms);
    pm::test::SendToPty(master, split.tail);
    seen = ReadUntilRow(master, seen, split.row, split.shows);
    if (RowShown(seen, split.row) != split.shows) {
      std::fprintf(stderr, "%s: row %d is \"%s\"\n", split.what, split.row,
                   RowShown(seen, split.row).c_str());
      ++failed;
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::printf("%d passed, %d failed\n", failed ? 0 : 1, failed ? 1 : 0);
  return failed ? 1 : 0;
}
