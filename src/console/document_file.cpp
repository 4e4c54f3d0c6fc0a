/*
 * Locks a document, reads it and saves it by replacement. Open takes the lock before reading and
 * leaves the path, folder and permission bits in members that Replace relies on, so a successful
 * Open comes first. System errors are returned or kept as text.
 */
#include "console/document_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace pm {

namespace {

namespace fs = std::filesystem;

std::string Reason(int error) {
  return std::strerror(error);
}

// A symbolic link is written through to its target, so the link stays a link.
fs::path TargetOf(const fs::path& path) {
  std::error_code error;
  fs::path target = fs::absolute(path, error);
  // The hop limit ends the walk when links point at each other in a circle.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  // The file need not exist yet, so only its folder is resolved; different spellings of one folder
  // then give the same lock name.
  const fs::path folder = fs::weakly_canonical(target.parent_path(), error);
  return error ? target : folder / target.filename();
}

// The lock's name: a hash of the full path keeps it within a socket name's length.
bool TakeLock(const std::string& path, int& lock) {
  lock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (lock < 0) return true;  // no sockets here: go without the lock rather than refuse
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  char name[64];
  const int length = std::snprintf(name, sizeof name, "postmachine-document-%016zx",
                                   std::hash<std::string>{}(path));
  // The zero byte left at sun_path[0] makes the name abstract, and the size counts exactly that
  // byte and the name, because trailing bytes would become part of it.
  std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(length));
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(lock, reinterpret_cast<const sockaddr*>(&address), size) == 0) return true;
  // Read before close can change errno. Only a name already in use refuses the document; other
  // failures go on without a lock.
  const bool taken = errno == EADDRINUSE;
  close(lock);
  lock = -1;
  return !taken;
}

bool CanWrite(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool ReadWhole(int fd, std::size_t max_bytes, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > max_bytes) return true;
  }
}

bool WriteWhole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

unsigned NewFileMode() {
  // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

DocumentFile::Opened DocumentFile::Open(const std::string& path, std::size_t max_bytes) {
  const fs::path target = TargetOf(path);
  path_ = target.string();
  folder_ = target.parent_path().empty() ? "." : target.parent_path().string();
  if (!TakeLock(path_, lock_)) return Opened::kLocked;
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) {
    open_error_ = Reason(errno);
    return Opened::kUnreadable;
  }
  new_mode_ = NewFileMode();
  if (fd >= 0) {
    std::string bytes;
    struct stat info {};
    const bool read =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadWhole(fd, max_bytes, bytes);
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    if (!read) {
      open_error_ = Reason(error);
      return Opened::kUnreadable;
    }
    contents_ = std::move(bytes);
    new_mode_ = info.st_mode & 07777;
  }
  // Saving creates a file in the folder and renames it, so the folder must be writable even when
  // the document is.
  read_only_ = !CanWrite(folder_) || (contents_ && !CanWrite(path_));
  return Opened::kOk;
}

DocumentFile::~DocumentFile() {
  if (lock_ >= 0) close(lock_);
}

std::string DocumentFile::Replace(const std::string& bytes) const {
  const std::string name = fs::path(path_).filename().string();
  std::string temporary = folder_ + "/." + name + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  // The sync comes before the rename, so that the document's name does not come to stand for
  // contents not yet on disk; fchmod replaces the 0600 that mkostemp gives.
  bool saved = WriteWhole(fd, bytes) && fchmod(fd, new_mode_) == 0 && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && saved) saved = false, error = errno;
  if (saved && rename(temporary.c_str(), path_.c_str()) != 0) saved = false, error = errno;
  if (!saved) {
    unlink(temporary.c_str());
    return Reason(error);
  }
  // Syncing the folder makes the rename itself last; a failure here goes unreported, since the new
  // contents are already in place.
  const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return "";
}

}  // namespace pm
