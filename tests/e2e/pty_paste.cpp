// Pastes on a pseudo-terminal of the test's own that brackets them, as a terminal does once
// asked: a name pasted at the name prompt is stored whole, a paste past the limit is refused
// whole and told of on the way out, and every way out stops the bracketing it asked for.
//   pty_paste PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;

// Many times what any wait here takes on two busy cores, as the tmux tests' waits.
constexpr auto kWait = 15s;
constexpr char kMarksOn[] = "\x1b[?2004h";
constexpr char kMarksOff[] = "\x1b[?2004l";
constexpr char kPasteStart[] = "\x1b[200~";
constexpr char kPasteEnd[] = "\x1b[201~";
using pm::test::kEntryScreen, pm::test::kFarewell, pm::test::kIntro, pm::test::kMainMenu,
    pm::test::kModesMenu, pm::test::kNamePrompt;
// As long as a name the entry screen's box shows whole.
constexpr char kLongName[] = "abcdefghijklmnopqrstuvwxyz01234";
constexpr char kRefusedNote[] = "postmachine: pasted text longer than 4096 characters was refused";

struct Terminal {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // all the program wrote
  std::string file;  // its catalogue
};

Terminal Start(const char* path) {
  Terminal t;
  char folder[] = "/tmp/pty_paste.XXXXXX";
  if (mkdtemp(folder) != nullptr) t.file = std::string(folder) + "/tasks.pmc";
  t.pid = pm::test::StartOnPty(path, 25, "xterm-256color", t.master, {}, {t.file});
  return t;
}

void Send(Terminal& t, const std::string& bytes) {
  pm::test::SendToPty(t.master, bytes);
}

bool Shows(Terminal& t, const std::string& text) {
  t.seen = pm::test::ReadPtyUntil(t.master, std::move(t.seen), text, kWait);
  return t.seen.find(text) != std::string::npos;
}

bool Fail(Terminal& t, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  kill(t.pid, SIGKILL);
  waitpid(t.pid, nullptr, 0);
  return false;
}

// The terminal is left as it was: the bracketing stopped as often as it was asked for, the
// last time after the last ask.
bool MarksTurnedOff(Terminal& t) {
  const std::string wrong =
      pm::test::ModeGivenBack(t.seen, kMarksOn, kMarksOff, "bracketing pastes");
  return wrong.empty() || Fail(t, wrong);
}

bool AtNamePrompt(Terminal& t) {
  if (!Shows(t, kIntro)) return Fail(t, "the first page never showed");
  if (!Shows(t, kMarksOn)) return Fail(t, "the terminal was never asked to bracket pastes");
  Send(t, "\x1b");
  if (!Shows(t, kMainMenu)) return Fail(t, "ESC never led to the main menu");
  Send(t, "\x1b[B\r");
  if (!Shows(t, kNamePrompt)) return Fail(t, "the entry never asked for a name");
  return true;
}

// From the entry screen: a program (mark, step right, stop) typed, each field ended by
// `enter`, then out by the menus; what the catalogue holds then.
bool TypeProgramAndLeave(Terminal& t, std::string& stored, const std::string& enter = "\r") {
  if (!Shows(t, kEntryScreen)) return Fail(t, "the name never led to the entry screen");
  Send(t, "4" + enter + "2" + enter + "2" + enter + "3" + enter + "6" + enter + " ");
  if (!Shows(t, kModesMenu)) return Fail(t, "the program's entry never ended");
  Send(t, "\x1b");
  if (!Shows(t, kMainMenu)) return Fail(t, "ESC never led back to the main menu");
  Send(t, "\x1b");
  if (!Shows(t, kFarewell)) return Fail(t, "ESC in the main menu never ended the program");
  const int status = pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(t, "no clean end");
  std::ifstream in(t.file);
  stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(t.file).parent_path(), ignored);
  return true;
}

bool HasProgram(const std::string& stored, const std::string& name) {
  return stored.find("program \"" + name + "\"\n") != std::string::npos;
}

// Each case: what is pasted at the name prompt, what is typed after it, the name stored,
// whether the note of a refused paste is to come.
struct Pasting {
  std::string pasted, typed, stored;
  bool refused;
};

bool PasteAtNamePrompt(const char* path, const Pasting& c) {
  Terminal t = Start(path);
  if (!AtNamePrompt(t)) return false;
  Send(t, kPasteStart + c.pasted + kPasteEnd + c.typed + "\r");
  std::string stored;
  if (!TypeProgramAndLeave(t, stored)) return false;
  if (!HasProgram(stored, c.stored)) return Fail(t, "the catalogue holds: " + stored);
  const bool told = t.seen.find(kRefusedNote) != std::string::npos;
  if (told != c.refused) return Fail(t, told ? "a refusal told of" : "no refusal told of");
  return MarksTurnedOff(t);
}

// A signal's end, and a Ctrl+Z that has no shell to stop it for, take the bracketing back
// too; after the Ctrl+Z the program asks for it again.
bool SignalEndsStopTheMarks(const char* path, bool suspend_first) {
  Terminal t = Start(path);
  if (!AtNamePrompt(t)) return false;
  if (suspend_first) {
    const std::size_t before = t.seen.size();
    Send(t, "\x1a");
    t.seen = pm::test::ReadPty(t.master, std::move(t.seen), kWait, [before](const std::string& s) {
      const std::size_t off = s.find(kMarksOff, before);
      return off != std::string::npos && s.find(kMarksOn, off) != std::string::npos;
    });
    const std::size_t off = t.seen.find(kMarksOff, before);
    if (off == std::string::npos || t.seen.find(kMarksOn, off) == std::string::npos)
      return Fail(t, "Ctrl+Z did not stop the bracketing and ask for it again");
  }
  kill(t.pid, SIGTERM);
  const int status = pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return Fail(t, "not ended by SIGTERM");
  return MarksTurnedOff(t);
}

// LF is Enter, as some terminals send it (Alacritty's keypad Enter, a link that turns CR into
// LF): a name and a program typed with it are stored as typed with CR.
bool LfIsEnter(const char* path) {
  std::string stored[2];
  for (const std::string enter : {"\r", "\n"}) {
    Terminal t = Start(path);
    if (!AtNamePrompt(t)) return false;
    Send(t, "lf" + enter);
    if (!TypeProgramAndLeave(t, stored[enter == "\n"], enter)) return false;
    if (!HasProgram(stored[enter == "\n"], "lf"))
      return Fail(t, "the catalogue holds: " + stored[enter == "\n"]);
  }
  if (stored[0] != stored[1]) {
    std::fprintf(stderr, "FAIL: typed with CR:\n%s\ntyped with LF:\n%s\n", stored[0].c_str(),
                 stored[1].c_str());
    return false;
  }
  return true;
}

// The program's resident memory, in KiB, as the kernel counts it; -1 when it cannot be read.
long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Keys typed faster than the program takes them (here: a wrong number and Enter, again and
// again, each showing "ОШИБКА" for a second, while ten seconds of keys are written) wait in a
// buffer of a PC's size: the program's memory stays as it was, the full buffer beeps, and the
// program still answers at the end. What it writes meanwhile is read and only its bells kept.
bool FloodKeepsMemoryFlat(const char* path) {
  constexpr long kMostGrowthKib = 1024;
  constexpr auto kFlood = 10s;
  Terminal t = Start(path);
  if (!AtNamePrompt(t)) return false;
  Send(t, "f\r");
  if (!Shows(t, kEntryScreen)) return Fail(t, "the name never led to the entry screen");
  Send(t, "x\r");
  if (!Shows(t, "ОШИБКА")) return Fail(t, "a wrong number showed no error");
  const long before = ResidentKib(t.pid);
  if (before < 0) return Fail(t, "no resident size in /proc");
  const std::string keys = [] {
    std::string out;
    for (int i = 0; i < 512; ++i) out += "x\r";
    return out;
  }();
  std::size_t written = 0, bells = 0;
  const auto until = std::chrono::steady_clock::now() + kFlood;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{t.master, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    if ((p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = read(t.master, buffer, sizeof buffer);
      if (n <= 0) return Fail(t, "the program went away during the flood");
      bells += static_cast<std::size_t>(std::count(buffer, buffer + n, '\a'));
    }
    if ((p.revents & POLLOUT) != 0) {
      const ssize_t n = write(t.master, keys.data(), keys.size());
      if (n > 0) written += static_cast<std::size_t>(n);
    }
  }
  const long after = ResidentKib(t.pid);
  if (after < 0) return Fail(t, "no resident size in /proc after the flood");
  std::fprintf(stderr, "%zu bytes of keys written; resident %ld KiB before, %ld after; %zu bells\n",
               written, before, after, bells);
  if (after - before >= kMostGrowthKib)
    return Fail(t, "the program grew by " + std::to_string(after - before) + " KiB");
  if (bells == 0) return Fail(t, "a full buffer of keys never beeped");
  kill(t.pid, SIGTERM);
  const int status = pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return Fail(t, "not ended by SIGTERM");
  return MarksTurnedOff(t);
}

const pm::test::PtyCase kCases[] = {
    {"flood_during_pause", FloodKeepsMemoryFlat},
    {"lf_is_enter", LfIsEnter},
    {"long_name",
     [](const char* p) {
       return PasteAtNamePrompt(p, {kLongName, "", kLongName, false});
     }},
    {"name_pasted_in_two",
     [](const char* p) {
       return PasteAtNamePrompt(p, {"abcdefghijklmnop", "qrstuvwxyz01234", kLongName, false});
     }},
    {"at_the_limit",
     [](const char* p) {
       // The line takes its first 126 characters; the rest of the paste changes nothing.
       return PasteAtNamePrompt(p, {std::string(4096, 'a'), "", std::string(126, 'a'), false});
     }},
    {"past_the_limit",
     [](const char* p) {
       return PasteAtNamePrompt(p, {std::string(4097, 'a'), "ok", "ok", true});
     }},
    {"typed_in_one_burst",
     [](const char* p) {
       // More keys than a PC's buffer holds, in one write: the program waits for them, so
       // none is dropped.
       return PasteAtNamePrompt(p, {"", kLongName, kLongName, false});
     }},
    {"sigterm", [](const char* p) { return SignalEndsStopTheMarks(p, false); }},
    {"ctrl_z", [](const char* p) { return SignalEndsStopTheMarks(p, true); }},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
