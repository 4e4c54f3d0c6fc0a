// postmachine: a teaching simulator of the Post machine on an 80x25 text screen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "console/terminal_console.h"
#include "machine/context.h"
#include "platform/cast_file.h"
#include "platform/locale_charset.h"
#include "platform/messages.h"
#include "platform/output_file.h"
#include "platform/printable.h"
#include "platform/problem.h"
#include "platform/user_locale.h"
#include "shell/check_mode.h"
#include "shell/check_progress.h"
#include "shell/command_line.h"
#include "shell/file_catalogue.h"
#include "shell/main_menu.h"
#include "shell/pointer.h"
#include "shell/replay_catalogue.h"

namespace {

// What a recording or a replay adds to the program on the terminal.
struct Session {
  pm::Recorder* recorder = nullptr;
  pm::Replay* replay = nullptr;
  std::string replay_file;
  bool mouse = true;
};

// How a replay stopped, told once the terminal is given back: the exit code.
int TellReplayEnd(const Session& session, const pm::Replay::Verdict& verdict) {
  const std::string file = session.replay_file;
  switch (verdict.outcome) {
    case pm::Replay::Outcome::kSame: return 0;
    case pm::Replay::Outcome::kRanOut:
      pm::TellProblem({file, 0,
                       session.replay->Of().stopped
                           ? _("the replay reached where the recording was stopped")
                           : _("the recording ends here: it was cut short")});
      return 0;
    case pm::Replay::Outcome::kParted:
      pm::TellProblem(
          {file, verdict.line,
           pm::Format(_("the replay parts from the recording here (at %.1f s): another version "
                        "of the program, or an edited recording"),
                      verdict.seconds)});
      return 1;
  }
  return 1;
}

// The program on the terminal until its end; the exit code, and in `signal` the signal that
// ended it, if one did. Nothing thrown gets past here: the terminal is given back first, and
// a fault is told in one line.
int RunOnTerminal(pm::CatalogueStore* store, const Session& session, int& signal) {
  std::unique_ptr<pm::TerminalConsole> console;
  try {
    console = std::make_unique<pm::TerminalConsole>(session.mouse);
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
  console->RecordInto(session.recorder);
  console->ReplayFrom(session.replay);
  auto ended = [&](int code) {
    if (session.recorder) session.recorder->End(console->Seconds(), code);
    return code;
  };
  // A replay's catalogue is the recording's, and starts afresh at a jump back.
  pm::ReplayCatalogue replay_store;
  if (session.replay && session.replay->Of().catalogue) store = &replay_store;
  for (;;) {
    if (session.replay && session.replay->Of().catalogue) {
      pm::CatalogueError error;
      replay_store.Read(*session.replay->Of().catalogue, error);
    }
    // The machine's data for this run alone: every screen reaches it through ctx.
    pm::MachineState state;
    pm::Context ctx{*console, state, store};
    try {
      const int code = pm::RunPostMachine(ctx);
      console->Close(true);
      if (session.replay) return TellReplayEnd(session, session.replay->AtEnd());
      return ended(code);
    } catch (const pm::ReplayRestart& restart) {
      console->RestartReplay(restart.turn);
    } catch (const pm::ReplayStop& stop) {
      console->Close(true);
      return TellReplayEnd(session, stop.verdict);
    } catch (const pm::TerminalExit& exit) {
      console->Close(false);
      signal = exit.signal;
      return ended(exit.code);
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
}

// The recording of --replay, read whole, its catalogue the one the replay uses; false, and
// the problem told, when it cannot be.
bool ReadReplay(const std::string& file, std::optional<pm::Replay>& replay) {
  std::string text, error;
  int error_line = 0;
  if (!pm::ReadCastFile(file, text, error)) {
    pm::TellProblem({file, 0, error});
    return false;
  }
  std::optional<pm::Recording> recording = pm::ParseRecording(text, error, error_line);
  if (!recording) {
    pm::TellProblem(
        {file, error_line, pm::Format(_("not a recording of postmachine: %s"), error.c_str())});
    return false;
  }
  if (recording->catalogue) {
    pm::CatalogueError bad;
    if (!pm::ReplayCatalogue().Read(*recording->catalogue, bad)) {
      pm::TellProblem({file, 0, _("the recording's catalogue cannot be read")});
      return false;
    }
  }
  replay.emplace(std::move(*recording));
  return true;
}

// The file of --record, opened before the terminal is taken: a file that cannot be written
// stops nothing, and is told at the end (in `error`); a file of the user's that is no
// recording is not replaced, and then this is false and the program does not start.
bool StartRecording(const std::string& file, const pm::FileCatalogue* catalogue, pm::CastFile& cast,
                    std::optional<pm::Recorder>& recorder, std::string& error) {
  const pm::CastFile::Opened opened = cast.Open(file, error);
  if (opened == pm::CastFile::Opened::kRefused) {
    pm::TellProblem({file, 0, error});
    return false;
  }
  if (opened == pm::CastFile::Opened::kYes) {
    pm::CastHeader header;
    header.timestamp = static_cast<long long>(std::time(nullptr));
    const char* term = std::getenv("TERM");
    header.term = term ? term : "";
    header.version = POSTMACHINE_VERSION;
    if (catalogue) header.catalogue = catalogue->ReadText();
    recorder.emplace(cast, header);
  }
  return true;
}

// The program on the terminal, with its catalogue, recording or replay as the command line
// asks; the exit code.
int Run(const pm::CommandLine& line) {
  Session session;
  std::optional<pm::Replay> replay;
  if (line.replay) {
    if (!ReadReplay(*line.replay, replay)) return 2;
    session.replay = &*replay;
    session.replay_file = *line.replay;
  }
  std::optional<pm::FileCatalogue> catalogue;
  if (line.file) {
    std::vector<pm::Problem> told;
    const bool opened = catalogue.emplace().Open(*line.file, told);
    for (const pm::Problem& problem : told) pm::TellProblem(problem);
    if (!opened) return 2;
  }
  pm::CastFile cast;
  std::optional<pm::Recorder> recorder;
  std::string record_error;
  if (line.record) {
    if (!StartRecording(*line.record, catalogue ? &*catalogue : nullptr, cast, recorder,
                        record_error))
      return 2;
    if (recorder) session.recorder = &*recorder;
  }
  int signal = 0;
  // POSTMACHINE_NO_MOUSE, set to anything but empty, is --no-mouse for every run.
  const char* no_mouse = std::getenv("POSTMACHINE_NO_MOUSE");
  session.mouse = line.mouse && (no_mouse == nullptr || *no_mouse == '\0');
  int code = RunOnTerminal(catalogue ? &*catalogue : nullptr, session, signal);
  if (line.record) {
    if (record_error.empty()) record_error = cast.Close();
    if (!record_error.empty()) {
      pm::TellProblem(
          {*line.record, 0, pm::Format(_("the recording failed: %s"), record_error.c_str())});
      if (code == 0) code = 1;
    }
  }
  if (catalogue) {
    catalogue->Close();
    for (const pm::Problem& problem : catalogue->EndReport()) pm::TellProblem(problem);
    if (catalogue->Unsaved() && code == 0) code = 1;
  }
  if (signal != 0) pm::EndBySignal(signal);
  return code;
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
  return Run(line);
}
