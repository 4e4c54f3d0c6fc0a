// Where the catalogue is kept between runs of the program, when it is kept at all (a file
// named on the command line, the browser's storage). The entry screen tells it of every
// change; the program without one keeps its catalogue in memory only.
#pragma once

#include <string>

#include "machine/state.h"

namespace pm {

class CatalogueStore {
 public:
  enum class Kept {
    kSaved,
    kReadOnly,  // cannot be written at all: the first change says so, the others do not
    kUnsaved,   // kept in memory only, already said
    kFailed,    // this save failed; the next change tries again
    kBeside,    // saved, into a new file: another program took the catalogue's file over
  };
  // After kBeside, for the screen: what happened to the catalogue's file, its name as the
  // user gave it and the name of the file the catalogue went to (both UTF-8, unescaped).
  struct Beside {
    enum class Why { kRemoved, kReplaced, kChanged } why = Why::kChanged;
    std::string file;
    std::string kept;
  };

  virtual ~CatalogueStore() = default;
  // Right after start-up has emptied the catalogue: the kept programs go into it.
  virtual void Fill(MachineState& st) = 0;
  // After a change: the stored programs (the slots below CurSlot with a name).
  virtual Kept Keep(const MachineState& st) = 0;
  virtual Beside WhereBeside() const { return {}; }
  // Before a new program of this name goes into slot CurSlot: whether what keeps the
  // catalogue has room for it whatever commands it gets, so that a catalogue is never kept
  // in a shape that cannot be read back.
  virtual bool HasRoomFor(const MachineState& st, const std::string& name) {
    (void)st;
    (void)name;
    return true;
  }
  // While a new program is being typed (on) and once its entry ends (off): a page asks
  // before it is left with one under way.
  virtual void Drafting(bool /*on*/) {}
};

}  // namespace pm
