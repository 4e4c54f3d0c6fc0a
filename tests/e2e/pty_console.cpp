// The terminal console's answers to signals and to a window too small, on a pseudo-terminal
// of the test's own, where the test sees what tmux hides: the program's threads, the system
// call it waits in, the bytes it has read.
//   pty_console PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_reading.h"
#include "support/virtual_terminal.h"

namespace {

using namespace std::chrono_literals;
using pm::test::kMainMenu, pm::test::ReadPtyUntil;

// Many times what any wait here takes on two busy cores, as the tmux tests' waits.
constexpr auto kWait = 15s;
constexpr char kTooSmall[] = "Enlarge the terminal window to 80x25";
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT, SIGTSTP, SIGWINCH};

struct Program {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept open: the terminal's modes stay readable after the program's end
  termios modes_before{};
};

// Starts PROGRAM under TERM=`term` on a new terminal of `rows` x 80 as its controlling
// terminal. With `hold_output` the terminal is non-blocking and its output suspended (as
// Ctrl+S does) before the program starts, so the program's first write must wait.
Program Start(const char* path, const char* term, unsigned short rows, bool hold_output) {
  Program p;
  winsize size{rows, 80, 0, 0};
  if (openpty(&p.master, &p.slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  tcgetattr(p.slave, &p.modes_before);
  if (hold_output) tcflow(p.slave, TCOOFF);
  p.pid = fork();
  if (p.pid == 0) {
    setsid();
    ioctl(p.slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(p.slave, fd);
    close(p.master);
    close(p.slave);
    if (hold_output) fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    pm::test::UseEnglishMessages();
    setenv("TERM", term, 1);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

bool Fail(const Program& p, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  kill(p.pid, SIGKILL);
  waitpid(p.pid, nullptr, 0);
  return false;
}

std::string Field(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return line.substr(name.size());
  return "";
}

// Reads the program's output until it ends and all it wrote is read; its wait status, or -1
// when it did not end.
int WaitEnd(const Program& p, std::string& seen) {
  return pm::test::WaitEnd(p.pid, p.master, seen, kWait);
}

bool EndedBy(const Program& p, std::string& seen, int signal) {
  const int status = WaitEnd(p, seen);
  if (status == -1) return Fail(p, "the program did not end");
  if (!WIFSIGNALED(status) || WTERMSIG(status) != signal)
    return Fail(p, "ended with status " + std::to_string(status) + ", not by signal " +
                       std::to_string(signal));
  termios after{};
  tcgetattr(p.slave, &after);
  if (after.c_iflag != p.modes_before.c_iflag || after.c_oflag != p.modes_before.c_oflag ||
      after.c_lflag != p.modes_before.c_lflag ||
      std::memcmp(after.c_cc, p.modes_before.c_cc, sizeof after.c_cc) != 0)
    return Fail(p, "the terminal's modes were not given back");
  return true;
}

// Every thread of the program holds the handled signals back (the main thread lets them in
// only while it waits), and the main thread's wait takes them: a resize shows, a SIGTERM ends
// the program by SIGTERM.
bool SignalsGoToTheMainThread(const char* path) {
  Program p = Start(path, "xterm-256color", 25, false);
  std::string seen = ReadPtyUntil(p.master, "", "ESC.", kWait);
  if (seen.find("ESC.") == std::string::npos) return Fail(p, "the first page never showed");
  const std::string tasks = "/proc/" + std::to_string(p.pid) + "/task";
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    ++threads;
    if (task.path().filename() == std::to_string(p.pid)) continue;  // its wait lets them in
    const unsigned long long blocked =
        std::stoull(Field(task.path() / "status", "SigBlk:"), nullptr, 16);
    for (int signal : kHandledSignals)
      if ((blocked & (1ULL << (signal - 1))) == 0)
        return Fail(p, "thread " + task.path().filename().string() + " takes signal " +
                           std::to_string(signal));
  }
  if (threads < 2) return Fail(p, "no tone writer thread to check");
  const unsigned long long caught =
      std::stoull(Field("/proc/" + std::to_string(p.pid) + "/status", "SigCgt:"), nullptr, 16);
  for (int signal : kHandledSignals)
    if ((caught & (1ULL << (signal - 1))) == 0)
      return Fail(p, "no handler for signal " + std::to_string(signal));
  winsize size{20, 70, 0, 0};
  ioctl(p.master, TIOCSWINSZ, &size);  // SIGWINCH to the program
  seen = ReadPtyUntil(p.master, seen, kTooSmall, kWait);
  if (seen.find(kTooSmall) == std::string::npos) return Fail(p, "the resize went unanswered");
  kill(p.pid, SIGTERM);
  return EndedBy(p, seen, SIGTERM);
}

// A signal while the console is still starting, its first write waiting for room: the
// terminal is given back and the program ends by the signal. An 80x24 window makes the first
// write the console's own request to grow, which waits in ppoll. Under TERM=vt100, which has
// no sequences for the cursor's visibility or an alternate screen, curses writes nothing
// before it (curses itself would spin on the full terminal, out of reach of signals).
bool SignalWhileStarting(const char* path) {
  Program p = Start(path, "vt100", 24, true);
  const std::string syscall = "/proc/" + std::to_string(p.pid) + "/syscall";
  const std::string ppoll = std::to_string(SYS_ppoll) + " ";
  const auto waiting = [&] { return !Field(syscall, ppoll).empty(); };
  auto until = std::chrono::steady_clock::now() + kWait;
  while (!waiting() && std::chrono::steady_clock::now() < until) usleep(10'000);
  if (!waiting()) {
    std::ifstream in(syscall);
    std::string line;
    std::getline(in, line);
    return Fail(p, "the first write never waited; in system call " + line);
  }
  kill(p.pid, SIGTERM);
  // Output goes on only once the program has taken the signal: room for the write first
  // could end the wait before the signal does, and the start would finish with the signal
  // left for the ordinary way out.
  const std::string status = "/proc/" + std::to_string(p.pid) + "/status";
  const auto pending = [&] {
    const std::string set = Field(status, "ShdPnd:");
    return !set.empty() && (std::stoull(set, nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
  };
  until = std::chrono::steady_clock::now() + kWait;
  while (pending() && std::chrono::steady_clock::now() < until) usleep(10'000);
  tcflow(p.slave, TCOON);
  std::string seen;
  return EndedBy(p, seen, SIGTERM);
}

// The bytes the program's main thread has read so far.
unsigned long long BytesRead(pid_t pid) {
  const std::string io = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/io";
  const std::string count = Field(io, "rchar: ");
  return count.empty() ? 0 : std::stoull(count);
}

bool Shows(const std::string& seen, int row, const std::string& text) {
  pm::test::VirtualTerminal terminal;
  terminal.Feed(seen);
  std::string shown = terminal.RowText(row - 1);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown == text;
}

// Keys while only the request for a larger window shows do nothing: "P" (Down) and Enter at
// the main menu would open the entry screen. Once they are read and the window is large again,
// "P" moves the pointer from the first item to the second.
// Types `keys` on the program's terminal; whether they were all written.
bool Type(const Program& p, std::string_view keys) {
  return write(p.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool KeysDroppedWhileTooSmall(const char* path) {
  Program p = Start(path, "xterm-256color", 25, false);
  std::string seen = ReadPtyUntil(p.master, "", "ESC.", kWait);
  if (seen.find("ESC.") == std::string::npos) return Fail(p, "the first page never showed");
  if (!Type(p, "\x1b")) return Fail(p, "ESC could not be typed");
  seen = ReadPtyUntil(p.master, seen, kMainMenu, kWait);
  if (seen.find(kMainMenu) == std::string::npos) return Fail(p, "the main menu never showed");
  winsize size{20, 70, 0, 0};
  ioctl(p.master, TIOCSWINSZ, &size);
  const std::size_t shrunk = seen.size();
  seen = pm::test::ReadPty(p.master, seen, kWait, [&](const std::string& s) {
    return s.find(kTooSmall, shrunk) != std::string::npos;
  });
  if (seen.find(kTooSmall, shrunk) == std::string::npos)
    return Fail(p, "the request for a larger window never showed");
  const unsigned long long read_before = BytesRead(p.pid);
  if (!Type(p, "P\r")) return Fail(p, "P and Enter could not be typed");
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (BytesRead(p.pid) < read_before + 2 && std::chrono::steady_clock::now() < until)
    usleep(10'000);
  if (BytesRead(p.pid) < read_before + 2) return Fail(p, "the keys were never read");
  size = {25, 80, 0, 0};
  ioctl(p.master, TIOCSWINSZ, &size);
  const std::size_t grown = seen.size();
  seen = pm::test::ReadPty(p.master, seen, kWait, [&](const std::string& s) {
    return s.find(kMainMenu, grown) != std::string::npos;
  });
  if (seen.find(kMainMenu, grown) == std::string::npos)
    return Fail(p, "the main menu never came back");
  if (!Type(p, "P")) return Fail(p, "P could not be typed");
  const std::string pointer = "                   │    ►      Ввод пpогpаммы       ◄      │";
  seen = pm::test::ReadPty(p.master, seen, kWait,
                           [&](const std::string& s) { return Shows(s, 12, pointer); });
  if (!Shows(seen, 12, pointer))
    return Fail(p, "after the window grew, Down did not move the pointer from the first item");
  kill(p.pid, SIGTERM);
  return EndedBy(p, seen, SIGTERM);
}

const pm::test::PtyCase kCases[] = {
    {"signals_to_main_thread", SignalsGoToTheMainThread},
    {"signal_while_starting", SignalWhileStarting},
    {"keys_while_too_small", KeysDroppedWhileTooSmall},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
