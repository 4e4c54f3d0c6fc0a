// Loads a named terminfo entry with setupterm and frees it on destruction; the macro must precede
// curses.h, which reads it.
#define NCURSES_WIDECHAR 1
#include "support/terminfo_entry.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

namespace pm::test {

TerminfoEntry::TerminfoEntry(const std::string& name) {
  null_fd_ = open("/dev/null", O_WRONLY);
  int error = 0;
  // Given an error pointer, setupterm returns a failure instead of ending the process.
  loaded_ = setupterm(name.c_str(), null_fd_, &error) == OK;
}

TerminfoEntry::~TerminfoEntry() {
  if (loaded_) del_curterm(cur_term);
  if (null_fd_ >= 0) close(null_fd_);
}

}  // namespace pm::test
