// The catalogue kept in a file named on the command line: read and checked whole before the
// screen opens, written at every change the entry screen makes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "catalogue/text_catalogue_store.h"
#include "platform/document_file.h"
#include "platform/problem.h"

namespace pm {

class FileCatalogue : public TextCatalogueStore {
 public:
  // False, with the problem in `told`, when the program must not start: the file is open in
  // another postmachine, cannot be read, or is not a good catalogue. True, with `told` not
  // empty when the start has something to say all the same.
  bool Open(const std::string& path, std::vector<Problem>& told);
  // The program's end: a file created by Open and never saved into is removed.
  void Close() { file_.Close(); }

  // What the end of the program says on stderr about the file: nothing when all was saved.
  std::vector<Problem> EndReport() const;
  // The last save failed, or the saves went beside FILE since another program took it over:
  // the program's end must not look like success.
  bool Unsaved() const { return !last_error_.empty() || !file_.KeptPath().empty(); }

 private:
  Kept Write(const std::string& text) override;
  Beside WhereBeside() const override;
  Problem About(std::string what) const { return {path_, 0, std::move(what)}; }

  std::string path_;  // as the user named it
  DocumentFile file_;
  bool changed_ = false;
  bool told_read_only_ = false;
  std::string last_error_;
  std::string taken_over_;  // the file another program took over last
};

}  // namespace pm
