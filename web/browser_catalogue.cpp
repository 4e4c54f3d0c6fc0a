#include "browser_catalogue.h"

#include <emscripten.h>

namespace {

// Where the page puts the bytes of a catalogue for the program to read.
std::string& PageBytes() {
  static std::string bytes;
  return bytes;
}

// The kind of the last verdict's fault (CatalogueError::fault), "" when there was none.
std::string& LastFault() {
  static std::string fault;
  return fault;
}

}  // namespace

extern "C" {

// Room for `size` bytes of a catalogue; the page fills it and then calls pm_check_catalogue.
EMSCRIPTEN_KEEPALIVE char* pm_catalogue_buffer(int size) {
  PageBytes().assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return PageBytes().data();
}

// The reader's verdict on the `size` bytes at `bytes`: "" or "LINE: what". The text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pm_check_catalogue(const char* bytes, int size) {
  static std::string verdict;
  pm::CatalogueText text;
  pm::CatalogueError error;
  const std::string_view file(bytes, static_cast<std::size_t>(size < 0 ? 0 : size));
  const bool good = pm::ParseCatalogue(file, text, error);
  verdict = good ? "" : pm::ErrorText(error);
  LastFault() = good ? "" : error.fault;
  return verdict.c_str();
}

// The kind of the fault of the last pm_check_catalogue, in words of no language: the page
// names its message by it (data-fault), beside the text in the user's.
EMSCRIPTEN_KEEPALIVE const char* pm_catalogue_fault() {
  return LastFault().c_str();
}

}  // extern "C"

// The page's side (web/catalogue.js).
// clang-format off
EM_JS(void, JsOfferCheck, (), {
  PostMachineCatalogue.setChecker(function (bytes) {
    const at = _pm_catalogue_buffer(bytes.length);
    HEAPU8.set(bytes, at);
    const problem = UTF8ToString(_pm_check_catalogue(at, bytes.length));
    return { problem, fault: UTF8ToString(_pm_catalogue_fault()) };
  });
});
// The size of this life's catalogue once the page has it, -1 for none; it is then copied.
EM_ASYNC_JS(int, JsStartSize, (), { return await PostMachineCatalogue.takeStart(); });
EM_JS(void, JsCopyStart, (char* to), { HEAPU8.set(PostMachineCatalogue.startBytes(), to); });
EM_JS(void, JsStarted, (const char* text, const char* refusal, const char* fault), {
  PostMachineCatalogue.started(UTF8ToString(text), UTF8ToString(refusal), UTF8ToString(fault));
});
EM_JS(void, JsKept, (const char* text), { PostMachineCatalogue.kept(UTF8ToString(text)); });
EM_JS(void, JsDrafting, (int on), { PostMachineCatalogue.drafting(on !== 0); });
// clang-format on

namespace pm {

void BrowserCatalogue::Start() {
  Clear();
  std::string refusal, fault;
  const int size = JsStartSize();
  if (size >= 0) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    JsCopyStart(bytes.data());
    CatalogueError error;
    if (!Read(bytes, error)) {
      refusal = pm::ErrorText(error);
      fault = error.fault;
    }
  }
  JsStarted(ReadText().c_str(), refusal.c_str(), fault.c_str());
}

CatalogueStore::Kept BrowserCatalogue::Write(const std::string& text) {
  JsKept(text.c_str());
  return Kept::kSaved;
}

void BrowserCatalogue::Drafting(bool on) {
  JsDrafting(on ? 1 : 0);
}

void OfferCatalogueCheck() {
  JsOfferCheck();
}

}  // namespace pm
