// libFuzzer entry: raw terminal bytes through the key decoder, the escape delay passing
// between some of them. Whatever comes in, what comes out is whole keys: every 0 is followed
// by a scan code that a key of the table (or Ctrl+Space) gives.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "console/key_decoder.h"

namespace {

const std::set<unsigned char>& ScanCodes() {
  static const std::set<unsigned char> codes = [] {
    std::set<unsigned char> out{3};
    for (const pm::KeyRow& row : pm::KeyTable())
      if (row.bytes.size() == 2 && row.bytes[0] == '\0')
        out.insert(static_cast<unsigned char>(row.bytes[1]));
    return out;
  }();
  return codes;
}

void ExpectWholeKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    if (i + 1 == keys.size() || ScanCodes().count(static_cast<unsigned char>(keys[i + 1])) == 0) {
      std::fprintf(stderr, "a 0 not followed by a scan code of the table at %zu\n", i);
      std::abort();
    }
    ++i;
  }
}

}  // namespace

// The first byte says after which bytes the delay passes (bit k: after every byte whose
// index is k mod 8), so inputs can cut sequences short anywhere.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned delays = data[0];
  static pm::KeyDecoder decoder;  // each input leaves it as it found it
  std::string keys;
  for (std::size_t i = 1; i < size; ++i) {
    decoder.Feed(data[i]);
    if ((delays >> (i % 8)) & 1u) decoder.TimeOut();
    const std::string taken = decoder.TakeKeys();
    ExpectWholeKeys(taken);
    keys += taken;
  }
  decoder.TimeOut();
  keys += decoder.TakeKeys();
  ExpectWholeKeys(keys);
  if (decoder.Pending()) std::abort();
  return 0;
}
