#include "shell/file_catalogue.h"

#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

std::string FileCatalogue::Where() const {
  return "postmachine: " + Printable(path_) + ":";
}

bool FileCatalogue::Open(const std::string& path, std::string& message) {
  path_ = path;
  switch (file_.Open(path, kMaxCatalogueBytes, FormatCatalogue({}))) {
    case DocumentFile::Opened::kLocked:
      message = Where() + " " + _("the file is open in another postmachine") + "\n";
      return false;
    case DocumentFile::Opened::kUnreadable:
      message = Where() + " " + file_.OpenError() + "\n";
      return false;
    case DocumentFile::Opened::kOk: break;
  }
  if (!file_.Warning().empty()) message = Where() + " " + file_.Warning() + "\n";
  if (!file_.Contents()) return true;  // a new catalogue
  CatalogueError error;
  if (Read(*file_.Contents(), error)) return true;
  message = "postmachine: " + ErrorInFile(path_, error) + "\n";
  return false;
}

CatalogueStore::Kept FileCatalogue::Write(const std::string& text) {
  changed_ = true;
  if (file_.ReadOnly()) {
    if (told_read_only_) return Kept::kUnsaved;
    told_read_only_ = true;
    return Kept::kReadOnly;
  }
  const std::string kept_before = file_.KeptPath();
  last_error_ = file_.Replace(text);
  if (!last_error_.empty()) return Kept::kFailed;
  if (file_.KeptPath() == kept_before) return Kept::kSaved;
  // The screen names both files once, when the saves move; the end names them again.
  taken_over_ = kept_before.empty() ? path_ : kept_before;
  return Kept::kBeside;
}

CatalogueStore::Beside FileCatalogue::WhereBeside() const {
  using Why = Beside::Why;
  const DocumentFile::Change change = file_.KeptBecause();
  const Why why = change == DocumentFile::Change::kRemoved    ? Why::kRemoved
                  : change == DocumentFile::Change::kReplaced ? Why::kReplaced
                                                              : Why::kChanged;
  return {why, taken_over_, file_.KeptPath()};
}

std::string FileCatalogue::EndReport() const {
  if (file_.ReadOnly() && changed_)
    return Where() + " " +
           Format(_("%s; the changes were not saved"), file_.ReadOnlyReason().c_str()) + "\n";
  std::string report;
  if (!file_.KeptPath().empty())
    report = Where() + " " +
             Format(_("%s; the catalogue was saved in %s"), file_.KeptReason().c_str(),
                    Printable(file_.KeptPath()).c_str()) +
             "\n";
  if (!last_error_.empty())
    report += Where() + " " + Format(_("not saved: %s"), last_error_.c_str()) + "\n";
  return report;
}

}  // namespace pm
