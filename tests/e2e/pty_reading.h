// What a program under test writes to its pseudo-terminal, read from the master side.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::test {

// Screens the tests wait for, by a text each shows.
inline constexpr char kIntro[] = "ESC.";
inline constexpr char kMainMenu[] = "ВАРИАНТЫ РАБОТЫ:";
inline constexpr char kNamePrompt[] = "Введите имя новой программы:";
inline constexpr char kEntryScreen[] = "ВВОД НОВОЙ ПРОГРАММЫ";
inline constexpr char kModesMenu[] = " РЕЖИМЫ РАБОТЫ:";
inline constexpr char kFarewell[] = "G O O D   B Y E";

// How often `piece` stands in `text`.
inline std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// A mode the program asks of the terminal (`on`) and gives back (`off`) on every way out:
// taken back as often as asked, the last time after the last ask. Empty when so, else what
// is wrong, in the words of `what` (the mode's name).
inline std::string ModeGivenBack(const std::string& seen, const std::string& on,
                                 const std::string& off, const std::string& what) {
  const std::size_t asked = Occurrences(seen, on), given = Occurrences(seen, off);
  if (asked == 0) return what + " was never asked for";
  if (asked != given)
    return what + ": asked " + std::to_string(asked) + " times, given back " +
           std::to_string(given);
  if (seen.rfind(off) < seen.rfind(on)) return what + " was left on at the end";
  return "";
}

// In a child about to start the program: the message language of no locale.
inline void UseEnglishMessages() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
}

// Starts `program` with `arguments` on a new pseudo-terminal of `rows` x 80 under
// TERM=`term`, with `settings` put into its environment; its pid, the terminal's master side
// in `master`. Its messages are the English ones whatever the test's locale, and the mouse
// is not left to the terminal by a setting of whoever runs the tests.
inline pid_t StartOnPty(const char* program, unsigned short rows, const char* term, int& master,
                        std::initializer_list<std::pair<const char*, const char*>> settings = {},
                        const std::vector<std::string>& arguments = {}) {
  winsize size{rows, 80, 0, 0};
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    UseEnglishMessages();
    unsetenv("POSTMACHINE_NO_MOUSE");
    setenv("TERM", term, 1);
    for (const auto& [name, value] : settings) setenv(name, value, 1);
    std::vector<const char*> argv{program};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    execv(program, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  return child;
}

// All of `bytes` to the program, however the terminal takes them: a long paste fills its
// buffer.
inline void SendToPty(int master, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      std::perror("write");
      return;
    }
  }
}

// Reads after `seen` until `done` holds for all read so far, the output ends or `limit`
// passes; all read.
inline std::string ReadPty(int master, std::string seen, std::chrono::milliseconds limit,
                           const std::function<bool(const std::string&)>& done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done(seen) && std::chrono::steady_clock::now() < until) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

// Reads what the program `pid` writes until it has ended and all it wrote is read: its wait
// status, or -1 when it does not end within `limit`. Its last bytes can still be in the
// terminal when the wait sees it gone, so the output is read on to its end (the master's
// read fails once the last holder of the other side has closed it).
inline int WaitEnd(pid_t pid, int master, std::string& seen, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  const auto never = [](const std::string&) { return false; };
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const bool ended = waitpid(pid, &status, WNOHANG) == pid;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    seen = ReadPty(master, std::move(seen), ended ? left : std::chrono::milliseconds(50), never);
    if (ended) return status;
  }
  return -1;
}

// The same until `wanted` has come.
inline std::string ReadPtyUntil(int master, std::string seen, const std::string& wanted,
                                std::chrono::milliseconds limit) {
  return ReadPty(master, std::move(seen), limit,
                 [&](const std::string& s) { return s.find(wanted) != std::string::npos; });
}

// One case of a test program that runs one named case of several on PROGRAM.
struct PtyCase {
  const char* name;
  std::function<bool(const char*)> run;
};

// `TEST PROGRAM CASE`: runs the case named CASE; 0 when it passed, 1 when not, 2 for bad use.
inline int RunNamedCase(int argc, char** argv, std::span<const PtyCase> cases) {
  if (argc == 3)
    for (const PtyCase& c : cases)
      if (std::strcmp(argv[2], c.name) == 0) {
        const bool passed = c.run(argv[1]);
        std::printf("%d passed, %d failed\n", passed ? 1 : 0, passed ? 0 : 1);
        return passed ? 0 : 1;
      }
  std::fprintf(stderr, "usage: %s PROGRAM CASE (a case of its own)\n", argv[0]);
  return 2;
}

}  // namespace pm::test
