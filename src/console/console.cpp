#include "console/console.h"

#include <string>

#include "console/keys.h"

namespace pm {

namespace {}

void Console::WriteChar(std::uint8_t byte) {
  if (byte == 7) Beep();
  screen_.Write(byte);
}

void Console::WriteText(std::string_view bytes) {
  for (char b : bytes) WriteChar(static_cast<std::uint8_t>(b));
}

void Console::WriteNumber(long value) {
  WriteText(std::to_string(value));
}

void Console::WriteLineEnd() {
  WriteChar(13);
  WriteChar(10);
}

std::string Console::ReadTextLine() {
  std::string line;
  auto wipe_last = [&] {
    line.pop_back();
    WriteText("\b \b");
  };
  for (;;) {
    const std::uint8_t key = WaitKey();
    if (key == kKeyEnter) break;
    if (key == 0) {
      WaitKey();  // the scan code of a key without a character
    } else if (key == kKeyBackspace) {
      if (!line.empty()) wipe_last();
    } else if (key == kKeyEsc) {
      while (!line.empty()) wipe_last();
    } else if (key >= 32 && line.size() < kMaxTextLine) {
      line.push_back(static_cast<char>(key));
      WriteChar(key);
    }
  }
  WriteLineEnd();
  return line;
}

}  // namespace pm
