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

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_store.h"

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
  // Room for one more program or for a program that takes a waiting task, in the number of
  // entries and in the file's size, however many commands it gets.
  bool HasRoomFor(const MachineState& st, const std::string& name) final;

 protected:
  // Puts the catalogue's text where it is kept.
  virtual Kept Write(const std::string& text) = 0;

 private:
  // A program stored under a task's name takes the task; a deleted one that had checks
  // leaves them as a task of its name, or to a program still stored under that name.
  void FollowSlots(const MachineState& st);
  // Checks without a program: to the first stored program of their name, else to the task of
  // that name, else as a new task. Thus no two tasks, nor a task and a program, share a name.
  void Leave(const MachineState& st, CatalogueProgram task);
  // What is written: the stored programs in slot order, then the tasks.
  CatalogueText TextOf(const MachineState& st) const;

  CatalogueText loaded_;
  PerSlot<SlotExtras> extras_;
  PerSlot<std::string> seen_;  // each slot's name at the last look
  std::vector<CatalogueProgram> tasks_;
};

}  // namespace pm
