// The run screen: the tape at the top, the listing of the working program below it with the
// current command pointed at, and the run loop that executes one command per turn.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/context.h"

namespace pm {

// The listing's header, at column 2 of row 8: what tells the run screen from the others.
inline constexpr int kListingHeaderColumn = 2;
inline constexpr int kListingHeaderRow = 8;
inline constexpr std::string_view kListingHeader =
    "  Адpес         К о д         о п е p а ц и и         Номеp адpеса пеpехода   "_cp;

inline constexpr int kStepByStep = 1;
inline constexpr int kFast = 2;
inline constexpr int kSlow = 3;

// Executes the working program from command 1 in the mode RunMode names. Returns at the stop
// command, at a fault (RunError), on ESC in step mode, or when a key waits at the start of a
// turn; that key stays waiting for the caller.
void RunProgram(Context& ctx);
// Executes command CurCmd on the tape (ExecuteOnTape) and shows the tape, without a pause or a
// redraw of the listing; false when the run ends with it (the stop command, a fault, an address
// outside the program). A fault sounds its tone, shows "ОШИБКА", sets RunError and waits for
// a key.
bool ExecuteCommand(Context& ctx);
// Rows 1 to 4: the ruled frame of the tape and the head marker, without the cells.
void DrawTapeFrame(Context& ctx);
// The listing panel; `first` is 1 for the unscrolled view, otherwise the command shown last.
void ShowListing(Context& ctx, int first);
void ShowOpName(Context& ctx, int code);
void ShowOpArgs(Context& ctx, int code, int command);
// How many rows the unscrolled listing shows, 0 to 11.
int ListingLength(const MachineState& st);

}  // namespace pm
