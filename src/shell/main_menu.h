// The program's start-up, its main menu and the main loop around it.
#pragma once

#include <cstdint>

#include "machine/context.h"
#include "shell/kit.h"

namespace pm {

// Main menu results besides kMenuEsc.
inline constexpr int kChoiceReadyProgram = kMenuFirstItem;
inline constexpr int kChoiceEnterProgram = kMenuSecondItem;

// Draws the main menu and asks until Enter or ESC; after ESC it has shown the farewell.
void MainMenu(Context& ctx, std::int16_t& choice);
// Start-up, then turns of the main loop until ESC in the main menu; the exit code.
int RunPostMachine(Context& ctx);

}  // namespace pm
