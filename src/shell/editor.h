// The initial-data editor: the user moves the head along the tape and puts and erases marks
// before a run.
#pragma once

#include "console/glyphs.h"
#include "machine/context.h"
#include "shell/kit.h"

namespace pm {

inline constexpr PlacedText kEditorKeyTexts[] = {
    {25, 12, "Шаг вправо"_cp},
    {50, 12, kSignText<kSignRight>},
    {25, 14, "Шаг влево"_cp},
    {50, 14, kSignText<kSignLeft>},
    {25, 16, "Поставить метку"_cp},
    {50, 16, kSignText<kSignDown>},
    {25, 18, "Стереть метку"_cp},
    {50, 18, kSignText<kSignUp>},
    {10, 22, "ESC-выход в предыдущее меню  ;"_cp},
    {50, 22, "F1-помощь"_cp},
};

// Starts from an empty tape; ESC leaves it with the tape as the user set it.
void EditInitialData(Context& ctx);
// The key legend box and the ESC and F1 hints.
void ShowEditorKeys(Context& ctx);

}  // namespace pm
