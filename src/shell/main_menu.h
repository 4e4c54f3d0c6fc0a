// The program's start-up, its main menu and the main loop around it.
#pragma once

#include <cstdint>

#include "machine/context.h"

namespace pm {

// Main menu results.
inline constexpr int kChoiceReadyProgram = 1;
inline constexpr int kChoiceEnterProgram = 2;
inline constexpr int kChoiceExit = 23;

// Draws the main menu and asks until Enter or ESC; after ESC it has shown the farewell.
void MainMenu(Context& ctx, std::int16_t& choice);
// Start-up, then turns of the main loop until ESC in the main menu; the exit code.
int RunPostMachine(Context& ctx);

}  // namespace pm
