#include "platform/document_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

namespace fs = std::filesystem;

// Another process may replace the document between a look and a lock; so many tries, then
// the document counts as unreadable.
constexpr int kOpenAttempts = 20;
constexpr std::string_view kTemporaryMark = ".pm-";
constexpr std::string_view kRandomPart = "XXXXXX";

std::string Reason(int error) {
  return std::strerror(error);
}

// A symbolic link is written through to its target, so the link stays a link.
fs::path TargetOf(const fs::path& path) {
  std::error_code error;
  fs::path target = fs::absolute(path, error);
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  const fs::path folder = fs::weakly_canonical(target.parent_path(), error);
  return error ? target : folder / target.filename();
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return _("a folder");
  if (S_ISFIFO(mode)) return _("a FIFO");
  if (S_ISSOCK(mode)) return _("a socket");
  if (S_ISCHR(mode)) return _("a character device");
  if (S_ISBLK(mode)) return _("a block device");
  return _("not a file");
}

std::string NotRegular(mode_t mode) {
  return Format(_("not a regular file (%s)"), KindOf(mode).c_str());
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the path still names the file open at `fd`.
bool StillAt(const std::string& path, int fd) {
  struct stat at {
  }, open{};
  return stat(path.c_str(), &at) == 0 && fstat(fd, &open) == 0 && SameFile(at, open);
}

enum class Lock { kTaken, kHeld, kReadLocked, kUnsupported, kGone };

// A write lock on the whole file, for as long as this open file description lives.
Lock LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kTaken;
  if (errno != EAGAIN && errno != EACCES) return Lock::kUnsupported;
  lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return Lock::kUnsupported;
  if (lock.l_type == F_UNLCK) return Lock::kGone;  // let go in between: try again
  return lock.l_type == F_WRLCK ? Lock::kHeld : Lock::kReadLocked;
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

bool WriteWhole(int fd, std::string_view bytes) {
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
  const mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

// A folder's metadata reaches the disk; file systems that cannot sync a folder say EINVAL,
// and there the rename is as safe as it gets.
int SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return error;
}

// NAME cut (at a character's start) so that `ours` more bytes still fit the folder's limit
// on a name's length.
std::string CutToFit(const std::string& folder, const std::string& name, std::size_t ours) {
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  const std::size_t room = most > ours ? most - ours : 0;
  std::size_t cut = std::min(room, name.size());
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  return name.substr(0, cut);
}

// The temporary file's name: ".NAME.pm-XXXXXX".
std::string TemporaryPrefix(const std::string& folder, const std::string& name) {
  const std::size_t ours = 1 + kTemporaryMark.size() + kRandomPart.size();
  return "." + CutToFit(folder, name, ours) + std::string(kTemporaryMark);
}

// What the document held when this program last read or wrote it, for telling at a save
// whether another program has rewritten it in place since. FNV-1a: a change, not an attacker,
// is what it must see.
std::uint64_t HashOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The bytes of an open file from its start, `size` of them; false when they cannot be read.
bool ReadAt(int fd, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A list of names or a value, asked twice (its size, then it), again should it grow between.
template <typename Ask>
int AskAttribute(std::vector<char>& out, const Ask& ask) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const ssize_t size = ask(nullptr, 0);
    if (size < 0) return errno;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = ask(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

constexpr char kAccessAcl[] = "system.posix_acl_access";

// The group bits that an access ACL's entries allow (its owning group within its mask), for
// a mode that must not grant more than the ACL did when the ACL itself cannot be kept. The
// value: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions, 4-byte id.
unsigned GroupBitsOfAcl(const std::vector<char>& acl, unsigned group_bits) {
  constexpr unsigned kGroupObject = 0x04, kMask = 0x10;
  unsigned group = 07, mask = 07;
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(acl[at + i]); };
    const unsigned tag = byte(0) | byte(1) << 8, perms = (byte(2) | byte(3) << 8) & 07;
    if (tag == kGroupObject) group = perms;
    if (tag == kMask) mask = perms;
  }
  return group_bits & (group & mask);
}

// The old file's extended attributes (its ACLs among them) onto the new one, before the
// rename makes it the document. A name this user may not give the new file (security.*,
// trusted.*) is passed over, as a refused chown is; where the file system keeps none there
// is nothing to copy. The group bits of `mode` narrowed when the ACL could not be kept. 0 on
// success, else the errno.
int CopyAttributes(int from, int to, unsigned& mode) {
  std::vector<char> names;
  int error = AskAttribute(
      names, [&](char* list, std::size_t size) { return flistxattr(from, list, size); });
  if (error == ENOTSUP) return 0;
  if (error != 0) return error;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    std::vector<char> value;
    error = AskAttribute(value, [&](char* bytes, std::size_t size) {
      return fgetxattr(from, name.c_str(), bytes, size);
    });
    if (error == ENODATA) continue;  // removed meanwhile
    if (error != 0) return error;
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    if (errno != EPERM && errno != EACCES && errno != ENOTSUP) return errno;
    if (name == kAccessAcl) mode = (mode & ~070u) | GroupBitsOfAcl(value, (mode >> 3) & 07) << 3;
  }
  return 0;
}

// Moves a new file to a name that must not be taken yet; where the file system cannot
// refuse a taken name in a rename, a hard link does (then the old name goes), and where it
// has no hard links either, a look first and a plain rename.
int RenameNew(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0 ? 0 : errno;
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  struct stat taken {};
  if (lstat(to.c_str(), &taken) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

DocumentFile::Opened DocumentFile::Open(const std::string& path, std::size_t max_bytes,
                                        std::string_view blank) {
  const fs::path target = TargetOf(path);
  path_ = target.string();
  folder_ = target.parent_path().empty() ? "." : target.parent_path().string();
  temporary_prefix_ = TemporaryPrefix(folder_, target.filename().string());
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    switch (TryOpen(max_bytes, blank)) {
      case Step::kDone:
        if (!ReadOnly()) RemoveLeftovers();
        return Opened::kOk;
      case Step::kLocked: return Opened::kLocked;
      case Step::kFailed: return Opened::kUnreadable;
      case Step::kAgain: break;
    }
  }
  open_error_ = _("the file is being replaced again and again");
  return Opened::kUnreadable;
}

DocumentFile::Step DocumentFile::TryOpen(std::size_t max_bytes, std::string_view blank) {
  CloseFd(fd_);
  contents_.reset();
  read_only_reason_.clear();
  warning_.clear();
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return OpenMissing(blank);
    open_error_ = Reason(errno);
    return Step::kFailed;
  }
  if (!S_ISREG(info.st_mode)) {
    open_error_ = NotRegular(info.st_mode);
    return Step::kFailed;
  }
  return OpenRegular(info, max_bytes);
}

// Opened for writing when it can be (a write lock needs that), else for reading.
DocumentFile::Step DocumentFile::OpenRegular(const struct stat& seen, std::size_t max_bytes) {
  // Non-blocking, should a FIFO take the file's place after the look.
  constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd_ = open(path_.c_str(), O_RDWR | kFlags);
  if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    read_only_reason_ =
        errno == EROFS ? _("the file system is read-only") : _("the file cannot be written");
    fd_ = open(path_.c_str(), O_RDONLY | kFlags);
  }
  if (fd_ < 0) {
    open_error_ = Reason(errno);
    return Step::kFailed;
  }
  struct stat opened {};
  if (fstat(fd_, &opened) != 0 || !SameFile(seen, opened)) return Step::kAgain;
  DecideReadOnly(opened);
  if (!ReadOnly()) {
    const Step locked = TakeLock(fd_);
    if (locked != Step::kDone) return locked;
  }
  std::string bytes;
  if (!ReadWhole(fd_, max_bytes, bytes)) {
    open_error_ = Reason(errno);
    return Step::kFailed;
  }
  contents_ = std::move(bytes);
  Remember(*contents_);
  new_mode_ = opened.st_mode & 07777;
  owner_ = opened.st_uid;
  group_ = opened.st_gid;
  return Step::kDone;
}

DocumentFile::Step DocumentFile::OpenMissing(std::string_view blank) {
  struct stat folder {};
  if (stat(folder_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    open_error_ = Format(_("there is no folder %s"), PrintableFileName(folder_).c_str());
    return Step::kFailed;
  }
  new_mode_ = NewFileMode();
  DecideReadOnly(folder);
  if (ReadOnly()) {  // nothing to read, and nothing typed could be kept
    open_error_ = Format(_("cannot be created: %s"), read_only_reason_.c_str());
    return Step::kFailed;
  }
  const int error = Save(blank, true, path_);
  if (error == EEXIST) return Step::kAgain;  // another process made it meanwhile
  if (error != 0) {
    open_error_ = Format(_("cannot be created: %s"), Reason(error).c_str());
    return Step::kFailed;
  }
  created_ = true;
  return Step::kDone;
}

DocumentFile::Step DocumentFile::TakeLock(int fd) {
  switch (LockWhole(fd)) {
    case Lock::kTaken: break;
    case Lock::kHeld: return Step::kLocked;
    case Lock::kGone: return Step::kAgain;
    case Lock::kReadLocked:
      // No postmachine takes a read lock, and a user who may only read the file must not
      // keep its writers out: go on without the lock.
      warning_ = _("another program holds a read lock on the file; opened without the lock");
      break;
    case Lock::kUnsupported:
      warning_ = _("the file system keeps no locks; another postmachine could open the file too");
      break;
  }
  // A save by another postmachine may have replaced the file since it was opened.
  return StillAt(path_, fd) ? Step::kDone : Step::kAgain;
}

// A save needs the folder (for the temporary file and the rename) as much as the file; in a
// sticky folder (/tmp) only the owner of a file, the folder's owner or root may rename over it.
void DocumentFile::DecideReadOnly(const struct stat& file) {
  if (!read_only_reason_.empty()) return;
  struct stat folder {};
  if (faccessat(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    read_only_reason_ =
        errno == EROFS ? _("the file system is read-only") : _("its folder cannot be written into");
  } else if (stat(folder_.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
             S_ISREG(file.st_mode)) {
    const uid_t user = geteuid();
    if (user != 0 && user != file.st_uid && user != folder.st_uid)
      read_only_reason_ = _("the file belongs to another user in a sticky folder");
  }
}

std::string DocumentFile::Replace(std::string_view bytes) {
  Change change = Change::kNone;
  int error = LookForChange(change);
  if (error != 0) return Reason(error);
  if (change != Change::kNone) return KeepAside(bytes, change);
  error = Save(bytes, false, path_);
  if (error == 0) created_ = false;
  return error == 0 ? "" : Reason(error);
}

void DocumentFile::Remember(std::string_view bytes) {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0) return;
  last_size_ = info.st_size;
  last_time_ = info.st_mtim;
  last_hash_ = HashOf(bytes);
}

int DocumentFile::LookForChange(Change& change) const {
  change = Change::kNone;
  struct stat at {
  }, open{};
  if (fd_ < 0) return 0;
  if (fstat(fd_, &open) != 0) return errno;
  if (stat(path_.c_str(), &at) != 0) {
    if (errno != ENOENT) return errno;
    change = Change::kRemoved;
  } else if (!SameFile(at, open)) {
    change = Change::kReplaced;
  } else if (open.st_size != last_size_ || !SameTime(open.st_mtim, last_time_)) {
    change = Change::kRewritten;
  } else {
    std::string now;
    if (!ReadAt(fd_, static_cast<std::size_t>(open.st_size), now)) return errno ? errno : EIO;
    if (HashOf(now) != last_hash_) change = Change::kRewritten;
  }
  return 0;
}

// The user's catalogue beside the document another program took over, under a name that
// says why and that no file has yet.
std::string DocumentFile::KeepAside(std::string_view bytes, Change change) {
  const fs::path document(path_);
  const std::string why = change == Change::kRemoved    ? "removed"
                          : change == Change::kReplaced ? "replaced"
                                                        : "changed";
  for (int number = 1; number <= 1000; ++number) {
    const std::string suffix = ".pm-" + why + "-" + std::to_string(number);
    const std::string kept =
        folder_ + "/" + CutToFit(folder_, document.filename().string(), suffix.size()) + suffix;
    const int error = Save(bytes, true, kept);
    if (error == EEXIST) continue;
    if (error != 0) return Reason(error);
    kept_reason_ = change == Change::kRemoved    ? _("another program removed or moved the file")
                   : change == Change::kReplaced ? _("another program replaced the file")
                                                 : _("another program changed the file");
    kept_path_ = kept;
    kept_because_ = change;
    path_ = kept;
    created_ = false;
    return "";
  }
  return Reason(EEXIST);
}

std::string DocumentFile::TemporaryName() const {
  return folder_ + "/" + temporary_prefix_ + std::string(kRandomPart);
}

int DocumentFile::Save(std::string_view bytes, bool create, const std::string& target) {
  std::string temporary = TemporaryName();
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  LockWhole(fd);  // held from before the rename, so the document is never unlocked
  unsigned mode = new_mode_;
  int error = WriteWhole(fd, bytes) ? 0 : errno;
  if (error == 0 && owner_ && fchown(fd, *owner_, group_) != 0) (void)!fchown(fd, -1, group_);
  if (error == 0 && fd_ >= 0) error = CopyAttributes(fd_, fd, mode);
  // A file system without modes (FAT through FUSE) refuses a chmod as it refuses a chown.
  if (error == 0 && fchmod(fd, mode) != 0 && errno != ENOSYS && errno != EPERM &&
      errno != EOPNOTSUPP)
    error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0 && create) error = RenameNew(temporary, target);
  if (error == 0 && !create && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    CloseFd(fd);
    return error;
  }
  CloseFd(fd_);
  fd_ = fd;
  Remember(bytes);
  return SyncFolder(folder_);
}

// Temporary files of this document that a crash left: ours by their name, and unlocked, so
// that no running postmachine is in the middle of writing one.
void DocumentFile::RemoveLeftovers() const {
  std::error_code error;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() != temporary_prefix_.size() + kRandomPart.size() ||
        name.compare(0, temporary_prefix_.size(), temporary_prefix_) != 0)
      continue;
    const std::string path = entry->path().string();
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockWhole(fd) == Lock::kTaken &&
        StillAt(path, fd))
      unlink(path.c_str());
    CloseFd(fd);
  }
}

void DocumentFile::Close() {
  if (created_ && fd_ >= 0 && StillAt(path_, fd_) && unlink(path_.c_str()) == 0)
    SyncFolder(folder_);
  created_ = false;
  CloseFd(fd_);
}

DocumentFile::~DocumentFile() {
  CloseFd(fd_);
}

std::string ReadDocumentOnly(const std::string& path, std::size_t max_bytes,
                             std::string& contents) {
  contents.clear();
  // Non-blocking, so that a FIFO in a file's place is refused rather than waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat info {};
  std::string error;
  if (fstat(fd, &info) != 0)
    error = Reason(errno);
  else if (!S_ISREG(info.st_mode))
    error = NotRegular(info.st_mode);
  else if (!ReadWhole(fd, max_bytes, contents))
    error = Reason(errno);
  close(fd);
  if (!error.empty()) contents.clear();
  return error;
}

}  // namespace pm
