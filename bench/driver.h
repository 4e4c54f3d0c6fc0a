// The program under measurement on its pseudo-terminal, the screen it shows as the virtual
// terminal follows its output, and every key given to it (for the replay on the model).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lower_bound.h"
#include "model_replay.h"
#include "pty_session.h"
#include "terminal_names.h"

namespace bench {

// One answer of the program: the bytes of one burst of output.
struct Update {
  Clock::time_point first;
  double latency_ms = 0;  // from the key, when a key caused it
  long bytes = 0;
  long lower_bound = 0;
  bool scrolled_listing = false;
  double Ratio() const { return lower_bound > 0 ? static_cast<double>(bytes) / lower_bound : 0; }
};

// The bytes a terminal sends for a key, in its current cursor-key mode.
std::string KeyBytes(const pm::test::Key& key, bool application_cursor_keys);

class Driver {
 public:
  explicit Driver(const std::string& program, const std::vector<std::string>& arguments = {})
      : session_(program, arguments) {}

  PtySession& Session() { return session_; }
  const VirtualTerminal& Terminal() const { return terminal_; }
  const std::vector<TimedKey>& Keys() const { return keys_; }

  // Shows the chunks to the virtual terminal, one update per group of chunks that follow
  // each other within `gap`.
  std::vector<Update> Absorb(const std::vector<Chunk>& chunks, std::chrono::milliseconds gap);
  // Types a key at a key wait and reads its whole answer; throws when none comes.
  Update Press(const pm::test::Key& key);
  // The same, then the screen must show `text`.
  Update Press(const pm::test::Key& key, std::string_view text);
  // Sends bytes that no key of the replay stands for (a key in a protocol's form) and reads
  // the whole answer; the screen must then show `text`.
  Update PressBytes(std::string_view bytes, std::string_view text);
  // Types a key whose answer comes over a longer time (a run), read until `quiet` passes.
  std::vector<Update> PressAndFollow(const pm::test::Key& key, std::chrono::milliseconds quiet);
  // Reads until the screen shows `text`, chunk by chunk; `on_chunk` sees the terminal after each.
  void ReadUntilShown(std::string_view text, std::chrono::milliseconds limit,
                      const std::function<void(const Chunk&, const VirtualTerminal&)>& on_chunk);
  void Expect(std::string_view text) const;

 private:
  Clock::time_point SendKey(const pm::test::Key& key);

  PtySession session_;
  VirtualTerminal terminal_;
  std::vector<TimedKey> keys_;
};

}  // namespace bench
