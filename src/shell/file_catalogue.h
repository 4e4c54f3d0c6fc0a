// The catalogue kept in a file named on the command line: read and checked whole before the
// screen opens, written at every change the entry screen makes.
#pragma once

#include <string>

#include "platform/document_file.h"
#include "catalogue/text_catalogue_store.h"

namespace pm {

class FileCatalogue : public TextCatalogueStore {
 public:
  // False, with the line for stderr in `message`, when the program must not start: the file
  // is open in another postmachine, cannot be read, or is not a good catalogue. True with a
  // `message` when the start has something to say all the same.
  bool Open(const std::string& path, std::string& message);
  // The program's end: a file created by Open and never saved into is removed.
  void Close() { file_.Close(); }

  // What the end of the program says on stderr about the file: "" when all was saved.
  std::string EndReport() const;
  // The last save failed, or the saves went beside FILE since another program took it over:
  // the program's end must not look like success.
  bool Unsaved() const { return !last_error_.empty() || !file_.KeptPath().empty(); }

 private:
  Kept Write(const std::string& text) override;
  Beside WhereBeside() const override;
  std::string Where() const;

  std::string path_;  // as the user named it
  DocumentFile file_;
  bool changed_ = false;
  bool told_read_only_ = false;
  std::string last_error_;
  std::string taken_over_;  // the file another program took over last
};

}  // namespace pm
