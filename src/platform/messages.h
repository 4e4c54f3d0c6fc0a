// The messages the program prints outside its 80x25 screens, in the user's language, by
// gettext: _("text") is the text's translation in the catalogue gettext picked (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG, as gettext reads them), or the text itself; N_("text") only
// marks a text for xgettext, to be looked up later; ngettext(one, many, n) is the form that
// goes with a number (Russian has three). The source texts are English. The screens' own
// texts are the program's and never go through here.
#pragma once

#include <libintl.h>

#include <string>

#define _(text) ::gettext(text)
#define N_(text) text

namespace pm {

inline constexpr char kTextDomain[] = "postmachine";

// printf's placeholders filled into a std::string. A translation may put them in another
// order (%2$s); the compiler checks them against the arguments, msgfmt --check a
// translation against its source.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pm
