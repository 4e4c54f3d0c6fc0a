#include "console/tone_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kRate = 48000;
constexpr int kLeadFrames = kRate * 5 / 1000;  // written ahead of the clock
constexpr int kFadeFrames = kRate * 3 / 1000;  // at both ends, against clicks
constexpr unsigned kLatencyUs = 30000;
constexpr double kAmplitude = 0.3 * 32767;
constexpr auto kWriterTick = std::chrono::milliseconds(2);
constexpr auto kCloseWait = std::chrono::milliseconds(200);

// The writer, and every thread the sound library starts from it, takes no signal: they all
// belong to the main thread, whose wait for input lets them in. A fault still reaches its
// handler (a blocked fault would kill the program with no report).
template <typename Body>
std::thread StartWithoutSignals(Body body) {
  sigset_t none, before;
  sigfillset(&none);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&none, fault);
  pthread_sigmask(SIG_BLOCK, &none, &before);
  struct Restore {
    sigset_t mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};
  return std::thread(std::move(body));
}

// ALSA reports what it cannot find on stderr, which is the terminal the program draws on.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct ToneOutput::Shared {
  explicit Shared(std::string name) : device(std::move(name)) {}

  const std::string device;
  std::mutex mutex;
  std::condition_variable wake;
  bool sounding = false;
  int hz = 0;
  unsigned generation = 0;  // one for every Start, so a new tone restarts the writer
  bool quit = false;
  bool failed = false;
  bool missed = false;
  bool finished = false;

  snd_pcm_t* pcm = nullptr;  // the writer's alone
  double phase = 0;

  void Run();
  bool Open();
  void Close();
  void Play(int tone_hz, unsigned tone_generation);
  bool Write(const std::vector<short>& frames);
  std::vector<short> Samples(int tone_hz, long count, long fade_in_from, bool fade_out);
  bool StillSounding(unsigned tone_generation);
  void Fail();
};

bool ToneOutput::Shared::Open() {
  snd_lib_error_set_handler(IgnoreAlsaError);
  snd_pcm_t* handle = nullptr;
  if (snd_pcm_open(&handle, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  snd_pcm_sw_params_t* sw = nullptr;
  bool ok = snd_pcm_set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               kRate, 1, kLatencyUs) == 0 &&
            snd_pcm_sw_params_malloc(&sw) == 0;
  // Playing starts as soon as the lead is written, not once the whole buffer is full.
  if (ok) {
    ok = snd_pcm_sw_params_current(handle, sw) == 0 &&
         snd_pcm_sw_params_set_start_threshold(handle, sw, kLeadFrames) == 0 &&
         snd_pcm_sw_params(handle, sw) == 0;
    snd_pcm_sw_params_free(sw);
  }
  if (!ok) {
    snd_pcm_close(handle);
    return false;
  }
  pcm = handle;
  return true;
}

void ToneOutput::Shared::Close() {
  if (pcm != nullptr) snd_pcm_close(pcm);
  pcm = nullptr;
}

void ToneOutput::Shared::Fail() {
  Close();
  std::lock_guard lock(mutex);
  failed = true;
  missed = true;
  sounding = false;
}

bool ToneOutput::Shared::Write(const std::vector<short>& frames) {
  std::size_t done = 0;
  while (done < frames.size()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, frames.data() + done, frames.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
      return false;  // the device is gone
    }
  }
  return true;
}

// `count` frames of the tone, continuing its phase; the first frames rise while the tone is
// younger than the fade, or all of them fall to silence for the fade-out.
std::vector<short> ToneOutput::Shared::Samples(int tone_hz, long count, long fade_in_from,
                                               bool fade_out) {
  std::vector<short> out(static_cast<std::size_t>(count));
  const double step = 2 * std::numbers::pi * tone_hz / kRate;
  for (long i = 0; i < count; ++i) {
    double gain = 1;
    if (fade_out) gain = 1.0 - static_cast<double>(i + 1) / static_cast<double>(count);
    const long age = fade_in_from + i;
    if (!fade_out && age < kFadeFrames) gain = static_cast<double>(age) / kFadeFrames;
    out[static_cast<std::size_t>(i)] =
        static_cast<short>(std::lround(kAmplitude * gain * std::sin(phase)));
    phase = std::fmod(phase + step, 2 * std::numbers::pi);
  }
  return out;
}

bool ToneOutput::Shared::StillSounding(unsigned tone_generation) {
  std::unique_lock lock(mutex);
  wake.wait_for(lock, kWriterTick,
                [&] { return quit || generation != tone_generation || !sounding; });
  return !quit && sounding && generation == tone_generation;
}

// Writes the tone paced by the clock: what has been handed over always matches the time
// since the tone began, so a device that takes samples as fast as they come records what a
// listener would hear.
void ToneOutput::Shared::Play(int tone_hz, unsigned tone_generation) {
  if (snd_pcm_prepare(pcm) < 0) return Fail();
  phase = 0;
  const auto begun = Clock::now();
  long written = 0;
  do {
    const auto elapsed = std::chrono::duration<double>(Clock::now() - begun).count();
    const long due = std::max<long>(kLeadFrames, std::lround(elapsed * kRate));
    if (due > written) {
      if (!Write(Samples(tone_hz, due - written, written, false))) return Fail();
      written = due;
    }
  } while (StillSounding(tone_generation));
  if (!Write(Samples(tone_hz, kFadeFrames, 0, true))) return Fail();
  snd_pcm_drain(pcm);
}

void ToneOutput::Shared::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return quit || sounding; });
    if (quit) break;
    const int tone_hz = hz;
    const unsigned tone_generation = generation;
    lock.unlock();
    if (pcm != nullptr || Open()) {
      Play(tone_hz, tone_generation);
    } else {
      Fail();
    }
    lock.lock();
    if (generation == tone_generation) sounding = false;
  }
  Close();
  finished = true;
  wake.notify_all();
}

ToneOutput::ToneOutput(std::string device)
    : shared_(std::make_shared<Shared>(std::move(device))),
      writer_(StartWithoutSignals([shared = shared_] { shared->Run(); })) {}

// A writer stuck in a device that does not answer is left behind rather than waited for.
ToneOutput::~ToneOutput() {
  {
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->wake.notify_all();
    shared_->wake.wait_for(lock, kCloseWait, [&] { return shared_->finished; });
  }
  if (shared_->finished)
    writer_.join();
  else
    writer_.detach();
}

void ToneOutput::Start(int hz) {
  if (hz < kLowestHz || hz > kHighestHz) return;
  std::lock_guard lock(shared_->mutex);
  if (shared_->failed) return;
  shared_->hz = hz;
  shared_->sounding = true;
  ++shared_->generation;
  shared_->wake.notify_all();
}

void ToneOutput::Stop() {
  std::lock_guard lock(shared_->mutex);
  shared_->sounding = false;
  shared_->wake.notify_all();
}

bool ToneOutput::Failed() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->failed;
}

bool ToneOutput::TakeMissedTone() {
  std::lock_guard lock(shared_->mutex);
  const bool missed = shared_->missed;
  shared_->missed = false;
  return missed;
}

}  // namespace pm
