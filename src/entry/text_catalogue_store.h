// A store that keeps the catalogue as the text of a catalogue file, with the file's comments
// kept beside the programs they stand before, so that a teacher's task texts survive every
// save, and with the checks and tasks, so that a student who retypes a task keeps the
// teacher's text and checks whatever order the saves come in. The terminal's catalogue file and the
// page's storage are its two back ends: they only hand over the text read at the start and write
// the text of every change.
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
  // A program stored under a task's name takes the task; a deleted one that had checks
  // leaves them as a task of its name.
  void FollowSlots(const MachineState& st);

  CatalogueText loaded_;
  PerSlot<SlotExtras> extras_;
  PerSlot<std::string> seen_;  // each slot's name at the last look
  std::vector<CatalogueProgram> tasks_;
};

}  // namespace pm
