// postmachine --check on a class that takes seconds to grade (programs that run to the step
// limit), its stderr a pseudo-terminal: the progress line shows, is rewritten in place and is
// erased at the end, so the terminal's line is blank again; with stderr a file, no progress
// text at all goes there.
//   pty_check_progress PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Many times what the grading takes on two busy cores.
constexpr auto kWait = 60s;
constexpr char kProgress[] = "postmachine: files graded: ";
constexpr char kEnd[] = "5 files, 1 of 5 checks passed";
// A binary counter: it never stops and never repeats a state, so it runs to the step limit.
constexpr char kSlow[] =
    "postmachine catalogue 2\nprogram \"a\"\n"
    "1 3 5,2\n2 5 3\n3 1 4\n4 1 1\n5 4 6\n6 2 7\n7 3 8,9\n8 4 9\n9 2 10\n10 2 11\n11 3 12,9\n"
    "12 1 13\n13 1 14\n14 1 1\ncheck [.] -> [v]\n";
constexpr char kFast[] = "postmachine catalogue 2\nprogram \"a\"\n1 4 2\n2 6\ncheck [.] -> [v]\n";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Class {
  fs::path folder;
  std::vector<std::string> arguments;
  Class() {
    char name[] = "/tmp/pty_check_progress.XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    folder = name;
    // Each slow file more than a second (a binary counter, 800 000 000 steps at some 5e8 steps
    // a second), one at a time: the line has to show while the first is graded.
    arguments = {"--check", "--jobs", "1", "--steps", "800000000"};
    for (const char* file : {"slow1.pmc", "slow2.pmc", "slow3.pmc", "slow4.pmc", "fast.pmc"}) {
      std::ofstream(folder / file, std::ios::binary) << (file[0] == 's' ? kSlow : kFast);
      arguments.push_back((folder / file).string());
    }
  }
  ~Class() {
    if (!folder.empty()) fs::remove_all(folder);
  }
};

// Starts the check mode on a pseudo-terminal of 80 columns, its stdout into `out` and, when
// `err` is not empty, its stderr into `err` too.
pid_t Start(const char* program, const Class& c, const fs::path& out, const fs::path& err,
            int& master) {
  winsize size{25, 80, 0, 0};
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    pm::test::UseEnglishMessages();
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    if (!err.empty()) {
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(e, STDERR_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : c.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return child;
}

// The line the terminal shows after `bytes`: a carriage return goes back to its start, any
// other byte overwrites a cell (the names here are ASCII). False at a line feed or another
// control character: the progress line has none.
bool OneLine(const std::string& bytes, std::string& line) {
  std::size_t column = 0;
  line.clear();
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (column == line.size()) line += c;
    line[column++] = c;
  }
  return true;
}

bool Fail(const std::string& why, const std::string& seen) {
  std::fprintf(stderr, "%s; the terminal got %zu bytes:\n%s\n", why.c_str(), seen.size(),
               seen.c_str());
  return false;
}

bool ShownAndErased(const char* program) {
  const Class c;
  if (c.folder.empty()) return Fail("no folder", "");
  int master = -1;
  const pid_t pid = Start(program, c, c.folder / "out", "", master);
  std::string seen = pm::test::ReadPtyUntil(master, "", kProgress, kWait);
  if (seen.find(kProgress) == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Fail("no progress line", seen);
  }
  // A later count, so the line was rewritten in place.
  seen = pm::test::ReadPtyUntil(master, seen, "files graded: 2 of 5, about ", kWait);
  const int status = pm::test::WaitEnd(pid, master, seen, kWait);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Fail("the check mode did not end", seen);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) return Fail("not exit code 1", seen);
  if (Read(c.folder / "out").find(kEnd) == std::string::npos)
    return Fail("the report is not whole: " + Read(c.folder / "out"), seen);
  for (const char* wanted : {"files graded: 0 of 5: ", "slow1.pmc", "files graded: 2 of 5, about ",
                             " left: ", "slow3.pmc"})
    if (seen.find(wanted) == std::string::npos)
      return Fail(std::string("no \"") + wanted + "\" in the progress line", seen);
  std::string line;
  if (!OneLine(seen, line)) return Fail("more than the one line was written", seen);
  if (line.size() > 79) return Fail("the line is wider than the terminal", seen);
  if (line.find_first_not_of(' ') != std::string::npos)
    return Fail("the line was not erased: \"" + line + "\"", seen);
  return true;
}

bool NotIntoAFile(const char* program) {
  const Class c;
  if (c.folder.empty()) return Fail("no folder", "");
  int master = -1;
  const pid_t pid = Start(program, c, c.folder / "out", c.folder / "err", master);
  std::string seen;
  const int status = pm::test::WaitEnd(pid, master, seen, kWait);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Fail("the check mode did not end", seen);
  }
  if (Read(c.folder / "out").find(kEnd) == std::string::npos)
    return Fail("the report is not whole: " + Read(c.folder / "out"), seen);
  if (!Read(c.folder / "err").empty())
    return Fail("stderr, a file, got: \"" + Read(c.folder / "err") + "\"", seen);
  if (!seen.empty()) return Fail("the terminal got output", seen);
  return true;
}

const pm::test::PtyCase kCases[] = {
    {"shown_and_erased", ShownAndErased},
    {"not_into_a_file", NotIntoAFile},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
