#include "shell/check_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "platform/output_file.h"
#include "platform/printable.h"

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;

// Shown only when the grading lasts longer than this; redrawn this often.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(200);

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first `most` characters of `text`.
std::string CutTo(const std::string& text, std::size_t most) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == most)
      return text.substr(0, i);
  return text;
}

// The last `most` characters of `text`.
std::string TailOf(const std::string& text, std::size_t most) {
  const std::size_t all = Characters(text);
  std::size_t skip = all > most ? all - most : 0, i = 0;
  for (; i < text.size() && skip > 0; ++i)
    if ((static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) --skip;
  return text.substr(i);
}

std::string Duration(double seconds) {
  const long long all = static_cast<long long>(std::ceil(seconds));
  const long long h = all / 3600, m = all / 60 % 60, s = all % 60;
  return h > 0 ? Format("%lld:%02lld:%02lld", h, m, s) : Format("%lld:%02lld", m, s);
}

std::size_t Columns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

}  // namespace

double SecondsLeft(std::size_t done, std::size_t all, double at_last, double now) {
  if (done == 0 || done >= all) return -1;
  const double left = at_last / static_cast<double>(done) * static_cast<double>(all - done);
  return std::max(0.0, left - (now - at_last));
}

std::string ProgressText(std::size_t done, std::size_t all, const std::string& file,
                         double seconds_left, std::size_t columns) {
  const std::string count = seconds_left < 0 ? Format(_("files graded: %zu of %zu"), done, all)
                                             : Format(_("files graded: %zu of %zu, about %s left"),
                                                      done, all, Duration(seconds_left).c_str());
  const std::string head = "postmachine: " + count;
  const std::string name = Printable(file);
  const std::size_t used = Characters(head) + 2;
  if (file.empty() || used + 4 > columns) return CutTo(head, columns);
  // A long name loses its start: the end of a path is the file's own name.
  if (used + Characters(name) <= columns) return head + ": " + name;
  return head + ": ..." + TailOf(name, columns - used - 3);
}

TerminalProgress::TerminalProgress(int fd, const std::vector<std::string>& files)
    : fd_(fd), files_(files) {}

TerminalProgress::~TerminalProgress() {
  End();
}

void TerminalProgress::Begin(std::size_t files) {
  const std::lock_guard<std::mutex> lock(mutex_);
  running_.assign(files, false);
  begun_ = Clock::now();
  try {
    shower_ = std::thread(&TerminalProgress::Show, this);
  } catch (const std::system_error&) {
    // No thread for it: the grading goes on without a progress line.
  }
}

void TerminalProgress::Started(std::size_t index) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (index < running_.size()) running_[index] = true;
}

void TerminalProgress::Finished(std::size_t index) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (index < running_.size()) running_[index] = false;
  ++done_;
  last_done_ = Clock::now();
}

void TerminalProgress::End() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  wake_.notify_all();
  if (shower_.joinable()) shower_.join();
  if (shown_ > 0) WriteAll(fd_, "\r" + std::string(std::min(shown_, Columns(fd_) - 1), ' ') + "\r");
  shown_ = 0;
}

void TerminalProgress::Show() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_until(lock, begun_ + kQuietStart, [this] { return ended_; })) return;
  std::string last;
  while (!ended_) {
    // The first file still being graded: the one the end waits for longest.
    std::string file;
    for (std::size_t i = 0; i < running_.size() && i < files_.size(); ++i)
      if (running_[i]) {
        file = files_[i];
        break;
      }
    const auto since = [this](Clock::time_point t) {
      return std::chrono::duration<double>(t - begun_).count();
    };
    const double left = SecondsLeft(done_, running_.size(), since(last_done_), since(Clock::now()));
    const std::size_t done = done_, all = running_.size();
    lock.unlock();
    // One column short of the width: a line that fills it would leave the cursor past it.
    const std::size_t columns = Columns(fd_) - 1;
    const std::string line = ProgressText(done, all, file, left, columns);
    if (line != last) {
      const std::size_t width = Characters(line);
      // Blanks over what is left of a longer line before.
      const std::size_t rest =
          std::min(shown_, columns) > width ? std::min(shown_, columns) - width : 0;
      WriteAll(fd_, "\r" + line + std::string(rest, ' '));
      shown_ = std::min(std::max(shown_, width), columns);
      last = line;
    }
    lock.lock();
    wake_.wait_for(lock, kRedraw, [this] { return ended_; });
  }
}

}  // namespace pm
