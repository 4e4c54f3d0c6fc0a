// The page's messages are Russian, as its screens and its controls are: the catalogue that
// po/ru.po compiles to is built into the program, and gettext finds it there.
#pragma once

namespace pm {

// Call before the first message.
void UsePageLanguage();

}  // namespace pm
