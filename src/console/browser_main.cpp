// postmachine in a browser tab. When the program ends, its farewell screen stays and any key
// starts it again from the opening sweep with a fresh machine; a fault inside the program is
// reported the same way instead of leaving a dead page.
#include <exception>
#include <memory>
#include <string>

#include "console/browser_console.h"
#include "machine/context.h"
#include "shell/main_menu.h"

namespace {

// One life of the program, from the opening sweep to its end; the fault text, empty when
// it ended normally.
std::string RunOnce(pm::BrowserConsole& console) {
  auto state = std::make_unique<pm::MachineState>();
  pm::Context ctx{console, *state};
  try {
    pm::RunPostMachine(ctx);
    return {};
  } catch (const std::exception& e) {
    return std::string("internal fault: ") + e.what();
  }
}

}  // namespace

int main() {
  for (;;) {
    pm::BrowserConsole console;
    const std::string fault = RunOnce(console);
    console.AwaitRestart(fault);
  }
}
