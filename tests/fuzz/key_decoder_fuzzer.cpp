// libFuzzer entry: raw terminal bytes through the key decoder. Two checks on every input:
// - the bytes as they come, the escape delay passing between some of them: what comes out
//   is whole keys (every 0 followed by a scan code that a key of the table, or Ctrl+Space,
//   gives);
// - the input as noise and a run of table rows: the noise, the delay, then the rows decode
//   to exactly what the noise gave alone followed by the rows' own bytes, so no tail of a
//   sequence ever reads as a key (a leaked "P" or "A" is a legal key, and only this catches it).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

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

// The first byte says after which bytes the delay passes (bit k: after every byte whose
// index is k mod 8), so inputs can cut sequences short anywhere.
void CheckWholeKeysUnderDelays(const std::uint8_t* data, std::size_t size) {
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
}

// The first byte is the noise's length (up to 63 bytes, which follow); each pair of bytes
// after it picks a row of the table.
void CheckRowsDecodeExactly(const std::uint8_t* data, std::size_t size) {
  const std::size_t noise_length = std::min<std::size_t>(data[0] % 64, size - 1);
  const std::string_view noise(reinterpret_cast<const char*>(data + 1), noise_length);
  pm::KeyDecoder alone;
  alone.Feed(noise);
  alone.TimeOut();
  std::string expected = alone.TakeKeys();
  std::string rows;
  const auto table = pm::KeyTable();
  for (std::size_t i = 1 + noise_length; i + 1 < size; i += 2) {
    const pm::KeyRow& row = table[((std::size_t{data[i]} << 8) | data[i + 1]) % table.size()];
    rows += row.sequence;
    expected += row.bytes;
  }
  pm::KeyDecoder decoder;
  decoder.Feed(noise);
  decoder.TimeOut();
  decoder.Feed(rows);
  if (decoder.Pending()) {
    std::fprintf(stderr, "the rows left the decoder waiting\n");
    std::abort();
  }
  if (decoder.TakeKeys() != expected) {
    std::fprintf(stderr, "the rows did not decode to their own bytes\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CheckWholeKeysUnderDelays(data, size);
  CheckRowsDecodeExactly(data, size);
  return 0;
}
