// The terminal program's locale: the user's, as the environment sets it, for the messages'
// language; characters always UTF-8, which curses needs for the screens' glyphs.
#pragma once

namespace pm {

// Call first thing: the usage and every message after it are in the user's language.
void UseUserLocale();

}  // namespace pm
