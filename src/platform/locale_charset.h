// The character set of the user's locale. Inside, the program's texts are UTF-8 (its screens
// code page 866); where the locale's set is another (KOI8-R, CP1251, Latin-1 under a terminal
// of that set), what goes out to the terminal, stdout and stderr is converted to it, and what
// is typed is converted from it. The C and POSIX locales are taken for UTF-8: they are what a
// container or a service gives when nothing is set, under terminals that are UTF-8 nearly all.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pm {

// The set to convert to and from, as iconv names it; "" where that is UTF-8.
const std::string& LocaleCharset();
// Set once, at the start, by the locale in force (see UseUserLocale).
void SetLocaleCharset(std::string charset);

// A character's form in the locale's set; "" when the set has none. Always its UTF-8 form
// where the set is UTF-8.
std::string LocaleFormOf(char32_t c);

// A text for stdout or stderr in the locale's set: a character the set lacks as the locale
// spells it in the set ("—" as "-", "«" as "<<"), or "?" where it cannot.
std::string ToLocaleText(std::string_view utf8);

// A file's name, which is in the locale's set as the user typed it, as UTF-8; left as it is
// where the set is UTF-8 or the name is no text of the set.
std::string FileNameText(std::string_view name);

// Bytes typed in the locale's set, as UTF-8. A character whose bytes come in two reads is
// kept until its end; a byte that is no character of the set is dropped.
class LocaleInput {
 public:
  LocaleInput();  // for LocaleCharset()
  explicit LocaleInput(const std::string& charset);
  ~LocaleInput();
  LocaleInput(const LocaleInput&) = delete;
  LocaleInput& operator=(const LocaleInput&) = delete;

  std::string Decode(std::string_view bytes);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter_;  // none: UTF-8 already
  std::string held_;                      // the start of a character cut short
};

}  // namespace pm
