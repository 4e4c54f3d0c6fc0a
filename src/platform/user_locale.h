// The terminal program's locale: the user's, as the environment sets it, for the messages'
// language and the character set of the terminal, stdout and stderr (see locale_charset.h);
// in the C and POSIX locales that set is taken for UTF-8.
#pragma once

namespace pm {

// Call first thing: the usage and every message after it are in the user's language.
void UseUserLocale();

}  // namespace pm
