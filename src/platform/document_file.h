// A file that the program keeps open as a document, as an editor does: read whole at the
// start, replaced whole at every save (a temporary file beside it, synced, renamed over it,
// the folder synced), so a crash at any moment leaves the old or the new contents.
//
// One program at a time per document: the lock is an open file description write lock
// (F_OFD_SETLK) on the file itself, so it follows the file under any name (a symbolic link,
// a hard link, a bind mount) and across namespaces, only a process that may write the file
// can take it, and the kernel lets go of it however the process ends. Every save locks the
// new file before the rename makes it the document, so the lock never lapses; a taker checks
// that the file it locked is still the one at the path. A document that does not exist yet
// is created at the start (empty of programs, by the same temporary-and-rename path) so that
// it can be locked, and removed again at the end when nothing was saved into it; where it
// cannot be made (its folder cannot be written into), it is no document at all.
//
// Every save first checks that the path still names the file this program locked and that
// the file holds what it last read or wrote (size, modification time, then the bytes'
// hash, since a rewrite within one tick of the clock keeps both). When another program has
// removed, replaced or rewritten it, nothing is overwritten: the save goes to a new file
// beside it (NAME.pm-removed-1, NAME.pm-replaced-1, NAME.pm-changed-1, the first number
// not taken), which is locked and becomes the document. A save keeps the file's mode (never
// wider), its owner and group where allowed, and its extended attributes, ACLs among them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

// Reads a regular file whole (up to `max_bytes` and one more) for a look only: nothing is
// locked, created or changed. "" on success, else why not.
std::string ReadDocumentOnly(const std::string& path, std::size_t max_bytes, std::string& contents);

class DocumentFile {
 public:
  enum class Opened { kOk, kLocked, kUnreadable };
  // What another program did to the document since this program last read or wrote it.
  enum class Change { kNone, kRemoved, kReplaced, kRewritten };

  DocumentFile() = default;
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;
  ~DocumentFile();

  // Takes the lock and reads the file (up to `max_bytes` and one more, so that a larger file
  // shows as larger). A missing file is created holding `blank`, and reads as none. Only a
  // regular file is a document; nothing here waits on a FIFO or a device.
  Opened Open(const std::string& path, std::size_t max_bytes, std::string_view blank);

  // The contents read by Open; none when the file did not exist.
  const std::optional<std::string>& Contents() const { return contents_; }
  // Why Open failed with kUnreadable.
  const std::string& OpenError() const { return open_error_; }
  // What the start should say although the document opened (no lock on this file system).
  const std::string& Warning() const { return warning_; }
  // No save can work; ReadOnlyReason says why. A read-only document is not locked.
  bool ReadOnly() const { return !read_only_reason_.empty(); }
  const std::string& ReadOnlyReason() const { return read_only_reason_; }
  // Replaces the file's contents; "" on success, else the reason. "" too when the file was
  // found changed by another program and the bytes went to a file beside it: KeptPath.
  std::string Replace(std::string_view bytes);
  // Where the saves go since another program removed, replaced or rewrote the document,
  // and what it did; "" while they go to the document.
  const std::string& KeptPath() const { return kept_path_; }
  const std::string& KeptReason() const { return kept_reason_; }
  Change KeptBecause() const { return kept_because_; }
  // The end: a document created by Open and never saved since is removed; the lock goes.
  void Close();

 private:
  enum class Step { kDone, kLocked, kFailed, kAgain };
  Step TryOpen(std::size_t max_bytes, std::string_view blank);
  Step OpenMissing(std::string_view blank);
  Step OpenRegular(const struct stat& seen, std::size_t max_bytes);
  Step TakeLock(int fd);
  void DecideReadOnly(const struct stat& file);
  // Writes `bytes` into a new locked temporary file and renames it over `target` (or, with
  // `create`, to a `target` that must not exist yet); it becomes the document. 0 on success,
  // else the errno.
  int Save(std::string_view bytes, bool create, const std::string& target);
  // What this program last read or wrote, for the check before the next save.
  void Remember(std::string_view bytes);
  // Whether another program changed the document since; 0, else the errno of the look.
  int LookForChange(Change& change) const;
  std::string KeepAside(std::string_view bytes, Change change);
  void RemoveLeftovers() const;
  std::string TemporaryName() const;

  std::string path_;    // the file written: a symbolic link's target
  std::string folder_;  // where the temporary file goes, and what is synced after the rename
  std::string temporary_prefix_;  // ".NAME.pm-", NAME shortened to fit the folder's name limit
  std::optional<std::string> contents_;
  std::string open_error_;
  std::string warning_;
  std::string read_only_reason_;
  unsigned new_mode_ = 0666;    // the permission bits a save gives the file
  std::optional<uid_t> owner_;  // kept by every save, where the system allows
  gid_t group_ = 0;
  off_t last_size_ = 0;  // what this program last read or wrote
  struct timespec last_time_ {};
  std::uint64_t last_hash_ = 0;
  std::string kept_path_;
  std::string kept_reason_;
  Change kept_because_ = Change::kNone;
  bool created_ = false;  // by Open, and not saved into since
  int fd_ = -1;           // the document, locked unless read-only
};

}  // namespace pm
