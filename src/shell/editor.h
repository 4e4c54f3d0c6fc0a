// The initial-data editor: the user moves the head along the tape and puts and erases marks
// before a run.
#pragma once

#include "machine/context.h"

namespace pm {

// Starts from an empty tape; ESC leaves it with the tape as the user set it.
void EditInitialData(Context& ctx);
// The key legend box and the ESC and F1 hints.
void ShowEditorKeys(Context& ctx);

}  // namespace pm
