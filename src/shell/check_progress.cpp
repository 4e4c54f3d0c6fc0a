/*
 * Keeps the state behind a one-line progress display and turns it into text. The grading threads
 * report through Started and Finished, which change running_, done_ and last_done_ under mutex_.
 * line_ calls back into Text, which takes the same lock, estimates the remaining time with
 * SecondsLeft and has ProgressText fit the result to the width. Begin has to come first, since it
 * sizes running_.
 */
#include "shell/check_progress.h"

#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte Cyrillic letter
// counts once.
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
  // A character is passed when the byte after it starts another one. At the last byte text[i + 1]
  // is the string's terminating null, which counts as a start.
  for (; i < text.size() && skip > 0; ++i)
    if ((static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) --skip;
  return text.substr(i);
}

std::string Duration(double seconds) {
  // Rounded up, so 0.2 seconds still shows as 0:01; 3725 seconds give 1:02:05.
  const long long all = static_cast<long long>(std::ceil(seconds));
  const long long h = all / 3600, m = all / 60 % 60, s = all % 60;
  return h > 0 ? Format("%lld:%02lld:%02lld", h, m, s) : Format("%lld:%02lld", m, s);
}

}  // namespace

double SecondsLeft(std::size_t done, std::size_t all, double at_last, double now) {
  if (done == 0 || done >= all) return -1;
  // With 4 of 10 files done at 8 seconds, the other 6 should take 12; at 10 seconds, 10 are left.
  // A file slower than the pace holds the result at 0.
  const double left = at_last / static_cast<double>(done) * static_cast<double>(all - done);
  return std::max(0.0, left - (now - at_last));
}

std::string ProgressText(std::size_t done, std::size_t all, const std::string& file,
                         double seconds_left, std::size_t columns) {
  const std::string count = seconds_left < 0 ? Format(_("files graded: %zu of %zu"), done, all)
                                             : Format(_("files graded: %zu of %zu, about %s left"),
                                                      done, all, Duration(seconds_left).c_str());
  const std::string head = "postmachine: " + count;
  const std::string name = PrintableFileName(file);
  // The 2 is for ": "; the 4 below is for "..." and at least one character of the name.
  const std::size_t used = Characters(head) + 2;
  if (file.empty() || used + 4 > columns) return CutTo(head, columns);
  if (used + Characters(name) <= columns) return head + ": " + name;
  return head + ": ..." + TailOf(name, columns - used - 3);
}

TerminalProgress::TerminalProgress(int fd, const std::vector<std::string>& files)
    : files_(files),
      line_(fd, [this](double seconds, std::size_t columns) { return Text(seconds, columns); }) {}

void TerminalProgress::Begin(std::size_t files) {
  {
    // The lock is released before line_ starts, since the line's callback, Text, takes it too.
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.assign(files, false);
  }
  line_.Start();
}

void TerminalProgress::Started(std::size_t index) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (index < running_.size()) running_[index] = true;
}

void TerminalProgress::Finished(std::size_t index) {
  // line_ is asked before mutex_ is taken, so it is not called under the lock that Text needs.
  const double now = line_.Seconds();
  const std::lock_guard<std::mutex> lock(mutex_);
  if (index < running_.size()) running_[index] = false;
  ++done_;
  last_done_ = now;
}

void TerminalProgress::End() {
  line_.Stop();
}

std::string TerminalProgress::Text(double seconds, std::size_t columns) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The first file still being graded: the one the end waits for longest.
  std::string file;
  for (std::size_t i = 0; i < running_.size() && i < files_.size(); ++i)
    if (running_[i]) {
      file = files_[i];
      break;
    }
  return ProgressText(done_, running_.size(), file,
                      SecondsLeft(done_, running_.size(), last_done_, seconds), columns);
}

}  // namespace pm
