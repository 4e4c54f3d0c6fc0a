// The floor for the terminal figures: a program that puts its terminal in raw mode, says it
// is ready with one byte and then writes back every byte it reads, at once.
#include <termios.h>
#include <unistd.h>

int main() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  if (write(STDOUT_FILENO, "R", 1) != 1) return 1;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != n) return 1;
  }
}
