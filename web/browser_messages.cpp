#include "browser_messages.h"

#include <libintl.h>

#include <clocale>
#include <cstddef>
#include <cstring>

#include "platform/messages.h"

namespace pm {

extern const unsigned char kPageCatalogue[];
extern const std::size_t kPageCatalogueSize;

namespace {

constexpr char kFolder[] = "/locale";
constexpr char kCatalogue[] = "/locale/ru/LC_MESSAGES/postmachine.mo";

}  // namespace

void UsePageLanguage() {
  std::setlocale(LC_MESSAGES, "ru_RU.UTF-8");
  bindtextdomain(kTextDomain, kFolder);
  textdomain(kTextDomain);
}

}  // namespace pm

// The C library's gettext (musl's) asks for a catalogue's bytes through this function of
// the library, which maps a file; a page has no files, and emscripten's own (3.1.6) maps
// none even of its virtual ones. Here the one catalogue there is comes from the program.
extern "C" const unsigned char* __map_file(const char* path, std::size_t* size) {
  if (std::strcmp(path, pm::kCatalogue) != 0) return nullptr;
  *size = pm::kPageCatalogueSize;
  return pm::kPageCatalogue;
}
