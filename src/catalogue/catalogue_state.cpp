// The catalogue between its text and the machine's state: the stored programs go into the
// slots, and come out of them again with what the state has no room for.
#include <utility>

#include "catalogue/catalogue_format.h"

namespace pm {

CatalogueText CatalogueOf(const MachineState& st, const PerSlot<SlotExtras>& extras,
                          const std::vector<std::string>& trailing_notes) {
  CatalogueText text;
  // CurSlot is one past the last slot in use: at 4, slots 1 to 3 are visited.
  for (int slot = 1; slot < st.CurSlot && slot <= kCatalogueCapacity; ++slot) {
    // A nameless slot leaves no gap in the text: names in slots 1 and 3 go back through
    // PutIntoCatalogue into slots 1 and 2.
    if (st.ProgName[slot].empty()) continue;
    CatalogueProgram program;
    program.name = st.ProgName[slot];
    program.notes = extras[slot].notes;
    program.checks = extras[slot].checks;
    program.steps = extras[slot].steps;
    for (int p = 1; p < st.ProgLen[slot]; ++p) {
      program.op.push_back(st.LibOp[slot][p]);
      program.next.push_back(st.LibNext[slot][p]);
      program.alt.push_back(st.LibAlt[slot][p]);
    }
    text.programs.push_back(std::move(program));
  }
  text.trailing_notes = trailing_notes;
  return text;
}

void PutIntoCatalogue(const CatalogueText& text, MachineState& st, PerSlot<SlotExtras>& extras) {
  int slot = 0;
  for (const CatalogueProgram& program : text.programs) {
    // A task takes no slot and is not counted, so the programs stay in consecutive slots; the
    // caller has to look after the tasks.
    if (program.task) continue;
    ++slot;
    st.ProgName[slot] = program.name;
    // One more than the number of commands, which start at position 1: three commands give 4, and
    // CatalogueOf stops before it.
    st.ProgLen[slot] = static_cast<std::int16_t>(program.op.size() + 1);
    // Otherwise a longer program stored here earlier would leave its commands beyond the new ones.
    st.LibOp[slot].Fill(0);
    st.LibNext[slot].Fill(0);
    st.LibAlt[slot].Fill(0);
    for (std::size_t i = 0; i < program.op.size(); ++i) {
      const int p = static_cast<int>(i) + 1;
      st.LibOp[slot][p] = program.op[i];
      st.LibNext[slot][p] = program.next[i];
      st.LibAlt[slot][p] = program.alt[i];
    }
    extras[slot] = {program.notes, program.checks, program.steps};
  }
  st.CurSlot = static_cast<std::int16_t>(slot + 1);
}

}  // namespace pm
