#include "console/console.h"

#include <string>
#include <vector>

#include "console/keys.h"

namespace pm {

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

// Each echoed byte is wiped where it stands now: a line that wrapped onto the next row, or
// whose rows scrolled up since, is wiped all the same.
std::string Console::ReadTextLine() {
  struct Echo {
    int column, row;
    long scrolls;
  };
  std::string line;
  std::vector<Echo> echoes;
  auto wipe_last = [&] {
    line.pop_back();
    const Echo echo = echoes.back();
    echoes.pop_back();
    const int row = echo.row - static_cast<int>(screen_.ScrollCount() - echo.scrolls);
    const Rect& window = screen_.Window();
    if (row < window.top) return;
    screen_.At(echo.column, row) = {' ', screen_.TextAttribute};
    screen_.MoveCursor(echo.column - window.left + 1, row - window.top + 1);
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
      echoes.push_back({screen_.CursorColumn(), screen_.CursorRow(), screen_.ScrollCount()});
      WriteChar(key);
    }
  }
  WriteLineEnd();
  return line;
}

}  // namespace pm
