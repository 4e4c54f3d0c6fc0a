// The blinking cells on a pseudo-terminal of the test's own: where the terminal's terminfo
// entry can blink (SGR 5) the terminal blinks them, and a still screen writes nothing at all
// while the program waits; without that capability, or with POSTMACHINE_BLINK=draw, the
// program redraws them on a timer as before.
//   pty_blink PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;

// Many times what any wait here takes on two busy cores, as the tmux tests' waits.
constexpr auto kWait = 15s;
// Several of the drawn blink's half periods (270 ms): a drawn blink writes in that time.
constexpr auto kStill = 1500ms;
// The last text of the introduction's first page, which blinks; the first of its second.
constexpr char kPrompt[] = "ESC.";
constexpr char kSecondPage[] = "сдвигается на одну ячейку";

struct Blinking {
  const char* name;
  const char* term;
  const char* blink_setting;  // POSTMACHINE_BLINK, or none
  bool terminal_blinks;
};

bool Fail(pid_t pid, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

// Whether any rendition (ESC [ ... m) in `bytes` turns blinking on: a parameter 5 that is no
// part of a 256-colour one (38;5;N, 48;5;N).
bool HasBlinkAttribute(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::vector<std::string> parameters;
    std::stringstream all(bytes.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(all, p, ';');) parameters.push_back(p);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i] == "38" || parameters[i] == "48")
        i += 2;
      else if (parameters[i] == "5")
        return true;
    }
  }
  return false;
}

// Whether the program's main thread waits for input (in ppoll), all it wrote before that in
// the terminal already.
bool WaitsForInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return number == SYS_ppoll;
}

bool Check(const char* path, const Blinking& c) {
  int master = -1;
  const pid_t pid = c.blink_setting == nullptr
                        ? pm::test::StartOnPty(path, 25, c.term, master)
                        : pm::test::StartOnPty(path, 25, c.term, master,
                                               {{"POSTMACHINE_BLINK", c.blink_setting}});
  const auto never = [](const std::string&) { return false; };
  std::string seen = pm::test::ReadPtyUntil(master, "", kPrompt, kWait);
  if (seen.find(kPrompt) == std::string::npos) return Fail(pid, "the first page never showed");
  if (HasBlinkAttribute(seen) != c.terminal_blinks)
    return Fail(pid, c.terminal_blinks ? "no blink attribute on the page"
                                       : "the blink attribute used where the program draws it");
  if (c.terminal_blinks) {
    // The page drawn whole and the program waiting for a key: what it writes while the
    // screen stands still, then the answer to a key, which shows that it waited all along.
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!WaitsForInput(pid) && std::chrono::steady_clock::now() < until)
      seen = pm::test::ReadPty(master, std::move(seen), 10ms, never);
    if (!WaitsForInput(pid)) return Fail(pid, "the program never waited for a key");
    seen = pm::test::ReadPty(master, std::move(seen), 0ms, never);
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 0) > 0; p.revents = 0)
      seen = pm::test::ReadPty(master, std::move(seen), 1ms, never);
    const std::string still = pm::test::ReadPty(master, "", kStill, never);
    if (write(master, " ", 1) != 1) return Fail(pid, "the key was not sent");
    const std::string answer = pm::test::ReadPtyUntil(master, "", kSecondPage, kWait);
    if (answer.find(kSecondPage) == std::string::npos)
      return Fail(pid, "the key never led to the second page");
    if (!still.empty())
      return Fail(pid, std::to_string(still.size()) + " bytes written on a still screen");
  } else {
    // The blinking prompt written again with no key pressed.
    seen = pm::test::ReadPty(master, std::move(seen), kWait, [](const std::string& s) {
      return pm::test::Occurrences(s, kPrompt) >= 2;
    });
    if (pm::test::Occurrences(seen, kPrompt) < 2)
      return Fail(pid, "the blinking cells were not redrawn");
  }
  kill(pid, SIGTERM);
  const int status = pm::test::WaitEnd(pid, master, seen, kWait);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return Fail(pid, "not ended by SIGTERM");
  return true;
}

constexpr Blinking kBlinkings[] = {
    {"terminal", "xterm-256color", nullptr, true},
    {"no_blink_capability", "gnome-256color", nullptr, false},
    {"drawn_asked", "xterm-256color", "draw", false},
    {"terminal_asked", "xterm-256color", "terminal", true},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<pm::test::PtyCase> cases;
  for (const Blinking& c : kBlinkings)
    cases.push_back({c.name, [&c](const char* path) { return Check(path, c); }});
  return pm::test::RunNamedCase(argc, argv, cases);
}
