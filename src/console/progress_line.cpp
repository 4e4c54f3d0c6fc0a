#include "console/progress_line.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <system_error>

#include "platform/locale_charset.h"
#include "platform/output_file.h"

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;

// Shown only when the work lasts longer than this; redrawn this often.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(200);

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// One column short of the width: a line that fills it would leave the cursor past it.
std::size_t Columns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1u : 79u;
}

}  // namespace

ProgressLine::ProgressLine(int fd, Text text) : fd_(fd), text_(std::move(text)) {}

ProgressLine::~ProgressLine() {
  Stop();
}

void ProgressLine::Start() {
  const std::lock_guard<std::mutex> lock(mutex_);
  started_ = Clock::now();
  try {
    drawer_ = std::thread(&ProgressLine::Draw, this);
  } catch (const std::system_error&) {
    // No thread for it: the work goes on without a progress line.
  }
}

double ProgressLine::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - started_).count();
}

void ProgressLine::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
  if (shown_ > 0) WriteAll(fd_, "\r" + std::string(std::min(shown_, Columns(fd_)), ' ') + "\r");
  shown_ = 0;
}

void ProgressLine::Draw() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_until(lock, started_ + kQuietStart, [this] { return stopped_; })) return;
  std::string last;
  while (!stopped_) {
    lock.unlock();
    // Written unlocked: a terminal that holds its output (Ctrl+S) holds up no one but this.
    const std::size_t columns = Columns(fd_);
    const std::string line = text_(Seconds(), columns);
    if (line != last) {
      const std::size_t width = Characters(line), before = std::min(shown_, columns);
      // Blanks over what is left of a longer line before.
      WriteAll(fd_,
               "\r" + ToLocaleText(line) + std::string(before > width ? before - width : 0, ' '));
      shown_ = std::min(std::max(shown_, width), columns);
      last = line;
    }
    lock.lock();
    wake_.wait_for(lock, kRedraw, [this] { return stopped_; });
  }
}

}  // namespace pm
