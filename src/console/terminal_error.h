// Why the program cannot take over the terminal it was started on, and the terminal's name
// as the user's environment gives it, for saying so.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pm {

// Thrown while the terminal is being taken over; its what() is in the user's language.
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// $TERM, "" when it is not set: the one place the program reads it.
inline std::string TermName() {
  const char* name = std::getenv("TERM");
  return name ? name : "";
}

}  // namespace pm
