#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace pm {
namespace {

// Bytes that show where each part went: a lost or repeated block changes what arrives.
std::string Numbered(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += std::to_string(i) + '\n';
  return text;
}

// A pipe that takes 64 KB at a time, non-blocking on the writing side as a terminal or pipe
// another program left so can be: every write is partial or refused until the reader drains.
TEST(WriteAllTest, AllOfItThroughANonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, 0), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string arrived;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) arrived.append(buffer, n);
  });
  const std::string text = Numbered(200000);  // about 1.2 MB
  const int error = WriteAll(ends[1], text);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(arrived == text) << arrived.size() << " bytes of " << text.size();
}

// Each failure is the errno of the write that failed.
TEST(WriteAllTest, TheErrnoOfAFailedWrite) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const int full = open("/dev/full", O_WRONLY);
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  // SIGPIPE ignored for the broken pipe, as a caller that ignores it sees the write fail.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const struct {
    const char* name;
    int fd;
    int error;
  } cases[] = {
      {"a full device", full, ENOSPC},
      {"a pipe without a reader", ends[1], EPIPE},
      {"a descriptor open for reading only", read_only, EBADF},
  };
  for (const auto& c : cases) {
    if (c.fd < 0) {
      ADD_FAILURE() << c.name << ": not opened";
      continue;
    }
    EXPECT_EQ(WriteAll(c.fd, "text\n"), c.error) << c.name;
    EXPECT_EQ(WriteAll(c.fd, ""), 0) << c.name << ": nothing to write is no write";
  }
  sigaction(SIGPIPE, &before, nullptr);
  for (int fd : {ends[1], full, read_only}) close(fd);
}

}  // namespace
}  // namespace pm
