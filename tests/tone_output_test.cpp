#include "console/tone_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "machine/run_screen.h"
#include "shell/editor.h"
#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 1000;  // one millisecond

// The scripted console with real pauses and the real tone output.
class SoundingConsole : public test::ScriptedConsole {
 public:
  explicit SoundingConsole(ToneOutput& tone) : tone_(tone) {}
  void PauseMs(int ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ScriptedConsole::PauseMs(ms);
  }
  void StartTone(int hz) override {
    tone_.Start(hz);
    started_ = std::chrono::steady_clock::now();
    ScriptedConsole::StartTone(hz);
  }
  void StopTone() override {
    tone_.Stop();
    sounded_ = std::chrono::steady_clock::now() - started_;
    ScriptedConsole::StopTone();
  }
  // How long the last tone was on, by the clock: a busy machine sleeps longer than asked.
  double SoundedMs() const { return std::chrono::duration<double, std::milli>(sounded_).count(); }

 private:
  ToneOutput& tone_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration sounded_{};
};

double Goertzel(const std::vector<short>& x, std::size_t from, std::size_t to, double hz) {
  const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s0 = x[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

struct Recording {
  std::vector<short> samples;

  // Milliseconds whose level is well above silence, and where that sound begins and ends.
  int SoundingMs(std::size_t* first = nullptr, std::size_t* last = nullptr) const {
    int blocks = 0;
    for (std::size_t b = 0; b + kBlock <= samples.size(); b += kBlock) {
      double sum = 0;
      for (std::size_t i = b; i < b + kBlock; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
      if (std::sqrt(sum / kBlock) < 1000) continue;
      if (first && blocks == 0) *first = b;
      if (last) *last = b + kBlock;
      ++blocks;
    }
    return blocks;
  }
  // The strongest frequency of the sounding part: a coarse scan, then 1 Hz steps around it.
  double DominantHz() const {
    std::size_t first = 0, last = 0;
    SoundingMs(&first, &last);
    double best = 0, best_power = -1;
    const std::size_t coarse_end = std::min(last, first + kRate / 10);
    for (double hz = 100; hz <= 10000; hz += 10) {
      const double p = Goertzel(samples, first, coarse_end, hz);
      if (p > best_power) best_power = p, best = hz;
    }
    const double around = best;
    best_power = -1;
    for (double hz = around - 20; hz <= around + 20; hz += 1) {
      const double p = Goertzel(samples, first, last, hz);
      if (p > best_power) best_power = p, best = hz;
    }
    return best;
  }
};

// ALSA's default device becomes its file plugin over a null device: what is played lands in a
// file of raw samples.
struct Sound : testing::Test {
  fs::path dir;
  fs::path raw;

  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("postmachine-sound-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    raw = dir / "out.raw";
    std::ofstream(dir / "asound.conf") << "pcm.null { type null }\n"
                                          "pcm.!default { type file slave.pcm \"null\" file \""
                                       << raw.string() << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ALSA_CONFIG_PATH");
    fs::remove_all(dir);
  }
  Recording Recorded() const {
    Recording r;
    std::ifstream in(raw, std::ios::binary);
    short sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) r.samples.push_back(sample);
    return r;
  }
};

// The tone is what the program asked for: `hz`, on for its pause of `ms` and sounding exactly
// as long as it was on (`sounded_ms` by the clock, which a busy machine stretches).
void ExpectTone(const Recording& r, double hz, int ms, double sounded_ms) {
  EXPECT_GE(sounded_ms, ms) << "the tone was stopped before its pause was over";
  std::size_t first = 0, last = 0;
  const int sounding = r.SoundingMs(&first, &last);
  EXPECT_NEAR(sounding, sounded_ms, std::max(10.0, sounded_ms * 0.05)) << "sounding length in ms";
  EXPECT_NEAR(r.DominantHz(), hz, hz * 0.01);
  EXPECT_EQ(static_cast<int>((last - first) / kBlock), sounding) << "one unbroken tone";
  for (std::size_t i = last + 4 * kBlock; i < r.samples.size(); ++i)
    ASSERT_LT(std::abs(r.samples[i]), 50) << "silence after the stop, sample " << i;
}

TEST_F(Sound, FaultPathSoundsTwoThousandHertzForOneSecond) {
  double sounded_ms = 0;
  {
    ToneOutput tone;
    SoundingConsole con(tone);
    MachineState st;
    Context ctx{con, st};
    test::SetMarks(st, {0});
    st.WorkOp[1] = OpMark;
    st.WorkNext[1] = 2;
    st.CurCmd = 1;
    con.Press({'k'});
    EXPECT_FALSE(ExecuteCommand(ctx));
    EXPECT_TRUE(st.RunError);
    EXPECT_FALSE(tone.Failed());
    sounded_ms = con.SoundedMs();
  }
  ExpectTone(Recorded(), 2000, 1000, sounded_ms);
}

TEST_F(Sound, EditorRefusalSoundsFifteenHundredHertzForAFifthOfASecond) {
  double sounded_ms = 0;
  {
    ToneOutput tone;
    SoundingConsole con(tone);
    MachineState st;
    Context ctx{con, st};
    con.Press({test::kUp, test::kEsc});
    EditInitialData(ctx);
    EXPECT_FALSE(tone.Failed());
    sounded_ms = con.SoundedMs();
  }
  ExpectTone(Recorded(), 1500, 200, sounded_ms);
}

TEST_F(Sound, FrequenciesOutsideHearingAreSilence) {
  {
    ToneOutput tone;
    for (int hz : {0, -5, 20001, 1 << 30}) {
      tone.Start(hz);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      tone.Stop();
    }
    EXPECT_FALSE(tone.TakeMissedTone());
  }
  EXPECT_EQ(Recorded().SoundingMs(), 0);
}

TEST_F(Sound, NewToneReplacesASoundingOne) {
  std::chrono::steady_clock::duration on{};
  {
    ToneOutput tone;
    tone.Start(1500);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tone.Start(2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tone.Stop();
    on = std::chrono::steady_clock::now() - started;
  }
  // One unbroken sound from the first start to the stop, as long as that took by the clock.
  const double on_ms = std::chrono::duration<double, std::milli>(on).count();
  EXPECT_NEAR(Recorded().SoundingMs(), on_ms, std::max(20.0, on_ms * 0.05));
}

TEST(SoundDevice, MissingDeviceFallsBackToTheBellOnceAndForAll) {
  ToneOutput tone("no_such_device_here");
  tone.Start(2000);
  for (int i = 0; i < 200 && !tone.Failed(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  tone.Stop();
  EXPECT_TRUE(tone.Failed());
  EXPECT_TRUE(tone.TakeMissedTone()) << "the tone that went unheard is the bell's";
  EXPECT_FALSE(tone.TakeMissedTone());
  tone.Start(1500);  // no new attempt
  EXPECT_FALSE(tone.TakeMissedTone());
}

std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    ids.insert(task.path().filename().string());
  return ids;
}

// The signals a thread holds back, from the SigBlk line of its status.
unsigned long long BlockedSignals(const std::string& thread) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  ADD_FAILURE() << "no SigBlk for thread " << thread;
  return 0;
}

// The writer must leave the terminal's signals to the main thread, whose wait lets them in:
// one it took would set the console's flags behind the main thread's back and wake nothing.
TEST(SoundDevice, TheWriterTakesNoSignals) {
  const std::set<std::string> before = Threads();
  ToneOutput tone("no_such_device_here");
  int writers = 0;
  for (const std::string& thread : Threads()) {
    if (before.count(thread) != 0) continue;
    ++writers;
    const unsigned long long blocked = BlockedSignals(thread);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT, SIGTSTP, SIGWINCH})
      EXPECT_NE(blocked & (1ULL << (signal - 1)), 0U)
          << "thread " << thread << " takes signal " << signal;
  }
  EXPECT_GE(writers, 1);
}

}  // namespace
}  // namespace pm
