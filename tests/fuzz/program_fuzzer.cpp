// libFuzzer entry: the whole program under an arbitrary key stream (see key_stream.h).
#include <cstdio>
#include <cstdlib>

#include "support/key_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = pm::test::RunKeyStream(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
