// postmachine: a teaching simulator of the Post machine on an 80x25 text screen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "console/terminal_console.h"
#include "machine/context.h"
#include "platform/locale_charset.h"
#include "platform/messages.h"
#include "platform/output_file.h"
#include "platform/problem.h"
#include "platform/user_locale.h"
#include "shell/check_mode.h"
#include "shell/check_progress.h"
#include "shell/command_line.h"
#include "shell/file_catalogue.h"
#include "shell/main_menu.h"
#include "shell/pointer.h"

namespace {

// The program on the terminal until its end; the exit code, and in `signal` the signal that
// ended it, if one did. Nothing thrown gets past here: the terminal is given back first, and
// a fault is told in one line.
int RunOnTerminal(pm::CatalogueStore* store, bool mouse, int& signal) {
  std::unique_ptr<pm::TerminalConsole> console;
  try {
    console = std::make_unique<pm::TerminalConsole>(mouse);
  } catch (const pm::TerminalError& e) {
    pm::TellProblem({"", 0, e.what()});
    return 2;
  } catch (const pm::TerminalExit& exit) {
    signal = exit.signal;
    return exit.code;
  } catch (const std::exception& e) {
    pm::TellProblem({"", 0, pm::Format(_("cannot start: %s"), e.what())});
    return 1;
  }
  console->SetClickMeaning(pm::KeysForClick);
  // The machine's data for this run alone: every screen reaches it through ctx.
  pm::MachineState state;
  pm::Context ctx{*console, state, store};
  try {
    const int code = pm::RunPostMachine(ctx);
    console->Close(true);
    return code;
  } catch (const pm::TerminalExit& exit) {
    console->Close(false);
    signal = exit.signal;
    return exit.code;
  } catch (const std::exception& e) {
    console->Close(false);
    pm::TellProblem({"", 0, pm::Format(_("internal fault: %s"), e.what())});
    return 1;
  } catch (...) {
    console->Close(false);
    pm::TellProblem({"", 0, _("internal fault")});
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  pm::KeepStandardDescriptorsTaken();
  pm::UseUserLocale();
  const pm::CommandLine line = pm::ParseCommandLine(argc, argv);
  switch (line.action) {
    // What goes to stdout here is the whole point of the run: not all of it written is a
    // failure, whatever the checks found.
    case pm::CommandLine::Action::kHelp:
      return pm::EndWithStandardOutput(pm::ToLocaleText(pm::UsageText())) ? 0 : 2;
    case pm::CommandLine::Action::kVersion:
      return pm::EndWithStandardOutput(pm::VersionText()) ? 0 : 2;
    case pm::CommandLine::Action::kWrongUse:
      std::fputs(pm::ToLocaleText(pm::ProblemLine({"", 0, line.error}) + pm::UsageText()).c_str(),
                 stderr);
      return 2;
    case pm::CommandLine::Action::kCheck: {
      // A line that tells how far the grading is, where a person watches: never into a
      // file or a pipe, whose reader wants the problems only.
      std::optional<pm::TerminalProgress> progress;
      if (isatty(STDERR_FILENO)) progress.emplace(STDERR_FILENO, line.check.files);
      const pm::CheckModeResult checked =
          pm::RunCheckMode(line.check, progress ? &*progress : nullptr);
      std::fputs(pm::ToLocaleText(checked.err).c_str(), stderr);
      // A grade sheet and JSON are data, UTF-8 as the files the check mode writes; the report
      // is read by a person, in the locale's characters.
      const bool data = line.check.csv || line.check.json;
      return pm::EndWithStandardOutput(data ? checked.out : pm::ToLocaleText(checked.out))
                 ? checked.code
                 : 2;
    }
    case pm::CommandLine::Action::kRun: break;
  }
  std::optional<pm::FileCatalogue> catalogue;
  if (line.file) {
    std::vector<pm::Problem> told;
    const bool opened = catalogue.emplace().Open(*line.file, told);
    for (const pm::Problem& problem : told) pm::TellProblem(problem);
    if (!opened) return 2;
  }
  int signal = 0;
  // POSTMACHINE_NO_MOUSE, set to anything but empty, is --no-mouse for every run.
  const char* no_mouse = std::getenv("POSTMACHINE_NO_MOUSE");
  const bool mouse = line.mouse && (no_mouse == nullptr || *no_mouse == '\0');
  int code = RunOnTerminal(catalogue ? &*catalogue : nullptr, mouse, signal);
  if (catalogue) {
    catalogue->Close();
    for (const pm::Problem& problem : catalogue->EndReport()) pm::TellProblem(problem);
    if (catalogue->Unsaved() && code == 0) code = 1;
  }
  if (signal != 0) pm::EndBySignal(signal);
  return code;
}
