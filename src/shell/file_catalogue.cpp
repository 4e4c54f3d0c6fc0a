#include "shell/file_catalogue.h"

namespace pm {

bool FileCatalogue::Open(const std::string& path, std::string& message) {
  path_ = path;
  const std::string where = "postmachine: " + path + ":";
  switch (file_.Open(path, kMaxCatalogueBytes)) {
    case DocumentFile::Opened::kLocked:
      message = where + " the file is open in another postmachine\n";
      return false;
    case DocumentFile::Opened::kUnreadable:
      message = where + " " + file_.OpenError() + "\n";
      return false;
    case DocumentFile::Opened::kOk: break;
  }
  if (!file_.Contents()) return true;  // created at the first change
  CatalogueError error;
  if (ParseCatalogue(*file_.Contents(), loaded_, error)) return true;
  message =
      where + (error.line > 0 ? std::to_string(error.line) + ":" : "") + " " + error.what + "\n";
  return false;
}

void FileCatalogue::Fill(MachineState& st) {
  PutIntoCatalogue(loaded_, st, notes_);
}

CatalogueStore::Kept FileCatalogue::Keep(const MachineState& st) {
  changed_ = true;
  if (file_.ReadOnly()) {
    if (told_read_only_) return Kept::kUnsaved;
    told_read_only_ = true;
    return Kept::kReadOnly;
  }
  last_error_ = file_.Replace(FormatCatalogue(CatalogueOf(st, notes_, loaded_.trailing_notes)));
  return last_error_.empty() ? Kept::kSaved : Kept::kFailed;
}

std::string FileCatalogue::EndReport() const {
  if (file_.ReadOnly() && changed_)
    return "postmachine: " + path_ + ": the file cannot be written; the changes were not saved\n";
  if (!last_error_.empty()) return "postmachine: " + path_ + ": not saved: " + last_error_ + "\n";
  return "";
}

}  // namespace pm
