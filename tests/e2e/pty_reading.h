// What a program under test writes to its pseudo-terminal, read from the master side.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace pm::test {

// Reads after `seen` until `done` holds for all read so far, the output ends or `limit`
// passes; all read.
inline std::string ReadPty(int master, std::string seen, std::chrono::milliseconds limit,
                           const std::function<bool(const std::string&)>& done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done(seen) && std::chrono::steady_clock::now() < until) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

// The same until `wanted` has come.
inline std::string ReadPtyUntil(int master, std::string seen, const std::string& wanted,
                                std::chrono::milliseconds limit) {
  return ReadPty(master, std::move(seen), limit,
                 [&](const std::string& s) { return s.find(wanted) != std::string::npos; });
}

}  // namespace pm::test
