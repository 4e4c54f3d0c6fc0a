#include "catalogue/text_catalogue_store.h"

#include <algorithm>

namespace pm {

namespace {

// The notes, checks and step limit of an entry of the same name taken into these: a task is
// waiting for a program of its name, so when one is there already it takes them, as a program
// stored under the task's name would. A limit of its own stays: the checks it was set for are
// its own.
void Join(std::vector<std::string>& notes, std::vector<CatalogueCheck>& checks, std::int64_t& steps,
          CatalogueProgram&& from) {
  if (!notes.empty() && !from.notes.empty()) notes.emplace_back();
  notes.insert(notes.end(), from.notes.begin(), from.notes.end());
  checks.insert(checks.end(), from.checks.begin(), from.checks.end());
  if (steps == 0) steps = from.steps;
}

// A program of as many commands as a program may have, each as wide as a command is written:
// whatever the user types under `name` takes no more room in the file.
CatalogueProgram WidestProgram(const std::string& name) {
  CatalogueProgram program;
  program.name = name;
  program.op.assign(kMaxCommands, OpJump);
  program.next.assign(kMaxCommands, static_cast<std::int16_t>(kMaxCommands));
  program.alt.assign(kMaxCommands, static_cast<std::int16_t>(kMaxCommands));
  return program;
}

}  // namespace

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
  for (int slot = PerSlot<std::string>::kFirst; slot <= PerSlot<std::string>::kLast; ++slot)
    seen_[slot] = slot < st.CurSlot ? st.ProgName[slot] : std::string();
  // A file may hold a task before a program of its name; written after it, the task would be
  // refused, so the program takes it now.
  for (const CatalogueProgram& program : loaded_.programs)
    if (program.task) Leave(st, program);
}

void TextCatalogueStore::Leave(const MachineState& st, CatalogueProgram task) {
  for (int slot = 1; slot < st.CurSlot && slot <= kCatalogueCapacity; ++slot)
    if (st.ProgName[slot] == task.name)
      return Join(extras_[slot].notes, extras_[slot].checks, extras_[slot].steps, std::move(task));
  const auto waiting = std::find_if(tasks_.begin(), tasks_.end(),
                                    [&](const CatalogueProgram& t) { return t.name == task.name; });
  if (waiting != tasks_.end())
    return Join(waiting->notes, waiting->checks, waiting->steps, std::move(task));
  task.task = true;
  task.op.clear();
  task.next.clear();
  task.alt.clear();
  tasks_.push_back(std::move(task));
}

void TextCatalogueStore::FollowSlots(const MachineState& st) {
  std::vector<CatalogueProgram> left;  // the checks of programs gone, with their names
  for (int slot = PerSlot<std::string>::kFirst; slot <= PerSlot<std::string>::kLast; ++slot) {
    const std::string name = slot < st.CurSlot ? st.ProgName[slot] : std::string();
    if (name == seen_[slot]) continue;
    SlotExtras& extras = extras_[slot];
    if (!seen_[slot].empty() && (!extras.checks.empty() || extras.steps > 0)) {
      CatalogueProgram task;
      task.name = seen_[slot];
      task.notes = std::move(extras.notes);
      task.checks = std::move(extras.checks);
      task.steps = extras.steps;
      left.push_back(std::move(task));
    }
    extras = {};
    const auto waiting = std::find_if(tasks_.begin(), tasks_.end(),
                                      [&](const CatalogueProgram& t) { return t.name == name; });
    if (!name.empty() && waiting != tasks_.end()) {
      extras = {std::move(waiting->notes), std::move(waiting->checks), waiting->steps};
      tasks_.erase(waiting);
    }
    seen_[slot] = name;
  }
  // Only once every slot is followed: a program of the name may still be there.
  for (CatalogueProgram& task : left) Leave(st, std::move(task));
}

CatalogueText TextCatalogueStore::TextOf(const MachineState& st) const {
  // No task shares its name with a program or another task, so that tasks may follow the
  // programs.
  CatalogueText text = CatalogueOf(st, extras_, loaded_.trailing_notes);
  text.programs.insert(text.programs.end(), tasks_.begin(), tasks_.end());
  return text;
}

bool TextCatalogueStore::HasRoomFor(const MachineState& st, const std::string& name) {
  FollowSlots(st);
  CatalogueText text = TextOf(st);
  CatalogueProgram widest = WidestProgram(name);
  const auto waiting =
      std::find_if(text.programs.begin(), text.programs.end(),
                   [&](const CatalogueProgram& p) { return p.task && p.name == name; });
  if (waiting != text.programs.end()) {
    widest.notes = std::move(waiting->notes);
    widest.checks = std::move(waiting->checks);
    widest.steps = waiting->steps;
    *waiting = std::move(widest);
  } else {
    if (text.programs.size() >= kMaxCatalogueEntries) return false;
    text.programs.push_back(std::move(widest));
  }
  return FormatCatalogue(text).size() <= kMaxCatalogueBytes;
}

CatalogueStore::Kept TextCatalogueStore::Keep(const MachineState& st) {
  FollowSlots(st);
  return Write(FormatCatalogue(TextOf(st)));
}

}  // namespace pm
