// A store that keeps the catalogue as the text of a catalogue file, with the file's comments
// kept beside the programs they stand before, so that a teacher's task texts survive every
// save. The terminal's catalogue file and the page's storage are its two back ends: they only
// hand over the text read at the start and write the text of every change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "entry/catalogue_format.h"
#include "entry/catalogue_store.h"

namespace pm {

class TextCatalogueStore : public CatalogueStore {
 public:
  // The text the store starts with; a bad one (false, `error` says why) leaves it empty.
  bool Read(std::string_view text, CatalogueError& error);
  // Back to an empty catalogue without notes.
  void Clear();
  // What was read, as the store writes it.
  std::string ReadText() const;

  void Fill(MachineState& st) final;
  Kept Keep(const MachineState& st) final;

 protected:
  // Puts the catalogue's text where it is kept.
  virtual Kept Write(const std::string& text) = 0;

 private:
  CatalogueText loaded_;
  PerSlot<std::vector<std::string>> notes_;
};

}  // namespace pm
