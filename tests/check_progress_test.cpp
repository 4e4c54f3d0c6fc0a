// The progress line of the check mode: its text, its estimate, and what it writes to a
// terminal between the first file and the end.
#include "shell/check_progress.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pm {
namespace {

TEST(CheckProgress, TheLineFitsTheTerminal) {
  const struct {
    std::size_t done, all;
    const char* file;
    double left;
    std::size_t columns;
    const char* line;
  } cases[] = {
      {0, 40, "class/a.pmc", -1, 79, "postmachine: files graded: 0 of 40: class/a.pmc"},
      {3, 40, "a.pmc", 12.2, 79, "postmachine: files graded: 3 of 40, about 0:13 left: a.pmc"},
      {3, 40, "a.pmc", 0, 79, "postmachine: files graded: 3 of 40, about 0:00 left: a.pmc"},
      {1, 2, "a.pmc", 3725, 79, "postmachine: files graded: 1 of 2, about 1:02:05 left: a.pmc"},
      {1, 2, "", 5, 79, "postmachine: files graded: 1 of 2, about 0:05 left"},
      // A long name loses its start, the count never.
      {0, 9, "/a/long/folder/name/ivanov.pmc", -1, 48,
       "postmachine: files graded: 0 of 9: ...ivanov.pmc"},
      {0, 9, "/a/long/folder/иванов.pmc", -1, 48,
       "postmachine: files graded: 0 of 9: ...иванов.pmc"},
      {0, 9, "ivanov.pmc", -1, 30, "postmachine: files graded: 0 o"},
      // A name's control characters are escaped.
      {0, 1, "a\x1b[2Jb.pmc", -1, 79, "postmachine: files graded: 0 of 1: a\\e[2Jb.pmc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressText(c.done, c.all, c.file, c.left, c.columns), c.line) << c.line;
}

TEST(CheckProgress, TheTimeLeftIsThePaceOfTheFilesDoneCountingDown) {
  const struct {
    std::size_t done, all;
    double at_last, now, left;
  } cases[] = {
      {0, 10, 0, 5, -1},    // no pace yet
      {10, 10, 8, 8, -1},   // all done
      {2, 10, 4, 4, 16},    // 2 s a file, 8 files
      {2, 10, 4, 10, 10},   // and 6 s since
      {2, 10, 4, 100, 0},   // never below nothing
      {9, 10, 90, 90, 10},  // the last one
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(SecondsLeft(c.done, c.all, c.at_last, c.now), c.left)
        << c.done << " of " << c.all << " at " << c.now;
}

// All that comes from `fd` until it holds `wanted`, its writer closes it, or (a line that
// never comes) far longer than any wait here takes.
std::string ReadUntil(int fd, std::string seen, const std::string& wanted) {
  char buffer[4096];
  while (seen.find(wanted) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 30'000) <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

TEST(CheckProgress, TheLineShowsWhileTheGradingGoesOnAndIsErasedAtTheEnd) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::vector<std::string> files{"a.pmc", "b.pmc"};
  {
    TerminalProgress progress(pipe_ends[1], files);
    progress.Begin(2);
    progress.Started(0);
    std::string seen = ReadUntil(pipe_ends[0], "", "files graded: 0 of 2: a.pmc");
    EXPECT_EQ(seen, "\rpostmachine: files graded: 0 of 2: a.pmc");
    progress.Finished(0);
    progress.Started(1);
    seen = ReadUntil(pipe_ends[0], seen, "b.pmc");
    EXPECT_NE(seen.find("\rpostmachine: files graded: 1 of 2, about 0:0"), std::string::npos)
        << seen;
    progress.Finished(1);
    progress.End();
    close(pipe_ends[1]);
    seen = ReadUntil(pipe_ends[0], seen, "the end of the pipe, which never comes as text");
    // The line written over with blanks as long as the longest, the cursor at its start.
    const std::size_t last = seen.rfind('\r', seen.size() - 2);
    EXPECT_EQ(seen.substr(last), "\r" + std::string(seen.size() - last - 2, ' ') + "\r");
    EXPECT_GE(seen.size() - last - 2,
              std::string("postmachine: files graded: 1 of 2, about 0:00 left: b.pmc").size());
  }
  close(pipe_ends[0]);
}

}  // namespace
}  // namespace pm
