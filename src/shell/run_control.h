// The run control: the modes menu, the initial-data editor, the run-modes and speed menus,
// and the run itself, until ESC in the modes menu leads back to the main menu.
#pragma once

#include <cstdint>

#include "machine/context.h"

namespace pm {

void RunControl(Context& ctx, bool user_program);
// 1 "Запуск пpогpаммы ", 2 "Задание исходных данных", 23 ESC.
void ModesMenu(Context& ctx, std::int16_t& choice);
// 1 "Автоматический", 2 "Шаговый", 23 ESC.
void RunModesMenu(Context& ctx, std::int16_t& mode);
// 2 fast, 3 slow, 6 F1 (the help has been shown), 22 ESC.
void SpeedMenu(Context& ctx, std::int16_t& mode);

}  // namespace pm
