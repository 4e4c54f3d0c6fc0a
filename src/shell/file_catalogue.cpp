/*
 * Ties a text catalogue to a DocumentFile. Open reads and checks the file, and Write saves the
 * whole text, telling a plain save from one that failed, was refused or moved to another file.
 * What Write leaves in changed_, last_error_ and taken_over_ is what WhereBeside and EndReport
 * later tell.
 */
#include "shell/file_catalogue.h"

#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

bool FileCatalogue::Open(const std::string& path, std::vector<Problem>& told) {
  // Set first, since About puts path_ into every problem told below.
  path_ = path;
  told.clear();
  switch (file_.Open(path, kMaxCatalogueBytes, FormatCatalogue({}))) {
    case DocumentFile::Opened::kLocked:
      told.push_back(About(_("the file is open in another postmachine")));
      return false;
    case DocumentFile::Opened::kUnreadable: told.push_back(About(file_.OpenError())); return false;
    case DocumentFile::Opened::kOk: break;
  }
  if (!file_.Warning().empty()) told.push_back(About(file_.Warning()));
  if (!file_.Contents()) return true;  // a new catalogue
  CatalogueError error;
  if (Read(*file_.Contents(), error)) return true;
  // What the file's reading says replaces a warning about it: one line tells why the program
  // does not start.
  told = {ProblemIn(path_, error)};
  return false;
}

CatalogueStore::Kept FileCatalogue::Write(const std::string& text) {
  // Noted even when nothing can be saved, so that EndReport can say the changes were lost.
  changed_ = true;
  if (file_.ReadOnly()) {
    // The first refused save gives kReadOnly, the later ones kUnsaved.
    if (told_read_only_) return Kept::kUnsaved;
    told_read_only_ = true;
    return Kept::kReadOnly;
  }
  const std::string kept_before = file_.KeptPath();
  // Overwritten at every attempt, so a later good save clears an earlier failure.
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

std::vector<Problem> FileCatalogue::EndReport() const {
  // A read-only file that nobody tried to change gives no line here.
  if (file_.ReadOnly() && changed_)
    return {About(Format(_("%s; the changes were not saved"), file_.ReadOnlyReason().c_str()))};
  std::vector<Problem> report;
  if (!file_.KeptPath().empty())
    report.push_back(
        About(Format(_("%s; the catalogue was saved in %s"), file_.KeptReason().c_str(),
                     PrintableFileName(file_.KeptPath()).c_str())));
  if (!last_error_.empty())
    report.push_back(About(Format(_("not saved: %s"), last_error_.c_str())));
  return report;
}

}  // namespace pm
