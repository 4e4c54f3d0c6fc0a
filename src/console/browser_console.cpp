#include "console/browser_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/keys.h"
#include "platform/cp866.h"

// The page's side of each operation (web/screen.js).
// clang-format off
// The changed cells of one flush, three numbers each (index, code point, attribute), in one
// call: a call out of the WebAssembly per cell cost more than drawing the cell.
EM_JS(void, JsDrawCells, (const int* changes, int count), {
  PostMachinePage.drawCells(HEAP32.subarray(changes >> 2, (changes >> 2) + count * 3));
});
EM_JS(void, JsPlaceCursor, (int index), { PostMachinePage.placeCursor(index); });
EM_JS(int, JsTakeKey, (), { return PostMachinePage.takeKey(); });
EM_JS(void, JsDropKeys, (), { PostMachinePage.dropKeys(); });
EM_JS(void, JsStartTone, (int hz), { PostMachinePage.startTone(hz); });
EM_JS(void, JsStopTone, (), { PostMachinePage.stopTone(); });
EM_JS(void, JsBeep, (), { PostMachinePage.beep(); });
EM_JS(void, JsSetKeyLimits, (int typed, int pasted), {
  PostMachinePage.setKeyLimits(typed, pasted);
});
EM_JS(void, JsShowEnded, (const char* fault), {
  PostMachinePage.showEnded(UTF8ToString(fault));
});
EM_JS(void, JsHideEnded, (), { PostMachinePage.hideEnded(); });
EM_JS(void, JsReadingNumber, (int reading), { PostMachinePage.readingNumber(reading !== 0); });
EM_JS(void, JsMessageShown, (int row), { PostMachinePage.messageShown(row); });
EM_JS(void, JsTapeShown, (const char* said), { PostMachinePage.tapeShown(UTF8ToString(said)); });
// The page's clock in milliseconds, the one its waits keep.
EM_JS(double, JsNow, (), { return PostMachinePage.now(); });
// Returns after `ms` milliseconds (-1: no limit) or, with `until_key`, as soon as
// a key is queued, whichever comes first; meanwhile the browser runs, paints and takes keys.
EM_ASYNC_JS(void, JsWait, (int ms, int until_key), {
  await new Promise(resolve => PostMachinePage.wait(ms, until_key !== 0, resolve));
});
// Whether the page has asked for a fresh start since it was last asked; asking clears it.
EM_JS(int, JsTakeRestart, (), { return PostMachinePage.takeRestart() ? 1 : 0; });
// clang-format on

namespace pm {

namespace {

// How the page hands over a key: a Unicode code point for a character (and for Enter, ESC,
// Backspace and Tab as their control codes), or kScanFlag plus the PC scan code for a key
// without a character; kNoKey when the queue is empty.
constexpr int kNoKey = -1;
constexpr int kScanFlag = 0x200000;
// A click or a tap on a cell (web/pointer.js): kClickFlag + row * 256 + column, 1-based.
constexpr int kClickFlag = 0x400000;
constexpr int kWaitForever = -1;
// A browser wakes a timer late by up to a frame or so; pauses in a row make up for that
// lateness, so ten pauses of 10 ms take 100 ms. A longer lag (a hidden tab, a busy machine)
// is not made up: the program goes on at its pace from where it is.
constexpr double kMaxMadeUpMs = 100;

}  // namespace

// The page bounds the keys typed ahead and a paste as the terminal does.
BrowserConsole::BrowserConsole() {
  JsSetKeyLimits(static_cast<int>(kMaxTypedAheadKeys), static_cast<int>(kMaxPasteKeys));
}

BrowserConsole::~BrowserConsole() {
  JsStopTone();
}

std::uint8_t BrowserConsole::WaitKey() {
  pausing_ = false;
  BeginTurn(true);
  Flush();
  if (recorder_) recorder_->KeyWait(Seconds(), Screen());
  if (replay_) ReplayKeyWait();
  TakeTypedKeys(true);
  while (keys_.empty()) {
    WaitOnPage(kWaitForever, true);
    TakeTypedKeys(true);
  }
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

// Polls without giving the browser a turn: every caller pauses or waits for a key right
// after, and that is where new keys come in.
bool BrowserConsole::KeyWaiting() {
  BeginTurn(false);
  Flush();
  TakeTypedKeys(false);
  return !keys_.empty();
}

void BrowserConsole::PauseMs(int ms) {
  BeginTurn(false);
  Flush();
  if (recorder_) recorder_->Pause(Seconds(), Screen());
  if (replay_) return ReplayPause(ms);
  const double now = JsNow();
  if (!pausing_ || now - pause_end_ms_ > kMaxMadeUpMs) pause_end_ms_ = now;
  pause_end_ms_ += ms;
  pausing_ = true;
  WaitOnPage(static_cast<int>(std::ceil(std::max(0.0, pause_end_ms_ - now))), false);
  // A key typed during the pause came during this turn, as a terminal's console reads it; a
  // click in a pause was aimed at a screen that may change now.
  TakeTypedKeys(false);
}

void BrowserConsole::StartTone(int hz) {
  if (FastForward()) return;  // a replay's jump passes over the tones too
  JsStartTone(hz);
}

void BrowserConsole::StopTone() {
  JsStopTone();
}

void BrowserConsole::ReadingNumber(bool reading) {
  JsReadingNumber(reading ? 1 : 0);
}

void BrowserConsole::MessageShown() {
  Flush();
  JsMessageShown(Screen().CursorRow() - 1);
}

void BrowserConsole::TapeShown(const TapePlace& place, PlaceWords words) {
  Flush();
  JsTapeShown(words(place).c_str());
}

void BrowserConsole::Beep() {
  JsBeep();
}

void BrowserConsole::Flush() {
  if (FastForward()) return;
  if (recorder_) RecordScreen();
  const TextScreen::Cells& cells = Screen().AllCells();
  changes_.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (shown_valid_ && cells[i] == shown_[i]) continue;
    changes_.push_back(static_cast<int>(i));
    changes_.push_back(static_cast<int>(GlyphOf(cells[i].byte)));
    changes_.push_back(cells[i].attr);
  }
  if (!changes_.empty()) JsDrawCells(changes_.data(), static_cast<int>(changes_.size() / 3));
  shown_ = cells;
  shown_valid_ = true;
  const int cursor = (Screen().CursorRow() - 1) * kScreenColumns + (Screen().CursorColumn() - 1);
  if (cursor != shown_cursor_) JsPlaceCursor(cursor);
  shown_cursor_ = cursor;
}

void BrowserConsole::AwaitRestart(std::string_view fault) {
  Flush();
  recorder_ = nullptr;
  replay_ = nullptr;
  JsStopTone();
  JsShowEnded(std::string(fault).c_str());
  JsDropKeys();
  keys_.clear();
  any_click_a_key_ = true;  // the page offers the start again to a tap as to a key
  WaitKey();
  any_click_a_key_ = false;
  JsHideEnded();
}

void BrowserConsole::WaitOnPage(int ms, bool until_key) {
  JsWait(ms, until_key ? 1 : 0);
  if (JsTakeRestart() != 0) throw RestartWanted{};
}

// A click means its keys only while the program blocks for a key with none waiting: the
// screen shown is then the one clicked on. Anywhere else it is nothing, as on a terminal.
void BrowserConsole::TakeTypedKeys(bool waiting_key) {
  // In a replay the keys are the recording's; the page's keyboard steers the replay.
  if (replay_) return JsDropKeys();
  const std::size_t before = keys_.size();
  for (int key = JsTakeKey(); key != kNoKey; key = JsTakeKey()) {
    if ((key & kClickFlag) != 0) {
      if (!waiting_key || !keys_.empty()) continue;
      const std::string keys =
          any_click_a_key_ ? std::string(1, ' ') : MeaningOfClick(key & 0xFF, (key >> 8) & 0xFF);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    if ((key & kScanFlag) != 0) {
      keys_.push_back(0);
      keys_.push_back(static_cast<std::uint8_t>(key & 0xFF));
      continue;
    }
    // Below 0x80 the page's own codes, Enter, ESC, Backspace and Tab among them. Above, a
    // character without a byte is not our key, and a glyph of a control byte ("←" is 27,
    // "♪" 13) would act as a key nobody pressed: both dropped, as the terminal's decoder
    // drops them.
    const int byte = Cp866ByteOf(static_cast<char32_t>(key));
    if (byte <= 0 || (key >= 0x80 && byte < 32)) continue;
    keys_.push_back(static_cast<std::uint8_t>(byte));
  }
  if (recorder_ && keys_.size() > before)
    recorder_->Keys(Seconds(), std::string(keys_.begin() + static_cast<long>(before), keys_.end()));
}

}  // namespace pm
