#include "platform/report_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/messages.h"
#include "platform/output_file.h"

namespace pm {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

}  // namespace

std::string ReportFolder::Open() {
  // Read here, before any thread starts: umask() both reads and sets, so two threads
  // reading it at once could leave it at 0.
  const mode_t mask = umask(0);
  umask(mask);
  mode_ = 0666u & ~static_cast<unsigned>(mask);
  if (mkdir(path_.c_str(), 0777) != 0 && errno != EEXIST)
    return Format(_("cannot be created: %s"), Reason(errno).c_str());
  struct stat folder {};
  if (stat(path_.c_str(), &folder) != 0) return Reason(errno);
  if (!S_ISDIR(folder.st_mode)) return _("not a folder");
  if (access(path_.c_str(), W_OK | X_OK) != 0)
    return Format(_("cannot be written: %s"), Reason(errno).c_str());
  return "";
}

std::string ReportFolder::PathOf(const std::string& name) const {
  return path_.empty() || path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

bool ReportFolder::Has(const std::string& name) const {
  struct stat there {};
  return lstat(PathOf(name).c_str(), &there) == 0 || errno != ENOENT;
}

bool ReportFolder::IsFile(const std::string& name, const std::string& other) const {
  struct stat a {
  }, b{};
  if (stat(PathOf(name).c_str(), &a) == 0 && stat(other.c_str(), &b) == 0)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // One of them not there yet: the same name once the links and dots are resolved.
  std::error_code error;
  const std::filesystem::path ours = std::filesystem::weakly_canonical(PathOf(name), error);
  if (error) return false;
  const std::filesystem::path theirs = std::filesystem::weakly_canonical(other, error);
  return !error && ours == theirs;
}

std::string ReportFolder::Write(const std::string& name, std::string_view text,
                                bool replace) const {
  const std::string target = PathOf(name);
  std::string temporary = PathOf(".postmachine-XXXXXX");
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Format(_("cannot be created: %s"), Reason(errno).c_str());
  int error = fchmod(fd, mode_) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, text);
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  // Some file systems tell of a failed write only at the close.
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) {
    if (replace) {
      if (rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    } else if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
               0) {
      error = errno;
      // A file system without RENAME_NOREPLACE: a hard link refuses a taken name too.
      if (error == EINVAL || error == ENOSYS) {
        error = link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
        if (error == 0) unlink(temporary.c_str());
      }
    }
  }
  if (error != 0) {
    unlink(temporary.c_str());
    if (error == EEXIST) return _("another program made the file meanwhile");
    return Format(_("cannot be written: %s"), Reason(error).c_str());
  }
  const int folder = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return "";
}

}  // namespace pm
