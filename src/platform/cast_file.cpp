#include "platform/cast_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/messages.h"
#include "platform/output_file.h"

namespace pm {

namespace {

// Beyond this much the buffer goes out before the next key wait: a fast run writes much.
constexpr std::size_t kFlushAt = 64 * 1024;
// A recording of a lesson is a few megabytes at most; far past that it is no recording.
constexpr off_t kMaxRecordingBytes = 256 * 1024 * 1024;

}  // namespace

CastFile::~CastFile() {
  Close();
}

std::string CastFile::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) return std::strerror(errno);
  return "";
}

void CastFile::Append(std::string_view line) {
  if (fd_ < 0) return;
  buffer_.append(line);
  if (buffer_.size() >= kFlushAt) Flush();
}

void CastFile::Flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (const int error = WriteAll(fd_, buffer_); error != 0) Fail(error);
  buffer_.clear();
}

void CastFile::Fail(int error) {
  if (error_.empty()) error_ = std::strerror(error);
  close(fd_);
  fd_ = -1;
}

std::string CastFile::Close() {
  if (fd_ >= 0) {
    Flush();
    if (fd_ >= 0 && close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
  }
  return error_;
}

bool ReadCastFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  text.clear();
  char bytes[65536];
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(bytes, static_cast<std::size_t>(n));
    if (static_cast<off_t>(text.size()) > kMaxRecordingBytes) {
      error = _("too large for a recording");
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

}  // namespace pm
