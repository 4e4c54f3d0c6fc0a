// The catalogue kept in a file named on the command line: read and checked whole before the
// screen opens, written at every change the entry screen makes.
#pragma once

#include <string>
#include <vector>

#include "console/document_file.h"
#include "entry/catalogue_format.h"
#include "entry/catalogue_store.h"

namespace pm {

class FileCatalogue : public CatalogueStore {
 public:
  // False, with the line for stderr in `message`, when the program must not start: the file
  // is open in another postmachine, cannot be read, or is not a good catalogue.
  bool Open(const std::string& path, std::string& message);

  void Fill(MachineState& st) override;
  Kept Keep(const MachineState& st) override;

  // What the end of the program says on stderr about the file: "" when all was saved.
  std::string EndReport() const;
  // The last save failed: the program's end must not look like success.
  bool Unsaved() const { return !last_error_.empty(); }

 private:
  std::string path_;  // as the user named it
  DocumentFile file_;
  CatalogueText loaded_;
  PerSlot<std::vector<std::string>> notes_;
  bool changed_ = false;
  bool told_read_only_ = false;
  std::string last_error_;
};

}  // namespace pm
