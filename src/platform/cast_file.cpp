#include "platform/cast_file.h"

#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

// A recording's first line holds the catalogue it began with: at most 1 MiB, escaped.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024 * 1024;

// The first line of the file at `path`, when it is still the file `written` describes; no
// more than a header can be, and nothing past a first byte no header has.
bool ReadFirstLine(const std::string& path, const struct stat& written, std::string& line) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat read_one {};
  bool same = fstat(fd, &read_one) == 0 && read_one.st_dev == written.st_dev &&
              read_one.st_ino == written.st_ino;
  char bytes[65536];
  std::size_t end = std::string::npos;
  while (same && end == std::string::npos && line.size() <= kMaxHeaderBytes &&
         (line.empty() || line[0] == '{')) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t from = line.size();
    line.append(bytes, static_cast<std::size_t>(n));
    end = line.find('\n', from);
  }
  close(fd);
  if (end != std::string::npos) line.resize(end + 1);
  return same;
}

bool IsRecording(std::string_view first_line) {
  std::string error;
  int error_line = 0;
  return ParseRecording(first_line, error, error_line).has_value();
}

}  // namespace

CastFile::Opened CastFile::Open(const std::string& path, std::string& reason) {
  // Not O_TRUNC: what is there is looked at first. A FIFO nobody reads fails at once rather
  // than holding the program before its first screen.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return Opened::kFailed;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || fcntl(fd_, F_SETFL, 0) != 0) {
    Fail(errno);
    reason = error_;
    return Opened::kFailed;
  }
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return Opened::kYes;
  std::string first_line;
  if (!ReadFirstLine(path, st, first_line) || !IsRecording(first_line)) {
    close(fd_);
    fd_ = -1;
    reason = _("not replaced: it is not a recording of postmachine");
    return Opened::kRefused;
  }
  if (ftruncate(fd_, 0) != 0) {
    Fail(errno);
    reason = error_;
    return Opened::kFailed;
  }
  return Opened::kYes;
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
