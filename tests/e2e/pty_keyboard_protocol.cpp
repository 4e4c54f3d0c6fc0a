// The program under three kinds of terminal on a pseudo-terminal of the test's own: one that
// speaks the progressive keyboard protocol (answers the flags query, takes pushes and pops,
// sends keys in the protocol's forms), one that answers only the device attributes request,
// and one that answers nothing.
//   pty_keyboard_protocol PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "e2e/pty_reading.h"
#include "support/virtual_terminal.h"

namespace {

using namespace std::chrono_literals;

// Many times what any wait here takes on two busy cores, as the tmux tests' waits.
constexpr auto kWait = 15s;
constexpr char kQuery[] = "\x1b[?u\x1b[c";
constexpr char kFlagsAnswer[] = "\x1b[?0u";
constexpr char kAttributesAnswer[] = "\x1b[?62;22c";
constexpr char kPush[] = "\x1b[>1u";
constexpr char kPop[] = "\x1b[<u";
using pm::test::kFarewell, pm::test::kIntro, pm::test::kMainMenu;
const std::string kPointerOnSecond = "                   │    ►      Ввод пpогpаммы       ◄      │";

enum class Kind { kProtocol, kAttributesOnly, kSilent };

struct Terminal {
  pid_t pid = -1;
  int master = -1;
  Kind kind = Kind::kProtocol;
  std::string seen;  // all the program wrote
  bool answered = false;
};

Terminal Start(const char* path, Kind kind, const char* escdelay) {
  Terminal t;
  t.kind = kind;
  t.pid = pm::test::StartOnPty(path, 25, "xterm-256color", t.master, {{"ESCDELAY", escdelay}});
  return t;
}

void Send(Terminal& t, const std::string& bytes) {
  pm::test::SendToPty(t.master, bytes);
}

// The terminal's answers to the query, as its kind gives them.
void Answer(Terminal& t) {
  if (t.answered || t.seen.find(kQuery) == std::string::npos) return;
  t.answered = true;
  if (t.kind == Kind::kProtocol) Send(t, kFlagsAnswer);
  if (t.kind != Kind::kSilent) Send(t, kAttributesAnswer);
}

// Reads (answering the query once it has come) until `done` holds; whether it did.
bool ReadUntil(Terminal& t, const std::function<bool(const std::string&)>& done,
               bool answer = true) {
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (!done(t.seen) && std::chrono::steady_clock::now() < until) {
    t.seen = pm::test::ReadPty(t.master, t.seen, 50ms, [&](const std::string& s) {
      return done(s) || (answer && !t.answered && s.find(kQuery) != std::string::npos);
    });
    if (answer) Answer(t);
  }
  return done(t.seen);
}

bool Shows(Terminal& t, const std::string& text, bool answer = true) {
  return ReadUntil(
      t, [&](const std::string& s) { return s.find(text) != std::string::npos; }, answer);
}

std::string Row(const std::string& bytes, int row) {
  pm::test::VirtualTerminal terminal;
  terminal.Feed(bytes);
  std::string text = terminal.RowText(row - 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool Fail(Terminal& t, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  kill(t.pid, SIGKILL);
  waitpid(t.pid, nullptr, 0);
  return false;
}

// Reads until the program has ended and all it wrote is read; its wait status, or -1.
int WaitEnd(Terminal& t) {
  return pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
}

// Every way out gives the terminal back its flags: as many pops as pushes, the last of them
// after the last push.
bool PoppedWhatWasPushed(Terminal& t) {
  const std::string wrong = pm::test::ModeGivenBack(t.seen, kPush, kPop, "the keyboard flags");
  return wrong.empty() || Fail(t, wrong);
}

bool AtMainMenu(Terminal& t, const std::string& esc) {
  if (!Shows(t, kIntro)) return Fail(t, "the first page never showed");
  Send(t, esc);
  if (!Shows(t, kMainMenu)) return Fail(t, "ESC never led to the main menu");
  return true;
}

// ESC acts on its sequence's last byte: with an escape delay of a minute, only a sequence
// of its own could lead on at once.
bool EscAtOnceAndTheFarewellPops(const char* path) {
  Terminal t = Start(path, Kind::kProtocol, "60000");
  if (!Shows(t, kPush)) return Fail(t, "the flags were never pushed after the answers");
  if (!AtMainMenu(t, "\x1b[27u")) return false;
  Send(t, "\x1b[27u");
  if (!Shows(t, kFarewell)) return Fail(t, "ESC in the main menu never ended the program");
  const int status = WaitEnd(t);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(t, "no clean end");
  return PoppedWhatWasPushed(t);
}

bool EndsBy(Terminal& t, int signal) {
  const int status = WaitEnd(t);
  if (status == -1 || !WIFSIGNALED(status) || WTERMSIG(status) != signal)
    return Fail(t, "not ended by signal " + std::to_string(signal) + " (status " +
                       std::to_string(status) + ")");
  return PoppedWhatWasPushed(t);
}

bool CtrlCEndsBySigint(const char* path) {
  Terminal t = Start(path, Kind::kProtocol, "25");
  if (!Shows(t, kPush) || !AtMainMenu(t, "\x1b[27u")) return Fail(t, "no start");
  Send(t, "\x1b[99;5u");
  return EndsBy(t, SIGINT);
}

bool SigtermPops(const char* path) {
  Terminal t = Start(path, Kind::kProtocol, "25");
  if (!Shows(t, kPush) || !AtMainMenu(t, "\x1b[27u")) return Fail(t, "no start");
  kill(t.pid, SIGTERM);
  return EndsBy(t, SIGTERM);
}

// Ctrl+Z gives the terminal back, flags popped, as for a stop; here, with no shell to
// continue it, the stop is refused, and the program takes the terminal again, flags pushed.
bool CtrlZPopsAndPushesAgain(const char* path) {
  Terminal t = Start(path, Kind::kProtocol, "25");
  if (!Shows(t, kPush) || !AtMainMenu(t, "\x1b[27u")) return Fail(t, "no start");
  const std::size_t before = t.seen.size();
  Send(t, "\x1b[122;5u");
  if (!ReadUntil(t, [before](const std::string& s) {
        const std::size_t pop = s.find(kPop, before);
        return pop != std::string::npos && s.find(kPush, pop) != std::string::npos;
      }))
    return Fail(t, "Ctrl+Z did not pop the flags and push them again");
  Send(t, "\x1b[B");
  if (!ReadUntil(
          t, [](const std::string& s) { return Row(s, 12) == kPointerOnSecond; }, false))
    return Fail(t, "the program did not go on after Ctrl+Z: row 12 is " + Row(t.seen, 12));
  kill(t.pid, SIGTERM);
  return EndsBy(t, SIGTERM);
}

// Without the protocol everything is as ever: a lone ESC after the escape delay, no flags.
bool NoProtocolNoFlags(const char* path, Kind kind) {
  Terminal t = Start(path, kind, "25");
  if (!AtMainMenu(t, "\x1b")) return false;
  Send(t, "\x1b");
  if (!Shows(t, kFarewell)) return Fail(t, "ESC in the main menu never ended the program");
  const int status = WaitEnd(t);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(t, "no clean end");
  if (t.seen.find("\x1b[>") != std::string::npos) return Fail(t, "flags were pushed");
  return true;
}

// Keys typed before, between and after the two answers all arrive, in order: three Downs
// leave the pointer on the second item whatever comes between them.
bool KeysAroundLateAnswersAreKept(const char* path, const std::string& order) {
  Terminal t = Start(path, Kind::kProtocol, "25");
  if (!Shows(t, kIntro, false)) return Fail(t, "the first page never showed");
  Send(t, "\x1b");
  if (!Shows(t, kMainMenu, false)) return Fail(t, "no main menu");
  t.answered = true;
  for (char step : order) {
    if (step == 'K') Send(t, "\x1b[B");
    if (step == 'F') Send(t, kFlagsAnswer);
    if (step == 'A') Send(t, kAttributesAnswer);
    std::this_thread::sleep_for(30ms);  // each its own read
  }
  if (!ReadUntil(
          t, [](const std::string& s) { return Row(s, 12) == kPointerOnSecond; }, false))
    return Fail(t, order + ": the pointer is not on the second item: " + Row(t.seen, 12));
  if (!Shows(t, kPush, false)) return Fail(t, order + ": no flags pushed");
  kill(t.pid, SIGTERM);
  return EndsBy(t, SIGTERM);
}

// The protocol sends F1 as ESC [ P, and with Num Lock on as ESC [ 1 ; 129 P: both open the
// main menu's help, and ESC leads back from it.
bool F1InBothFormsOpensTheHelp(const char* path) {
  constexpr char kHelp[] = "В данном меню Вам предлагается выбрать";
  Terminal t = Start(path, Kind::kProtocol, "25");
  if (!Shows(t, kPush) || !AtMainMenu(t, "\x1b[27u")) return Fail(t, "no start");
  for (const std::string f1 : {"\x1b[P", "\x1b[1;129P"}) {
    const std::size_t before = t.seen.size();
    Send(t, f1);
    if (!ReadUntil(
            t, [&](const std::string& s) { return s.find(kHelp, before) != std::string::npos; }))
      return Fail(t, "F1 sent as " + f1.substr(1) + " did not open the help");
    const std::size_t shown = t.seen.size();
    Send(t, "\x1b[27u");
    if (!ReadUntil(
            t, [&](const std::string& s) { return s.find(kMainMenu, shown) != std::string::npos; }))
      return Fail(t, "ESC did not lead back from the help");
  }
  kill(t.pid, SIGTERM);
  return EndsBy(t, SIGTERM);
}

// Starts the program as a shell with job control starts a job: in a process group of its
// own, the terminal's foreground one, under a parent in the same session (the terminal's
// session leader, which only waits for it and exits with 128 + the signal that ended it), so
// that Ctrl+Z really stops it. The terminal's pid is the program's, `leader` the parent's.
Terminal StartAsJob(const char* path, Kind kind, pid_t& leader) {
  Terminal t;
  t.kind = kind;
  int pids[2];
  if (pipe(pids) != 0) return t;
  winsize size{25, 80, 0, 0};
  leader = forkpty(&t.master, nullptr, nullptr, &size);
  if (leader == 0) {
    close(pids[0]);
    signal(SIGTTOU, SIG_IGN);  // to give the terminal to the job from here
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      pm::test::UseEnglishMessages();
      setenv("TERM", "xterm-256color", 1);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    if (write(pids[1], &job, sizeof job) != sizeof job) _exit(126);
    int status = 0;
    waitpid(job, &status, 0);
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
  }
  close(pids[1]);
  if (read(pids[0], &t.pid, sizeof t.pid) != sizeof t.pid) t.pid = -1;
  close(pids[0]);
  return t;
}

// A line of /proc/PID/status ("State:", "ShdPnd:"), what follows its name; empty if none.
std::string StatusLine(pid_t pid, const std::string& name) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (file == nullptr) return "";
  char line[256];
  std::string found;
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (std::string(line).rfind(name, 0) == 0) found = line + name.size();
  std::fclose(file);
  return found;
}

// Whether `signal` waits for the process, held back by it.
bool Pending(pid_t pid, int signal) {
  for (const char* name : {"ShdPnd:", "SigPnd:"})
    if ((std::strtoull(StatusLine(pid, name).c_str(), nullptr, 16) & (1ull << (signal - 1))) != 0)
      return true;
  return false;
}

// Reads what the program writes until `done` holds of the process; whether it did.
bool AwaitProcess(Terminal& t, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (!done() && std::chrono::steady_clock::now() < until)
    t.seen = pm::test::ReadPty(t.master, t.seen, 20ms, [](const std::string&) { return false; });
  return done();
}

// Stopped by Ctrl+Z, the program has given the terminal back in the shell's modes, where
// Ctrl+\ is the driver's quit key. One typed then (over a slow link, just after Ctrl+Z, before
// the program stopped; here, for certain, while it is stopped and still in the foreground) is
// no reason to end at `fg`: the program goes on, and takes Ctrl+\ as a key again. A SIGQUIT
// sent by a person (`kill -QUIT`) still ends it.
bool QuitKeyAfterCtrlZ(const char* path, Kind kind, bool quit_by_kill) {
  pid_t leader = -1;
  Terminal t = StartAsJob(path, kind, leader);
  const std::string esc = kind == Kind::kProtocol ? "\x1b[27u" : "\x1b";
  if (t.pid <= 0 || !AtMainMenu(t, esc)) return Fail(t, "no start");
  if (kind == Kind::kProtocol && !Shows(t, kPush)) return Fail(t, "no flags pushed");
  Send(t, kind == Kind::kProtocol ? "\x1b[122;5u" : "\x1a");
  if (!AwaitProcess(t, [&] { return StatusLine(t.pid, "State:").find('T') != std::string::npos; }))
    return Fail(t, "Ctrl+Z did not stop the program");
  if (quit_by_kill)
    kill(t.pid, SIGQUIT);
  else
    Send(t, "\x1c");
  if (!AwaitProcess(t, [&] { return Pending(t.pid, SIGQUIT); }))
    return Fail(t, "no SIGQUIT came of Ctrl+\\ in the shell's modes");
  const std::size_t before = t.seen.size();
  const pid_t job = t.pid;
  kill(job, SIGCONT);
  t.pid = leader;  // what ends it is known from the leader's exit now
  if (quit_by_kill) {
    const int status = WaitEnd(t);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 128 + SIGQUIT)
      return Fail(
          t, "kill -QUIT did not end the stopped program (status " + std::to_string(status) + ")");
    return true;
  }
  if (kind == Kind::kProtocol && !ReadUntil(t, [&](const std::string& s) {
        return s.find(kPush, before) != std::string::npos;
      }))
    return Fail(t, "the program did not take the terminal again");
  Send(t, kind == Kind::kProtocol ? "\x1b[92;5u\x1b[B" : "\x1c\x1b[B");
  if (!ReadUntil(
          t, [](const std::string& s) { return Row(s, 12) == kPointerOnSecond; }, false))
    return Fail(t,
                "the program did not go on after Ctrl+Z and Ctrl+\\: row 12 is " + Row(t.seen, 12));
  kill(job, SIGTERM);
  const int status = WaitEnd(t);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 128 + SIGTERM)
    return Fail(t, "not ended by SIGTERM (status " + std::to_string(status) + ")");
  return true;
}

const pm::test::PtyCase kCases[] = {
    {"ctrl_z_then_quit_key",
     [](const char* p) { return QuitKeyAfterCtrlZ(p, Kind::kProtocol, false); }},
    {"ctrl_z_then_quit_key_plain",
     [](const char* p) { return QuitKeyAfterCtrlZ(p, Kind::kAttributesOnly, false); }},
    {"ctrl_z_then_kill_quit",
     [](const char* p) { return QuitKeyAfterCtrlZ(p, Kind::kAttributesOnly, true); }},
    {"f1_opens_help", F1InBothFormsOpensTheHelp},
    {"esc_at_once", EscAtOnceAndTheFarewellPops},
    {"ctrl_c", CtrlCEndsBySigint},
    {"sigterm", SigtermPops},
    {"ctrl_z", CtrlZPopsAndPushesAgain},
    {"attributes_only", [](const char* p) { return NoProtocolNoFlags(p, Kind::kAttributesOnly); }},
    {"silent", [](const char* p) { return NoProtocolNoFlags(p, Kind::kSilent); }},
    {"keys_before_answers", [](const char* p) { return KeysAroundLateAnswersAreKept(p, "KKKFA"); }},
    {"keys_between_answers",
     [](const char* p) { return KeysAroundLateAnswersAreKept(p, "KFKAK"); }},
    {"keys_after_answers", [](const char* p) { return KeysAroundLateAnswersAreKept(p, "FAKKK"); }},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
