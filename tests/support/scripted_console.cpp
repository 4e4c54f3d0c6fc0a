#include "support/scripted_console.h"

#include <algorithm>

#include "console/cp866.h"

namespace pm::test {

ScriptedConsole& ScriptedConsole::At(long ms) {
  next_key_ms_ = ms;
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(Key key) {
  keys_.push_back({key.first, next_key_ms_});
  if (key.scan >= 0) keys_.push_back({static_cast<std::uint8_t>(key.scan), next_key_ms_});
  last_key_ms_ = std::max(last_key_ms_, next_key_ms_);
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(std::initializer_list<Key> keys) {
  for (Key k : keys) Press(k);
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view bytes) {
  for (char b : bytes) Press(Key{static_cast<std::uint8_t>(b)});
  return *this;
}

void ScriptedConsole::Record(WaitKind kind, int ms) {
  waits_.push_back({kind, now_ms_, ms, Screen()});
}

void ScriptedConsole::EndIfIdle() {
  if (keys_.empty() && now_ms_ > last_key_ms_ + idle_limit_ms_) throw ScriptEnded();
}

std::uint8_t ScriptedConsole::WaitKey() {
  Record(WaitKind::Key, 0);
  if (keys_.empty()) throw ScriptEnded();
  const Queued key = keys_.front();
  keys_.pop_front();
  now_ms_ = std::max(now_ms_, key.at_ms);
  return key.byte;
}

bool ScriptedConsole::KeyWaiting() {
  EndIfIdle();
  return !keys_.empty() && keys_.front().at_ms <= now_ms_;
}

void ScriptedConsole::PauseMs(int ms) {
  Record(WaitKind::Pause, ms);
  now_ms_ += ms;
  EndIfIdle();
}

void ScriptedConsole::StartTone(int hz) { tones_.push_back({hz, now_ms_}); }

void ScriptedConsole::StopTone() {
  if (!tones_.empty() && tones_.back().length_ms < 0)
    tones_.back().length_ms = now_ms_ - tones_.back().start_ms;
}

std::vector<const ScriptedConsole::Wait*> ScriptedConsole::KeyWaits() const {
  std::vector<const Wait*> out;
  for (const Wait& w : waits_)
    if (w.kind == WaitKind::Key) out.push_back(&w);
  return out;
}

std::string RowText(const TextScreen& screen, int row) {
  std::string out;
  for (int column = 1; column <= kScreenColumns; ++column)
    AppendUtf8(out, GlyphOf(screen.At(column, row).byte));
  return out;
}

std::string Padded(std::string_view utf8, std::size_t columns) {
  std::size_t glyphs = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++glyphs;
  std::string out(utf8);
  if (glyphs < columns) out.append(columns - glyphs, ' ');
  return out;
}

int Fg(const TextScreen& screen, int column, int row) {
  return screen.At(column, row).attr & 0x0F;
}

int Bg(const TextScreen& screen, int column, int row) {
  return (screen.At(column, row).attr >> 4) & 0x07;
}

bool Blinks(const TextScreen& screen, int column, int row) {
  return (screen.At(column, row).attr & kBlinkBit) != 0;
}

}  // namespace pm::test
