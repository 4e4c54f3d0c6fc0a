// The program on a pseudo-terminal and the request to grow the window (ESC [ 8 ; 25 ; 80 t).
//   pty_grow PROGRAM at_start   started at 80x24, as desktop menus open terminals: it asks the
//                               terminal once to grow to 80x25 before it shows its request
//                               for a larger window; once the terminal is 80x25 the first page
//                               shows.
//   pty_grow PROGRAM later      started at 80x25, then made smaller by the user: it shows its
//                               request for a larger window but leaves the window alone,
//                               now and when made smaller again; made large, it goes on.
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;
using pm::test::ReadPtyUntil;

constexpr char kGrowPrefix[] = "\x1b[8;";
constexpr char kTooSmall[] = "Enlarge the terminal window to 80x25";
constexpr char kFirstPage[] = "ESC.";
constexpr auto kWait = 15s;

// How many requests to resize the window (ESC [ 8 ; rows ; columns t) are in `text`.
std::size_t GrowRequests(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find(kGrowPrefix); at != std::string::npos;
       at = text.find(kGrowPrefix, at + 1)) {
    std::size_t end = at + std::string(kGrowPrefix).size();
    int fields = 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                 (text[end] == ';' && ++fields <= 2)))
      ++end;
    if (fields == 2 && end < text.size() && text[end] == 't') ++n;
  }
  return n;
}

void Resize(int master, pid_t child, unsigned short rows, unsigned short columns) {
  const winsize size{rows, columns, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  kill(child, SIGWINCH);
}

bool Ends(pid_t child, int master, std::string& seen) {
  kill(child, SIGTERM);
  const int status = pm::test::WaitEnd(child, master, seen, kWait);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

bool AskedAtStart(const char* program) {
  int master = -1;
  const pid_t child = pm::test::StartOnPty(program, 24, "xterm-256color", master);
  const std::string kGrow = "\x1b[8;25;80t";
  std::string seen = ReadPtyUntil(master, "", kTooSmall, kWait);
  const std::size_t asked = seen.find(kGrow), shown = seen.find(kTooSmall);
  Resize(master, child, 25, 80);  // the terminal grows, as asked
  seen = ReadPtyUntil(master, seen, kFirstPage, kWait);
  const bool ended = Ends(child, master, seen);
  const bool ok = asked != std::string::npos && shown != std::string::npos && asked < shown &&
                  GrowRequests(seen) == 1 && seen.find(kFirstPage) != std::string::npos;
  if (!ok || !ended) {
    std::fprintf(stderr, "asked to grow %zu times (first at %zd, the request at %zd), page %s%s\n",
                 GrowRequests(seen), asked == std::string::npos ? -1 : static_cast<ssize_t>(asked),
                 shown == std::string::npos ? -1 : static_cast<ssize_t>(shown),
                 seen.find(kFirstPage) == std::string::npos ? "never shown" : "shown",
                 ended ? "" : ", no end by SIGTERM");
    return false;
  }
  return true;
}

// Each step's output is read up to a marker the program writes after anything it would write
// for the step, so that a request it should not send is seen if it comes.
bool LeftAloneLater(const char* program) {
  int master = -1;
  const pid_t child = pm::test::StartOnPty(program, 25, "xterm-256color", master);
  std::string seen = ReadPtyUntil(master, "", kFirstPage, kWait);
  bool ok = seen.find(kFirstPage) != std::string::npos;
  for (const unsigned short rows : {24, 20}) {
    const std::size_t before = seen.size();
    Resize(master, child, rows, 80);
    seen = pm::test::ReadPty(master, seen, kWait, [before](const std::string& s) {
      return s.find(kTooSmall, before) != std::string::npos;
    });
    ok = ok && seen.find(kTooSmall, before) != std::string::npos;
  }
  const std::size_t before = seen.size();
  Resize(master, child, 25, 80);
  seen = pm::test::ReadPty(master, seen, kWait, [before](const std::string& s) {
    return s.find(kFirstPage, before) != std::string::npos;
  });
  ok = ok && seen.find(kFirstPage, before) != std::string::npos;
  const bool ended = Ends(child, master, seen);
  const std::size_t asks = GrowRequests(seen);
  if (!ok || asks != 0 || !ended) {
    std::fprintf(stderr, "asked to grow %zu times; the request and the page %s%s\n", asks,
                 ok ? "shown" : "not both shown", ended ? "" : "; no end by SIGTERM");
    return false;
  }
  return true;
}

const pm::test::PtyCase kCases[] = {
    {"at_start", AskedAtStart},
    {"later", LeftAloneLater},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
