#include "platform/user_locale.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/locale_charset.h"
#include "platform/messages.h"

namespace pm {

namespace {

// The messages' catalogues: those the build made beside the program when it runs from its
// build folder (make run, the tests), else the installed ones.
std::string MessageFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = program.parent_path() / "locale";
    if (std::filesystem::is_directory(beside, error)) return beside.string();
  }
  return POSTMACHINE_LOCALEDIR;
}

}  // namespace

void UseUserLocale() {
  std::setlocale(LC_ALL, "");
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  const bool plain =
      ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0;
  const std::string codeset = nl_langinfo(CODESET);
  if (plain || codeset == "UTF-8") {
    // The C locale (LANG unset, as in many containers and services) says nothing of the
    // terminal, which is UTF-8 nearly everywhere now: the program draws in UTF-8 there, and
    // curses reads its multibyte texts as UTF-8 too.
    if (codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
    SetLocaleCharset("");
  } else {
    SetLocaleCharset(codeset);
  }
  bindtextdomain(kTextDomain, MessageFolder().c_str());
  textdomain(kTextDomain);
  // The translations in UTF-8, as every other text inside the program, the C library's
  // (strerror) too; they are converted with the rest on their way out.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  bind_textdomain_codeset("libc", "UTF-8");
}

}  // namespace pm
