/*
 * Sends keys to the program in its pseudo-terminal session and turns the output that comes back
 * into timed and sized updates. SendKey logs a key and writes its bytes. The chunks read back then
 * go into one virtual terminal, through Absorb where they are measured and through ReadUntilShown
 * where a text is awaited. That terminal carries over from call to call: the lower bounds, the
 * text checks and the form of the next cursor key rest on it, so output must be fed to it in the
 * order it arrived.
 */
#include "driver.h"

#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr auto kQuiet = 40ms;  // an answer has ended when nothing more comes for this long
constexpr auto kAnswerLimit = 3s;
constexpr std::string_view kPointer = "►";
constexpr std::string_view kFrame = "│";

// The run screen in its scrolled view: the pointer on row 20 beside a command above 11.
bool ShowsScrolledListing(const VirtualTerminal& terminal) {
  const std::string row = terminal.RowText(19);
  const std::size_t frame = row.find(kFrame);
  if (row.find(kPointer) == std::string::npos || frame == std::string::npos) return false;
  // atoi skips the blanks before the number and gives 0 where there is none, so a row without a
  // command number fails the test.
  return std::atoi(row.substr(frame + kFrame.size()).c_str()) > 11;
}

}  // namespace

std::string KeyBytes(const pm::test::Key& key, bool application_cursor_keys) {
  if (key.scan < 0) return std::string(1, static_cast<char>(key.first));
  // The same key differs by mode: scan 72 is ESC O A with application cursor keys and ESC [ A
  // without. Scan 59 ignores the mode.
  const std::string prefix = application_cursor_keys ? "\x1bO" : "\x1b[";
  switch (key.scan) {
    case 72: return prefix + "A";
    case 80: return prefix + "B";
    case 77: return prefix + "C";
    case 75: return prefix + "D";
    case 59: return "\x1bOP";
    default: throw std::invalid_argument("no bytes known for this key");
  }
}

// With a gap of 40 ms, chunks at 0, 10 and 60 ms make two updates: 10 ms joins the first, the 50
// ms pause opens the second.
std::vector<Update> Driver::Absorb(const std::vector<Chunk>& chunks,
                                   std::chrono::milliseconds gap) {
  std::vector<Update> updates;
  TermState before = StateOf(terminal_);
  // Must run before the next group's first chunk is fed, while the terminal still shows the end of
  // the group being closed; that state is then the next group's start.
  auto close_update = [&] {
    if (updates.empty()) return;
    const TermState after = StateOf(terminal_);
    updates.back().lower_bound = LowerBoundBytes(before, after);
    updates.back().scrolled_listing = ShowsScrolledListing(terminal_);
    before = after;
  };
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i == 0 || chunks[i].at - chunks[i - 1].at > gap) {
      close_update();
      updates.push_back({chunks[i].at});
    }
    terminal_.Feed(chunks[i].bytes);
    updates.back().bytes += static_cast<long>(chunks[i].bytes.size());
  }
  // No later chunk closes the last group.
  close_update();
  return updates;
}

Clock::time_point Driver::SendKey(const pm::test::Key& key) {
  const long at_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - session_.Started())
          .count();
  // Logged before the bytes go out, so the entry holds the screen the key was typed at.
  keys_.push_back({key, at_ms, terminal_.Screen()});
  return session_.Send(KeyBytes(key, terminal_.ApplicationCursorKeys()));
}

Update Driver::Press(const pm::test::Key& key) {
  const Clock::time_point sent = SendKey(key);
  const std::vector<Chunk> answer = session_.ReadBurst(kQuiet, kAnswerLimit);
  if (answer.empty()) throw std::runtime_error("the program did not answer a key");
  // One answer, however its pieces are spaced.
  Update update = Absorb(answer, kAnswerLimit).front();
  // Latency runs to the first chunk of the answer, not to its end.
  update.latency_ms = Milliseconds(update.first - sent);
  return update;
}

// Bypasses SendKey, so keys_ gets no entry. Output read while waiting for the text reaches the
// terminal but is not counted in the returned update.
Update Driver::PressBytes(std::string_view bytes, std::string_view text) {
  const Clock::time_point sent = session_.Send(bytes);
  const std::vector<Chunk> answer = session_.ReadBurst(kQuiet, kAnswerLimit);
  if (answer.empty()) throw std::runtime_error("the program did not answer a key");
  Update update = Absorb(answer, kAnswerLimit).front();
  update.latency_ms = Milliseconds(update.first - sent);
  ReadUntilShown(text, kAnswerLimit, [](const Chunk&, const VirtualTerminal&) {});
  return update;
}

Update Driver::Press(const pm::test::Key& key, std::string_view text) {
  const Update update = Press(key);
  // On a loaded machine (make test's quick run beside other work) the program may stop within
  // its answer for longer than kQuiet: the rest is read as it comes, before the next key.
  ReadUntilShown(text, kAnswerLimit, [](const Chunk&, const VirtualTerminal&) {});
  return update;
}

std::vector<Update> Driver::PressAndFollow(const pm::test::Key& key,
                                           std::chrono::milliseconds quiet) {
  const Clock::time_point sent = SendKey(key);
  // Two pauses are at work: `quiet` ends the reading, kQuiet splits what was read into updates.
  // Only the first update gets a latency.
  std::vector<Update> updates = Absorb(session_.ReadBurst(quiet, kAnswerLimit), kQuiet);
  if (updates.empty()) throw std::runtime_error("the program did not answer a key");
  updates.front().latency_ms = Milliseconds(updates.front().first - sent);
  return updates;
}

void Driver::ReadUntilShown(
    std::string_view text, std::chrono::milliseconds limit,
    const std::function<void(const Chunk&, const VirtualTerminal&)>& on_chunk) {
  const Clock::time_point give_up = Clock::now() + limit;
  while (!terminal_.Shows(text)) {
    // The text was missing a moment ago, so Expect throws here, with the screen in its message.
    if (Clock::now() >= give_up) Expect(text);
    // Reads in slices of at most 1 ms, so the screen is checked again soon after output arrives.
    for (const Chunk& chunk : session_.ReadUntil(std::min(give_up, Clock::now() + 1ms))) {
      terminal_.Feed(chunk.bytes);
      on_chunk(chunk, terminal_);
    }
  }
}

void Driver::Expect(std::string_view text) const {
  if (terminal_.Shows(text)) return;
  std::string screen;
  for (int row = 0; row < kRows; ++row) screen += terminal_.RowText(row) + "\n";
  throw std::runtime_error("the screen does not show \"" + std::string(text) + "\":\n" + screen);
}

}  // namespace bench
