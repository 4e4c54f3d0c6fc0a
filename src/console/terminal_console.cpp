#define NCURSES_WIDECHAR 1
#include "console/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp866.h"
#include "console/final_screen.h"
#include "console/terminfo_codes.h"

namespace pm {

namespace {

constexpr int kBlinkHalfPeriodMs = 270;
constexpr int kEscDelayMs = 25;
constexpr char kTooSmall[] = "Увеличьте окно терминала до 80×25";

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_resumed = 0;

extern "C" void OnSignal(int signal) {
  g_signal = signal;
}

extern "C" void OnResume(int) {
  g_resumed = 1;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  action.sa_handler = OnResume;
  sigaction(SIGCONT, &action, nullptr);
}

void ThrowIfSignalled() {
  if (g_signal != 0) throw TerminalExit{128 + g_signal};
}

void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Every key byte reaches the program: no flow control (Ctrl+S, Ctrl+Q), no literal-next
// (Ctrl+V) and no quit (Ctrl+\). Ctrl+C and Ctrl+Z keep their usual meaning.
void FreeControlKeys() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= static_cast<tcflag_t>(~IXON);
  modes.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// What is left until `until`, to the nanosecond; none for a wait without end.
std::optional<timespec> TimeLeftUntil(std::optional<std::chrono::steady_clock::time_point> until) {
  if (!until) return std::nullopt;
  const auto left = std::max(std::chrono::steady_clock::duration::zero(),
                             *until - std::chrono::steady_clock::now());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  timespec out{};
  out.tv_sec = static_cast<time_t>(seconds.count());
  out.tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count());
  return out;
}

bool InputPending() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

int ScanCodeOf(wint_t key) {
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10)))
    return 59 + static_cast<int>(key - KEY_F(1));
  switch (key) {
    case KEY_UP: return 72;
    case KEY_DOWN: return 80;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_HOME: return 71;
    case KEY_END: return 79;
    case KEY_PPAGE: return 73;
    case KEY_NPAGE: return 81;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    default: return -1;
  }
}

}  // namespace

TerminalConsole::TerminalConsole() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalError("standard input and output must be a terminal");
  UseUtf8Locale();
  InstallSignalHandlers();
  remote_session_ =
      std::getenv("SSH_CONNECTION") || std::getenv("SSH_CLIENT") || std::getenv("SSH_TTY");
  set_escdelay(kEscDelayMs);
  if (newterm(nullptr, stdout, stdin) == nullptr)
    throw TerminalError("cannot drive this terminal (TERM=" +
                        std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")");
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  curs_set(1);
  FreeControlKeys();
  try {
    codes_ = std::make_unique<TerminfoCodes>();
  } catch (const TerminalError&) {
    endwin();
    throw;
  }
  if (has_colors())
    colour_mode_ = tigetnum("colors") >= 16 ? ColourMode::kSixteen : ColourMode::kEight;
  painter_ = std::make_unique<ScreenPainter>(*codes_, colour_mode_);
  next_blink_toggle_ = Clock::now();
  OnResize();
}

TerminalConsole::~TerminalConsole() {
  Close(false);
}

void TerminalConsole::Close(bool keep_screen) {
  if (closed_) return;
  closed_ = true;
  endwin();
  if (keep_screen) PrintFinalScreen();
}

std::uint8_t TerminalConsole::WaitKey() {
  Flush();
  beat_.reset();
  while (keys_.empty()) AwaitInput(std::nullopt);
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalConsole::KeyWaiting() {
  Flush();
  if (keys_.empty()) AwaitInput(Clock::now());
  return !keys_.empty();
}

// Pauses that follow each other with only drawing between them keep one beat: each counts
// from where the one before ended, so a run's pace and the opening sweep do not stretch by
// the time the drawing took. A pause that comes later than its own length starts afresh.
void TerminalConsole::PauseMs(int ms) {
  Flush();
  const auto length = std::chrono::milliseconds(ms);
  const auto now = Clock::now();
  const bool on_beat = beat_ && now - *beat_ < length;
  const auto deadline = (on_beat ? *beat_ : now) + length;
  while (Clock::now() < deadline) AwaitInput(deadline);
  beat_ = deadline;
}

void TerminalConsole::StartTone(int hz) {
  if (remote_session_ || tone_.Failed())
    Beep();
  else
    tone_.Start(hz);
}

void TerminalConsole::StopTone() {
  tone_.Stop();
}

void TerminalConsole::Beep() {
  if (!closed_) beep();
}

void TerminalConsole::Flush() {
  if (closed_ || too_small_) return;
  const TextScreen::Cells& cells = Screen().AllCells();
  const bool had_blink = has_blink_;
  // Without colours the terminal's blink attribute blinks: nothing to toggle.
  has_blink_ = colour_mode_ != ColourMode::kNone &&
               std::any_of(cells.begin(), cells.end(),
                           [](const Cell& cell) { return (cell.attr & kBlinkBit) != 0; });
  if (has_blink_ && !had_blink) {
    blink_visible_ = true;
    next_blink_toggle_ = Clock::now() + std::chrono::milliseconds(kBlinkHalfPeriodMs);
  }
  ShownCells shown;
  std::transform(cells.begin(), cells.end(), shown.begin(),
                 [this](const Cell& cell) { return Shown(cell); });
  WriteOut(painter_->Paint(shown, Screen().CursorColumn(), Screen().CursorRow()));
}

// A blinking cell in its dark half shows its glyph in the background colour, so the text
// stays readable to anything that reads the terminal's characters. A blank has nothing to
// hide and is left as it is. Without colours that would change nothing, so the terminal's
// blink attribute does the blinking.
ShownCell TerminalConsole::Shown(const Cell& cell) const {
  if (colour_mode_ == ColourMode::kNone) return WithBlinkAttribute(cell);
  const auto bg = static_cast<std::uint8_t>((cell.attr >> 4) & 7);
  const bool dark = (cell.attr & kBlinkBit) != 0 && !blink_visible_ && GlyphOf(cell.byte) != U' ';
  return {cell.byte, dark ? bg : static_cast<std::uint8_t>(cell.attr & 15), bg};
}

// Output is taken to succeed: a terminal that has gone is noticed on the input side.
void TerminalConsole::WriteOut(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Curses clears the terminal (and shows the request for a larger window when it is too
// small); after that the painter knows nothing of what the terminal shows.
void TerminalConsole::OnResize() {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  too_small_ = rows < kScreenRows || columns < kScreenColumns;
  painter_->SetTerminalSize({columns, rows});
  erase();
  clearok(curscr, TRUE);
  if (too_small_) mvaddnstr(0, 0, kTooSmall, -1);
  refresh();
  painter_->Forget();
  Flush();
}

void TerminalConsole::AwaitInput(std::optional<Clock::time_point> until) {
  ThrowIfSignalled();
  if (has_blink_ && (!until || next_blink_toggle_ < *until)) until = next_blink_toggle_;
  const std::optional<timespec> timeout = TimeLeftUntil(until);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ppoll(&input, 1, timeout ? &*timeout : nullptr, nullptr);
  if (ready < 0 && errno != EINTR) throw TerminalExit{128 + SIGHUP};
  ThrowIfSignalled();
  if (ready > 0 && (input.revents & POLLIN) == 0) throw TerminalExit{128 + SIGHUP};
  DecodeAvailable();  // also after EINTR: a resize arrives as a key of curses' own
  if (tone_.TakeMissedTone()) Beep();
  if (g_resumed != 0) RepaintAfterResume();
  if (has_blink_ && Clock::now() >= next_blink_toggle_) ToggleBlink();
}

// Back from a suspension, curses has redrawn the screen it knows of, which is not ours.
void TerminalConsole::RepaintAfterResume() {
  g_resumed = 0;
  painter_->Forget();
  Flush();
}

void TerminalConsole::ToggleBlink() {
  blink_visible_ = !blink_visible_;
  next_blink_toggle_ += std::chrono::milliseconds(kBlinkHalfPeriodMs);
  if (next_blink_toggle_ < Clock::now())
    next_blink_toggle_ = Clock::now() + std::chrono::milliseconds(kBlinkHalfPeriodMs);
  Flush();
}

void TerminalConsole::DecodeAvailable() {
  bool got_any = false;
  for (;;) {
    wint_t key = 0;
    const int status = wget_wch(stdscr, &key);
    if (status == ERR) break;
    got_any = true;
    DecodeKey(status, key);
  }
  // Readable but nothing to read: the other end of the terminal has gone.
  if (!got_any && InputPending()) {
    char probe;
    if (read(STDIN_FILENO, &probe, 1) <= 0) throw TerminalExit{128 + SIGHUP};
  }
}

void TerminalConsole::DecodeKey(int status, wint_t key) {
  if (status == KEY_CODE_YES) {
    if (key == KEY_RESIZE) return OnResize();
    if (key == KEY_BACKSPACE) return keys_.push_back(8);
    if (key == KEY_ENTER) return keys_.push_back(13);
    const int scan = ScanCodeOf(key);
    if (scan >= 0) {
      keys_.push_back(0);
      keys_.push_back(static_cast<std::uint8_t>(scan));
    }
    return;  // keys the program has no code for
  }
  const char32_t c = static_cast<char32_t>(key);
  if (c == 27) return DropEscapeSequence();
  if (c == 127) return keys_.push_back(8);
  if (c == 0) {  // Ctrl+Space, as a PC keyboard gives it
    keys_.push_back(0);
    keys_.push_back(3);
    return;
  }
  const int byte = Cp866ByteOf(c);
  if (byte > 0) keys_.push_back(static_cast<std::uint8_t>(byte));
}

// Curses has waited for the rest of a sequence after ESC. What follows at once belongs to a
// sequence curses does not know (a CSI, SS3 or Alt+key): it is dropped whole. Nothing
// following means a plain ESC.
void TerminalConsole::DropEscapeSequence() {
  wint_t next = 0;
  const int status = wget_wch(stdscr, &next);
  if (status == ERR) return keys_.push_back(27);
  if (status == KEY_CODE_YES || next == 27) {
    keys_.push_back(27);
    return DecodeKey(status, next);
  }
  if (next == 'O') {
    wget_wch(stdscr, &next);
  } else if (next == '[') {
    for (int i = 0; i < 32; ++i) {
      if (wget_wch(stdscr, &next) == ERR) break;
      if (next >= 0x40 && next <= 0x7E) break;
    }
  }
}

// After curses has left the terminal, the last screen is printed once more into the
// ordinary screen, so it stays visible when the program has ended.
void TerminalConsole::PrintFinalScreen() const {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  WriteOut(FinalScreenBytes(Screen(), *codes_, colour_mode_, {columns, rows}));
}

}  // namespace pm
