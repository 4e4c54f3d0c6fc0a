// postmachine: a teaching simulator of the Post machine on an 80x25 text screen.
#include <cstdio>
#include <exception>
#include <memory>

#include "console/terminal_console.h"
#include "machine/context.h"
#include "shell/main_menu.h"

int main() {
  std::unique_ptr<pm::TerminalConsole> console;
  try {
    console = std::make_unique<pm::TerminalConsole>();
  } catch (const pm::TerminalError& e) {
    std::fprintf(stderr, "postmachine: %s\n", e.what());
    return 2;
  }
  static pm::MachineState state;
  pm::Context ctx{*console, state};
  try {
    const int code = pm::RunPostMachine(ctx);
    console->Close(true);
    return code;
  } catch (const pm::TerminalExit& exit) {
    console->Close(false);
    return exit.code;
  } catch (const std::exception& e) {
    console->Close(false);
    std::fprintf(stderr, "postmachine: internal fault: %s\n", e.what());
    return 1;
  }
}
