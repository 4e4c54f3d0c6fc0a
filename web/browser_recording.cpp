#include "browser_recording.h"

#include <emscripten.h>

#include <exception>
#include <optional>

#include "machine/context.h"
#include "platform/messages.h"
#include "shell/main_menu.h"
#include "shell/replay_catalogue.h"

namespace {

// Where the page puts the bytes of a recording for the program to read.
std::string& PageBytes() {
  static std::string bytes;
  return bytes;
}

}  // namespace

extern "C" {

// Room for `size` bytes of a recording; the page fills it and then calls pm_check_recording.
EMSCRIPTEN_KEEPALIVE char* pm_recording_buffer(int size) {
  PageBytes().assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return PageBytes().data();
}

// The kinds of what the reader finds wrong, in words of no language: ParseRecording's
// messages before their translation, and "catalogue" for a catalogue in it that cannot be read.
const char* const kRecordingFaults[] = {
    "not JSON",     "not an asciicast v2 header", "not made by postmachine --record",
    "not an event", "a key unlike a key",         "a key wait unlike one",
    "empty",
};

// The reader's verdict on the `size` bytes at `bytes`: "" for a recording it replays, else
// "LINE\tKIND\tTEXT", the kind in words of no language (which the page names its refusal
// by) and the text in the page's. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pm_check_recording(const char* bytes, int size) {
  static std::string verdict;
  std::string error;
  int line = 0;
  const std::string_view text(bytes, static_cast<std::size_t>(size < 0 ? 0 : size));
  const std::optional<pm::Recording> recording = pm::ParseRecording(text, error, line);
  if (!recording) {
    std::string kind = "other";
    for (const char* fault : kRecordingFaults)
      if (error == _(fault)) kind = fault;
    verdict = std::to_string(line) + "\t" + kind + "\t" + error;
  } else if (pm::CatalogueError bad;
             recording->catalogue && !pm::ReplayCatalogue().Read(*recording->catalogue, bad)) {
    verdict = "0\tcatalogue\t" + std::string(_("the recording's catalogue cannot be read"));
  } else {
    verdict.clear();
  }
  return verdict.c_str();
}

}  // extern "C"

// The page's side (web/recording.js).
// clang-format off
EM_JS(void, JsOfferRecordingCheck, (), {
  PostMachineRecording.setChecker(function (bytes) {
    const at = _pm_recording_buffer(bytes.length);
    HEAPU8.set(bytes, at);
    return UTF8ToString(_pm_check_recording(at, bytes.length));
  });
});
// Whether the page asked this life to be recorded; asking clears it.
EM_JS(int, JsTakeRecordAsked, (), { return PostMachineRecording.takeRecordAsked() ? 1 : 0; });
EM_JS(double, JsUnixSeconds, (), { return Math.floor(Date.now() / 1000); });
// One line of the recording, its newline included.
EM_JS(void, JsRecordingLine, (const char* line), { PostMachineRecording.line(UTF8ToString(line)); });
// The recording is over: the program ended (`code` >= 0), or its life went (-1).
EM_JS(void, JsRecordingOver, (int code), { PostMachineRecording.over(code); });
// The size of the recording this life replays, -1 for none; it is then copied.
EM_ASYNC_JS(int, JsReplaySize, (), { return await PostMachineRecording.takeReplay(); });
EM_JS(void, JsCopyReplay, (char* to), { HEAPU8.set(PostMachineRecording.replayBytes(), to); });
EM_JS(void, JsReplayEnded, (int outcome, int asked, int line, double seconds), {
  PostMachineRecording.replayEnded(outcome, asked !== 0, line, seconds);
});
// clang-format on

namespace pm {

class PageRecording::Sink : public RecordingSink {
 public:
  void Append(std::string_view line) override { JsRecordingLine(std::string(line).c_str()); }
  // The page's memory is as durable as the page gets.
  void Flush() override {}
};

PageRecording::PageRecording(BrowserConsole& console, const std::string& catalogue)
    : console_(console) {
  if (JsTakeRecordAsked() == 0) return;
  CastHeader header;
  header.timestamp = static_cast<long long>(JsUnixSeconds());
  header.term = "xterm-256color";
  header.version = POSTMACHINE_VERSION;
  header.catalogue = catalogue;
  sink_ = std::make_unique<Sink>();
  recorder_ = std::make_unique<Recorder>(*sink_, header);
  console_.RecordInto(recorder_.get());
}

PageRecording::~PageRecording() {
  if (!recorder_) return;
  console_.RecordInto(nullptr);
  JsRecordingOver(-1);
}

void PageRecording::End(int code) {
  if (!recorder_) return;
  recorder_->End(console_.Seconds(), code);
  console_.RecordInto(nullptr);
  recorder_.reset();
  JsRecordingOver(code);
}

namespace {

// Tells the page how the replay ended, once: when Tell is called, or when the life goes
// (the page opened something else), as asked to stop.
class ReplayEnd {
 public:
  ~ReplayEnd() { Tell(); }
  void Tell() {
    if (told_) return;
    told_ = true;
    int outcome = static_cast<int>(verdict.outcome);
    if (fault)
      outcome = kFault;
    else if (stopped_by_hand && verdict.outcome == Replay::Outcome::kRanOut)
      outcome = kStoppedHere;
    JsReplayEnded(outcome, asked ? 1 : 0, verdict.line, verdict.seconds);
  }
  // The page's numbers beside Replay::Outcome's: the program failed (the fault line tells);
  // the replay came to where the recording was stopped by hand.
  static constexpr int kFault = 3;
  static constexpr int kStoppedHere = 4;
  bool stopped_by_hand = false;
  Replay::Verdict verdict{Replay::Outcome::kSame};
  bool asked = true;
  bool fault = false;

 private:
  bool told_ = false;
};

}  // namespace

bool RunPageReplay(BrowserConsole& console) {
  const int size = JsReplaySize();
  if (size < 0) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  JsCopyReplay(text.data());
  std::string error;
  int error_line = 0;
  std::optional<Recording> recording = ParseRecording(text, error, error_line);
  ReplayEnd end;
  if (!recording) {
    end.verdict = {Replay::Outcome::kParted, error_line};
    end.asked = false;
    return true;  // the page checked it: nothing to replay after all
  }
  end.stopped_by_hand = recording->stopped;
  Replay replay(std::move(*recording));
  // A replay's catalogue is the recording's, and starts afresh at a jump back; without one,
  // the program runs without a catalogue, as the terminal's did.
  ReplayCatalogue store;
  console.ReplayFrom(&replay);
  std::string fault;
  for (;;) {
    if (replay.Of().catalogue) {
      CatalogueError bad;
      store.Read(*replay.Of().catalogue, bad);
    }
    auto state = std::make_unique<MachineState>();
    Context ctx{console, *state, replay.Of().catalogue ? &store : nullptr};
    try {
      RunPostMachine(ctx);
      end.verdict = replay.AtEnd();
      end.asked = false;
      break;
    } catch (const PageReplayRestart& restart) {
      console.RestartReplay(restart.turn);
    } catch (const PageReplayStop& stop) {
      end.verdict = stop.verdict;
      end.asked = stop.verdict.outcome == Replay::Outcome::kSame;
      break;
    } catch (const RestartWanted&) {
      console.ReplayFrom(nullptr);
      throw;
    } catch (const std::exception& e) {
      fault = Format(_("internal fault: %s"), e.what());
      end.asked = false;
      end.fault = true;
      break;
    }
  }
  console.ReplayFrom(nullptr);
  end.Tell();
  console.AwaitRestart(fault);
  return true;
}

void OfferRecordingCheck() {
  JsOfferRecordingCheck();
}

}  // namespace pm
