// What every screen and operation works on: the console and the program's state.
#pragma once

#include "console/console.h"
#include "machine/state.h"

namespace pm {

class CatalogueStore;

struct Context {
  Console& con;
  MachineState& st;
  // Where the catalogue outlives the run; none: in memory only.
  CatalogueStore* store = nullptr;
};

}  // namespace pm
