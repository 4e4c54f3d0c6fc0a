// A file that the program keeps open as a document, as an editor does: read whole at the
// start, replaced whole at every save (a temporary file beside it, synced, renamed over it,
// the folder synced), so a crash at any moment leaves the old or the new contents. One
// program at a time per document: the lock is an abstract Unix socket named after the
// document's full path, which a rename of the file cannot take away, which covers a file
// that does not exist yet, and which goes with the process however it ends.
#pragma once

#include <optional>
#include <string>

namespace pm {

class DocumentFile {
 public:
  enum class Opened { kOk, kLocked, kUnreadable };

  // Takes the lock and reads the file (up to `max_bytes` and one more, so that a larger file
  // shows as larger). A missing file reads as none.
  Opened Open(const std::string& path, std::size_t max_bytes);
  ~DocumentFile();

  // The contents read by Open; none when the file did not exist.
  const std::optional<std::string>& Contents() const { return contents_; }
  // Why Open failed with kUnreadable.
  const std::string& OpenError() const { return open_error_; }
  // The file, or its folder when it does not exist, cannot be written at all.
  bool ReadOnly() const { return read_only_; }
  // Replaces the file's contents; "" on success, else the reason.
  std::string Replace(const std::string& bytes) const;

 private:
  std::string path_;    // the file written: a symbolic link's target
  std::string folder_;  // where the temporary file goes, and what is synced after the rename
  std::optional<std::string> contents_;
  std::string open_error_;
  unsigned new_mode_ = 0666;  // the permission bits a save gives the file
  bool read_only_ = false;
  int lock_ = -1;
};

}  // namespace pm
