// postmachine in a browser tab. When the program ends, its farewell screen stays and any key
// starts it again from the opening sweep with a fresh machine; a fault inside the program is
// reported the same way instead of leaving a dead page. Each life starts with the page's
// catalogue (web/browser_catalogue.h); opening another one ends the running life at its next
// wait and starts a new one with it. A life may be recorded, or replay a recording, when the
// page asks (web/browser_recording.h).
#include <exception>
#include <memory>
#include <string>

#include "browser_catalogue.h"
#include "browser_check.h"
#include "browser_messages.h"
#include "browser_recording.h"
#include "console/browser_console.h"
#include "machine/context.h"
#include "platform/messages.h"
#include "shell/main_menu.h"
#include "shell/pointer.h"

namespace {

// One life of the program, from the opening sweep to its end; the fault text, empty when
// it ended normally (with the exit code in `code`).
std::string RunOnce(pm::BrowserConsole& console, pm::CatalogueStore& store, int& code) {
  auto state = std::make_unique<pm::MachineState>();
  pm::Context ctx{console, *state, &store};
  try {
    code = pm::RunPostMachine(ctx);
    return {};
  } catch (const std::exception& e) {
    return pm::Format(_("internal fault: %s"), e.what());
  }
}

}  // namespace

int main() {
  pm::UsePageLanguage();
  pm::OfferCatalogueCheck();
  pm::OfferProgramChecks();
  pm::OfferRecordingCheck();
  for (;;) {
    pm::BrowserConsole console;
    console.SetClickMeaning(pm::KeysForClick);
    try {
      if (pm::RunPageReplay(console)) continue;
      pm::BrowserCatalogue catalogue;
      catalogue.Start();
      pm::PageRecording recording(console, catalogue.ReadText());
      int code = 0;
      const std::string fault = RunOnce(console, catalogue, code);
      if (fault.empty()) recording.End(code);
      console.AwaitRestart(fault);
    } catch (const pm::RestartWanted&) {
      // The page has the next life's catalogue ready: it starts at once.
    }
  }
}
