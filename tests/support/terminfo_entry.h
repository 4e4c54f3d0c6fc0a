// A terminal's terminfo entry loaded as curses' current terminal, for as long as the object
// lives, without a screen: what the console reads from terminfo can then be read for any
// TERM in one test process.
#pragma once

#include <string>

namespace pm::test {

class TerminfoEntry {
 public:
  explicit TerminfoEntry(const std::string& name);
  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  int null_fd_ = -1;
  bool loaded_ = false;
};

// The four terminal types the terminal tests run under.
inline const char* const kTestTerms[] = {"xterm-256color", "screen", "linux", "vt100"};

}  // namespace pm::test
