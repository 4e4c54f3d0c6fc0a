// The introduction pages shown at start-up and the help screens that F1 opens. Each covers
// the whole screen and blocks until the user leaves it; the caller then draws itself again.
#pragma once

#include "machine/context.h"

namespace pm {

void ShowIntro(Context& ctx);
void HelpMainMenu(Context& ctx);
void HelpModesMenu(Context& ctx);
void HelpRunModes(Context& ctx);
void HelpInitialData(Context& ctx);
// The help that HelpContext names: the main menu's (2), the modes menu's (3) or the run
// modes' (4); nothing for another.
void ShowContextHelp(Context& ctx);

}  // namespace pm
