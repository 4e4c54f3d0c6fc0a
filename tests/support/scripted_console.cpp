/*
 * Plays a script of keys and clicks against a virtual clock, and reads the screen back as text and
 * colours. At sets the arrival time that later Press, Type and Click calls stamp on their queue
 * entries; WaitKey, KeyWaiting and PauseMs then use up the queue or move the clock. Entries are
 * served in the order they were queued, so an early time behind a later one waits its turn.
 */
#include "support/scripted_console.h"

#include <algorithm>

#include "platform/cp866.h"
#include "shell/pointer.h"

namespace pm::test {

ScriptedConsole::ScriptedConsole() {
  SetClickMeaning(KeysForClick);
}

ScriptedConsole& ScriptedConsole::Click(int column, int row) {
  // The byte 0 is only a filler; rows count from 1, which leaves click_row 0 free to mean a key.
  keys_.push_back({0, next_key_ms_, column, row});
  last_key_ms_ = std::max(last_key_ms_, next_key_ms_);
  return *this;
}

ScriptedConsole& ScriptedConsole::At(long ms) {
  next_key_ms_ = ms;
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(Key key) {
  keys_.push_back({key.first, next_key_ms_});
  // Such a key takes two entries and so two WaitKey calls: F1 arrives as 0, then its scan code.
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
  if (!record_waits_) return;
  waits_.push_back({kind, now_ms_, ms, record_screens_ ? Screen() : TextScreen{}});
}

void ScriptedConsole::EndIfIdle() {
  // With the last key at 500 ms and the limit at 30000, the clock may reach 30500; at 30501 the
  // script ends.
  if (keys_.empty() && now_ms_ > last_key_ms_ + idle_limit_ms_) throw ScriptEnded();
}

std::uint8_t ScriptedConsole::WaitKey() {
  // The wait is logged and the hook called before the clock moves to the key, so both see the
  // moment the wait began.
  Record(WaitKind::Key, 0);
  if (on_key_wait) on_key_wait();
  for (;;) {
    if (keys_.empty()) throw ScriptEnded();
    const Queued key = keys_.front();
    keys_.pop_front();
    // A key typed ahead does not turn the clock back: one due at 500 ms and taken at 700 leaves it
    // at 700.
    now_ms_ = std::max(now_ms_, key.at_ms);
    if (key.click_row == 0) return key.byte;
    const std::string keys = MeaningOfClick(key.click_column, key.click_row);
    // Pushing to the front in reverse keeps the order: for "ab", b goes in first and a ahead of
    // it. A click that means no keys adds nothing, and the loop takes the next entry.
    for (auto b = keys.rbegin(); b != keys.rend(); ++b)
      keys_.push_front({static_cast<std::uint8_t>(*b), key.at_ms});
  }
}

void ScriptedConsole::DropClicksDue() {
  while (!keys_.empty() && keys_.front().click_row != 0 && keys_.front().at_ms <= now_ms_)
    keys_.pop_front();
}

bool ScriptedConsole::KeyWaiting() {
  EndIfIdle();
  DropClicksDue();
  return !keys_.empty() && keys_.front().at_ms <= now_ms_;
}

void ScriptedConsole::PauseMs(int ms) {
  Record(WaitKind::Pause, ms);
  now_ms_ += ms;
  EndIfIdle();
}

void ScriptedConsole::StartTone(int hz) {
  tones_.push_back({hz, now_ms_});
}

void ScriptedConsole::StopTone() {
  // A negative length marks a tone still sounding, so a repeated stop leaves the measured length
  // alone.
  if (!tones_.empty() && tones_.back().length_ms < 0)
    tones_.back().length_ms = now_ms_ - tones_.back().start_ms;
}

// The pointers lead into waits_, so they hold only until another wait is logged.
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
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts glyphs, not bytes.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++glyphs;
  std::string out(utf8);
  if (glyphs < columns) out.append(columns - glyphs, ' ');
  return out;
}

std::string Compose(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::u32string row(kScreenColumns, U' ');
  for (const auto& [column, utf8] : pieces) {
    std::size_t at = static_cast<std::size_t>(column - 1);
    std::size_t i = 0;
    while (i < utf8.size() && at < row.size()) {
      const unsigned char lead = static_cast<unsigned char>(utf8[i]);
      // The lead byte tells how many bytes follow, so pieces must hold whole sequences. For E2 88
      // 92, extra is 2, the lead gives 2, and the loop builds 0x88, then 0x2212.
      const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
      char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
      i += static_cast<std::size_t>(extra) + 1;
      row[at++] = c;
    }
  }
  std::string out;
  for (char32_t c : row) AppendUtf8(out, c);
  return out;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

int Fg(const TextScreen& screen, int column, int row) {
  return screen.At(column, row).attr & 0x0F;
}

int Bg(const TextScreen& screen, int column, int row) {
  // The mask drops the top bit: 0x9E gives background 1, just as 0x1E does.
  return (screen.At(column, row).attr >> 4) & 0x07;
}

bool Blinks(const TextScreen& screen, int column, int row) {
  return (screen.At(column, row).attr & kBlinkBit) != 0;
}

}  // namespace pm::test
