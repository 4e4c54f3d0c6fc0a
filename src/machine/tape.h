// Operations on the tape.
#pragma once

#include "machine/context.h"

namespace pm {

// Every cell -50..50 becomes empty; nothing is drawn.
void ClearTape(Context& ctx);

}  // namespace pm
