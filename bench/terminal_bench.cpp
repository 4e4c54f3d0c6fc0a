// The program as a user meets it, measured on a pseudo-terminal: how fast it answers keys,
// how many bytes its screens cost, how steady its pace is and what it takes while it waits.
// Every figure stands beside its reference, measured in the same run.
//
// Usage: postmachine_bench PROGRAM ECHO_PROGRAM CORE_BENCH
// It exits 1 when something goes wrong (a screen that never comes, a core benchmark that
// fails, the terminal's screens other than the model's, the program's exit not 0), never for
// a figure off its target. POSTMACHINE_BENCH_QUICK=1 (quick.h) presses each key twice and
// waits a second where it would wait ten, for `make test`; the run stays whole.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "driver.h"
#include "quick.h"
#include "report.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using pm::test::kDown, pm::test::kEnter, pm::test::kEsc, pm::test::kLeft, pm::test::kRight,
    pm::test::kSpace;

const int kPresses = Repeats(30, 2);
const auto kIdleTime = Repeats<Clock::duration>(10s, 1s);
constexpr auto kBlinkGap = 100ms;  // blink toggles come 270 ms apart
constexpr auto kRunQuiet = 1500ms;

constexpr std::string_view kIntroPrompt = "Для начала pаботы нажмите ESC.";
constexpr std::string_view kMainMenu = "ВАРИАНТЫ РАБОТЫ:";
constexpr std::string_view kModesMenu = " РЕЖИМЫ РАБОТЫ:";
constexpr std::string_view kEditor = "Поставить метку";
constexpr std::string_view kRunModesMenu = "Автоматический";
constexpr std::string_view kSpeedBox = "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ";
constexpr std::string_view kFarewell = "G O O D   B Y E";

// The echo program's round trip for the same bytes, the floor of every key latency.
std::vector<double> RoundTrips(PtySession& echo, const std::string& bytes) {
  std::vector<double> out;
  for (int i = 0; i < kPresses; ++i) {
    const Clock::time_point sent = echo.Send(bytes);
    const std::vector<Chunk> back = echo.ReadBurst(5ms, 1s);
    if (back.empty()) throw std::runtime_error("the echo program did not answer");
    out.push_back(Milliseconds(back.front().at - sent));
  }
  return out;
}

double CpuPercent(long long nanoseconds, Clock::duration over) {
  return 100.0 * static_cast<double>(nanoseconds) / 1e9 /
         std::chrono::duration<double>(over).count();
}

// Start-up: the first byte, and the sweep from its first column to the first text drawn.
void MeasureStart(Driver& program, Figures& f) {
  Clock::time_point first_byte{}, sweep_start{}, sweep_end{};
  program.ReadUntilShown(kIntroPrompt, 10s, [&](const Chunk& chunk, const VirtualTerminal& t) {
    if (first_byte == Clock::time_point{}) first_byte = chunk.at;
    const auto& screen = t.Screen();
    bool first_column_grey = true, any_text = false;
    for (int r = 0; r < kRows; ++r) {
      first_column_grey = first_column_grey && screen[static_cast<std::size_t>(r)][0].look.bg == 7;
      for (const TermCell& cell : screen[static_cast<std::size_t>(r)])
        any_text |= cell.glyph != U' ';
    }
    if (sweep_start == Clock::time_point{} && first_column_grey) sweep_start = chunk.at;
    if (sweep_end == Clock::time_point{} && any_text) sweep_end = chunk.at;
  });
  f.first_byte_ms = Milliseconds(first_byte - program.Session().Started());
  f.sweep_ms = Milliseconds(sweep_end - sweep_start);
}

// Waits without a key, the blinking intro page first; the echo program idles alongside.
void MeasureIdle(Driver& program, PtySession& echo, Figures& f) {
  const long long echo_before = echo.CpuNanoseconds();
  long long before = program.Session().CpuNanoseconds();
  Clock::time_point start = Clock::now();
  f.blinks = program.Absorb(program.Session().ReadUntil(start + kIdleTime), kBlinkGap);
  f.intro_idle_cpu = CpuPercent(program.Session().CpuNanoseconds() - before, Clock::now() - start);
  f.echo_idle_cpu = CpuPercent(echo.CpuNanoseconds() - echo_before, Clock::now() - start);

  program.Press(kEsc, kMainMenu);
  before = program.Session().CpuNanoseconds();
  start = Clock::now();
  program.Absorb(program.Session().ReadUntil(start + kIdleTime), kBlinkGap);
  f.menu_idle_cpu = CpuPercent(program.Session().CpuNanoseconds() - before, Clock::now() - start);
}

void MeasureFloors(PtySession& echo, bool application_keys, Figures& f) {
  f.floor["ESC"] = RoundTrips(echo, KeyBytes(kEsc, application_keys));
  f.floor["Down"] = RoundTrips(echo, KeyBytes(kDown, application_keys));
  f.floor["Right"] = RoundTrips(echo, KeyBytes(kRight, application_keys));
  f.floor["Enter"] = RoundTrips(echo, KeyBytes(kEnter, application_keys));
}

// In the main menu: the pointer moved; then in and out of the modes menu by Enter and ESC.
void MeasureMenus(Driver& program, Figures& f) {
  for (int i = 0; i < 2 * kPresses; ++i) {
    f.menu_moves.push_back(program.Press(kDown));
    f.latency["Down"].push_back(f.menu_moves.back().latency_ms);
  }
  for (int i = 0; i < kPresses; ++i) {
    f.new_screens.push_back(program.Press(kEnter, kModesMenu));
    f.latency["Enter"].push_back(f.new_screens.back().latency_ms);
    f.latency["ESC"].push_back(program.Press(kEsc, kMainMenu).latency_ms);
  }
  program.Press(kEnter, kModesMenu);
}

// In the editor: one mark moved right and back; at the end it stands three cells left of the
// head, which makes a run of 32 commands that scrolls the listing.
void MeasureEditor(Driver& program, Figures& f) {
  program.Press(kDown);
  program.Press(kEnter, kEditor);
  program.Press(kDown);
  for (int i = 0; i < kPresses; ++i) {
    f.head_moves.push_back(program.Press(kRight));
    f.latency["Right"].push_back(f.head_moves.back().latency_ms);
    program.Press(kLeft);
  }
  for (int i = 0; i < 3; ++i) program.Press(kRight);
  program.Press(kEsc, kModesMenu);
}

void MeasureRun(Driver& program, Figures& f) {
  program.Press(kEnter, kRunModesMenu);
  program.Press(kEnter, kSpeedBox);
  f.turns = program.PressAndFollow(kEnter, kRunQuiet);
  program.Press(kSpace, kModesMenu);
  program.Press(kEsc, kMainMenu);
  const Update farewell = program.Press(kEsc, kFarewell);
  f.program_exit = program.Session().WaitForExit(5s);
  f.farewell_ms = Milliseconds(Clock::now() - farewell.first);
}

// ESC under a terminal that speaks the progressive keyboard protocol: the program's question
// answered as such a terminal answers it, then ESC in the protocol's own form, in and out of
// the modes menu as above.
void MeasureProtocolEsc(const std::string& program_path, PtySession& echo, Figures& f) {
  constexpr std::string_view kQuery = "\x1b[?u\x1b[c", kPush = "\x1b[>1u", kEscForm = "\x1b[27u";
  Driver program(program_path);
  std::string written;
  const Clock::time_point give_up = Clock::now() + 5s;
  while (written.find(kQuery) == std::string::npos && Clock::now() < give_up) {
    const std::vector<Chunk> chunks = program.Session().ReadUntil(Clock::now() + 10ms);
    for (const Chunk& chunk : chunks) written += chunk.bytes;
    program.Absorb(chunks, kBlinkGap);
  }
  program.Session().Send("\x1b[?1u\x1b[?62;22c");
  program.ReadUntilShown(
      "ESC.", 10s, [&](const Chunk& chunk, const VirtualTerminal&) { written += chunk.bytes; });
  if (written.find(kPush) == std::string::npos)
    throw std::runtime_error("the program did not take the keyboard protocol");
  program.PressBytes(kEscForm, kMainMenu);
  for (int i = 0; i < kPresses; ++i) {
    program.Press(kEnter, kModesMenu);
    f.latency["ESC (protocol)"].push_back(program.PressBytes(kEscForm, kMainMenu).latency_ms);
  }
  f.floor["ESC (protocol)"] = RoundTrips(echo, std::string(kEscForm));
  const Update farewell = program.PressBytes(kEscForm, kFarewell);
  program.Session().WaitForExit(5s);
  f.answered_farewell_ms = Milliseconds(Clock::now() - farewell.first);
}

// The same keys while the program records the session (--record), each key wait flushing
// the recording: Down in the main menu and Right in the editor, then out by the farewell.
void MeasureRecording(const std::string& program_path, Figures& f) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/pm-bench-XXXXXX.cast";
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) throw std::runtime_error("no file for the recording");
  close(fd);
  {
    Driver program(program_path, {"--record=" + path});
    program.ReadUntilShown(kIntroPrompt, 10s, [](const Chunk&, const VirtualTerminal&) {});
    program.Press(kEsc, kMainMenu);
    for (int i = 0; i < 2 * kPresses; ++i)
      f.latency["Down (recording)"].push_back(program.Press(kDown).latency_ms);
    program.Press(kEnter, kModesMenu);
    program.Press(kDown);
    program.Press(kEnter, kEditor);
    program.Press(kDown);
    for (int i = 0; i < kPresses; ++i) {
      f.latency["Right (recording)"].push_back(program.Press(kRight).latency_ms);
      program.Press(kLeft);
    }
    program.Press(kEsc, kModesMenu);
    program.Press(kEsc, kMainMenu);
    program.Press(kEsc, kFarewell);
    f.recording_exit = program.Session().WaitForExit(5s);
  }
  std::FILE* cast = std::fopen(path.c_str(), "r");
  long size = 0;
  if (cast != nullptr && std::fseek(cast, 0, SEEK_END) == 0) size = std::ftell(cast);
  if (cast != nullptr) std::fclose(cast);
  std::remove(path.c_str());
  if (size <= 0) throw std::runtime_error("the recording came out empty");
}

// Items per second of the core's command benchmarks, from Google Benchmark's CSV output. Only
// those run: the CSV writer (1.7) aborts at a benchmark with counters the first had not.
std::map<std::string, double> CoreFigures(const std::string& core_bench) {
  std::map<std::string, double> out;
  FILE* pipe = popen(
      (core_bench + " --benchmark_format=csv '--benchmark_filter=^(ExecuteOnly|RunLoopIntoModel)$'"
                    " 2>/dev/null")
          .c_str(),
      "r");
  if (pipe == nullptr) throw std::runtime_error("the core benchmark did not start");
  char line[4096];
  int items_column = -1;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::vector<std::string> fields(1);
    for (const char* c = line; *c != '\0' && *c != '\n'; ++c) {
      if (*c == ',')
        fields.emplace_back();
      else
        fields.back().push_back(*c);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i] == "items_per_second") items_column = static_cast<int>(i);
    if (items_column < 0 || fields[0] == "name" || static_cast<int>(fields.size()) <= items_column)
      continue;
    std::string name = fields[0];
    std::erase(name, '"');
    out[name] = std::atof(fields[static_cast<std::size_t>(items_column)].c_str());
  }
  if (pclose(pipe) != 0) throw std::runtime_error(core_bench + " failed");
  for (const char* name : {"ExecuteOnly", "RunLoopIntoModel"})
    if (!out.contains(name)) throw std::runtime_error(core_bench + " gave no figure of " + name);
  return out;
}

Figures Measure(const std::string& program_path, const std::string& echo_path,
                const std::string& core_bench) {
  Figures f;
  PtySession echo(echo_path);
  const std::vector<Chunk> ready = echo.ReadBurst(5ms, 5s);
  if (ready.empty()) throw std::runtime_error("the echo program did not start");
  f.echo_first_byte_ms = Milliseconds(ready.front().at - echo.Started());

  Driver program(program_path);
  MeasureStart(program, f);
  MeasureIdle(program, echo, f);
  MeasureFloors(echo, program.Terminal().ApplicationCursorKeys(), f);
  MeasureMenus(program, f);
  MeasureEditor(program, f);
  MeasureRun(program, f);
  MeasureProtocolEsc(program_path, echo, f);
  MeasureRecording(program_path, f);
  f.floor["Down (recording)"] = f.floor.at("Down");
  f.floor["Right (recording)"] = f.floor.at("Right");
  kill(echo.Pid(), SIGTERM);
  f.echo_exit = echo.WaitForExit(5s);
  f.replay = ReplayOnModel(program.Keys());
  f.commands_per_second = CoreFigures(core_bench);
  return f;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM ECHO_PROGRAM CORE_BENCH\n", argv[0]);
    return 2;
  }
  try {
    if (bench::Quick()) std::puts("A quick run: a few repetitions each, the figures mean nothing.");
    const bench::Figures f = bench::Measure(argv[1], argv[2], argv[3]);
    bench::PrintReport(f);
    if (!f.replay.first_difference.empty() || f.replay.keys_compared == 0)
      throw std::runtime_error("the terminal's screens are not the program's model");
    if (f.program_exit.status != 0) throw std::runtime_error("the program did not exit with 0");
    if (f.recording_exit.status != 0)
      throw std::runtime_error("the program recording a session did not exit with 0");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "postmachine_bench: %s\n", e.what());
    return 1;
  }
}
