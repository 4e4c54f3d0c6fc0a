#include "platform/user_locale.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>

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
  // Without a UTF-8 locale (LANG unset, as in many containers) ncursesw draws no box
  // drawing, arrows or Cyrillic at all.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  bindtextdomain(kTextDomain, MessageFolder().c_str());
  textdomain(kTextDomain);
}

}  // namespace pm
