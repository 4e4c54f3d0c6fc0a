// What every screen and operation works on: the console and the program's state.
#pragma once

#include "console/console.h"
#include "machine/state.h"

namespace pm {

struct Context {
  Console& con;
  MachineState& st;
};

}  // namespace pm
