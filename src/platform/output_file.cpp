#include "platform/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/messages.h"
#include "platform/problem.h"

namespace pm {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return ENOSPC;  // a write that takes nothing of a non-empty buffer: no room
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, -1) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int CloseStandardOutput() {
  int error = 0;
  if (std::fflush(stdout) != 0) {
    error = errno;
  } else if (std::ferror(stdout)) {
    error = EIO;
  }
  if (close(STDOUT_FILENO) != 0 && error == 0 && errno != EBADF) error = errno;
  return error;
}

bool EndWithStandardOutput(std::string_view text) {
  // Whatever went through stdio goes first, so the bytes keep their order.
  int error = std::fflush(stdout) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(STDOUT_FILENO, text);
  const int closing = CloseStandardOutput();
  if (error == 0) error = closing;
  if (error == 0) return true;
  TellProblem({"", 0, Format(_("standard output: %s"), std::strerror(error))});
  return false;
}

void KeepStandardDescriptorsTaken() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor: this one, since those below it are taken.
    const int taken = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
    if (taken >= 0 && taken != fd) close(taken);
  }
}

}  // namespace pm
