/*
 * Carries notes and checks from save to save by comparing slot names. Fill loads the state from
 * the text read and records each slot's name. Keep has FollowSlots compare those with the current
 * names, then writes programs, waiting tasks and trailing notes as one text.
 */
#include "entry/text_catalogue_store.h"

#include <algorithm>

namespace pm {

bool TextCatalogueStore::Read(std::string_view text, CatalogueError& error) {
  Clear();
  return ParseCatalogue(text, loaded_, error);
}

void TextCatalogueStore::Clear() {
  loaded_ = {};
  extras_ = {};
  seen_ = {};
  tasks_.clear();
}

std::string TextCatalogueStore::ReadText() const {
  return FormatCatalogue(loaded_);
}

void TextCatalogueStore::Fill(MachineState& st) {
  PutIntoCatalogue(loaded_, st, extras_);
  tasks_.clear();
  for (const CatalogueProgram& program : loaded_.programs)
    if (program.task) tasks_.push_back(program);
  // Slots from CurSlot up count as empty: with CurSlot 4, slot 4 is recorded without a name.
  for (int slot = PerSlot<std::string>::kFirst; slot <= PerSlot<std::string>::kLast; ++slot)
    seen_[slot] = slot < st.CurSlot ? st.ProgName[slot] : std::string();
}

void TextCatalogueStore::FollowSlots(const MachineState& st) {
  for (int slot = PerSlot<std::string>::kFirst; slot <= PerSlot<std::string>::kLast; ++slot) {
    const std::string name = slot < st.CurSlot ? st.ProgName[slot] : std::string();
    if (name == seen_[slot]) continue;
    SlotExtras& extras = extras_[slot];
    // The slot's former name is gone: its checks wait as a task, but notes without checks are
    // dropped below.
    if (!seen_[slot].empty() && !extras.checks.empty()) {
      CatalogueProgram task;
      task.name = seen_[slot];
      task.notes = std::move(extras.notes);
      task.checks = std::move(extras.checks);
      task.task = true;
      tasks_.push_back(std::move(task));
    }
    extras = {};
    const auto waiting = std::find_if(tasks_.begin(), tasks_.end(),
                                      [&](const CatalogueProgram& t) { return t.name == name; });
    if (!name.empty() && waiting != tasks_.end()) {
      extras = {std::move(waiting->notes), std::move(waiting->checks)};
      // Left in the list, the task would be written by Keep a second time beside the program.
      tasks_.erase(waiting);
    }
    seen_[slot] = name;
  }
}

CatalogueStore::Kept TextCatalogueStore::Keep(const MachineState& st) {
  FollowSlots(st);
  CatalogueText text = CatalogueOf(st, extras_, {});
  text.programs.insert(text.programs.end(), tasks_.begin(), tasks_.end());
  // These belong to no slot, so they come from the text read.
  text.trailing_notes = loaded_.trailing_notes;
  return Write(FormatCatalogue(text));
}

}  // namespace pm
