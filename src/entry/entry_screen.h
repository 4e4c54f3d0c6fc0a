// The program entry screen behind "Ввод пpогpаммы": a name is typed and looked up in the
// catalogue; a stored program can be deleted or restored, a new one is typed command by
// command into a paged grid and checked before it is taken.
#pragma once

#include "machine/context.h"

namespace pm {

// Ends abandoned (ProgAborted[CurSlot]), restored (Restored) or with a new checked program
// in the working program, its name and end position in slot CurSlot.
void EnterProgram(Context& ctx);
// Every word of the working program 0.
void ClearWorkingProgram(MachineState& st);
// Copies the working program into slot CurSlot.
void StoreProgram(Context& ctx);
// Tells the catalogue's store (if any) of a change, and says on the entry screen when the
// change could not be kept.
void KeepCatalogue(Context& ctx);

}  // namespace pm
