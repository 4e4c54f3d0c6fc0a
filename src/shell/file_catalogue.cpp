#include "shell/file_catalogue.h"

#include "console/messages.h"
#include "console/printable.h"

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
  last_error_ = file_.Replace(text);
  // Kept beside FILE is not kept in FILE: the screen says the catalogue was not written.
  return last_error_.empty() && file_.KeptPath().empty() ? Kept::kSaved : Kept::kFailed;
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
