#define NCURSES_WIDECHAR 1
#include "console/terminal_console.h"

#include <curses.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/final_screen.h"
#include "console/glyph_forms.h"
#include "console/terminfo_codes.h"
#include "platform/cp866.h"
#include "platform/locale_charset.h"
#include "platform/messages.h"
#include "platform/printable.h"
#include "platform/problem.h"

namespace pm {

namespace {

constexpr int kBlinkHalfPeriodMs = 270;
// Clicks as presses and releases (1000), reported in the SGR form (1006), which has no limit
// on the column; and how a terminal is asked whether it knows the SGR form.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr std::string_view kAskSgrMouse = "\x1b[?1006$p";
constexpr int kOwedAnswerMs = 500;

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_resumed = 0;
volatile std::sig_atomic_t g_suspend = 0;
volatile std::sig_atomic_t g_window_changed = 0;

extern "C" void OnSignal(int signal) {
  g_signal = signal;
}

extern "C" void OnResume(int) {
  g_resumed = 1;
}

extern "C" void OnSuspend(int) {
  g_suspend = 1;
}

extern "C" void OnWindowChanged(int) {
  g_window_changed = 1;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signals the console answers are held back except while it waits (ppoll lets them
// in), so none slips in between a check and a wait, and no other thread takes them. Before
// curses starts, so that it leaves Ctrl+Z and resizes to us.
sigset_t InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  sigset_t held;
  sigemptyset(&held);
  auto handle = [&](int signal, void (*handler)(int)) {
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
    sigaddset(&held, signal);
  };
  for (int signal : kEndingSignals) handle(signal, OnSignal);
  handle(SIGCONT, OnResume);
  handle(SIGTSTP, OnSuspend);
  handle(SIGWINCH, OnWindowChanged);
  sigset_t waiting;
  pthread_sigmask(SIG_BLOCK, &held, &waiting);
  for (int signal : kEndingSignals) sigdelset(&waiting, signal);
  for (int signal : {SIGCONT, SIGTSTP, SIGWINCH}) sigdelset(&waiting, signal);
  return waiting;
}

sigset_t g_waiting_mask;

void ThrowIfSignalled() {
  if (g_signal != 0) throw TerminalExit{128 + g_signal, g_signal};
}

// An ending signal that came while the program was stopped: held back, so still pending.
// Ctrl+C and Ctrl+\ typed while the terminal was the shell's (given back on the way to a
// stop, not yet taken again) were the driver's signals, not keys for the program: a quit key
// typed just after Ctrl+Z, over a link slow to take the program's last output, would end
// the program at `fg`. Those the driver sent (SI_KERNEL) are dropped; sent by a person
// (kill), they end it.
int TakePendingEndingSignal() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int signal : kEndingSignals) {
    if (sigismember(&pending, signal) != 1) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec no_wait{};
    siginfo_t info{};
    if (sigtimedwait(&one, &info, &no_wait) != signal) continue;
    const bool typed = info.si_code == SI_KERNEL && (signal == SIGINT || signal == SIGQUIT);
    if (!typed) return signal;
  }
  return 0;
}

// The terminal is the program's to use only while its process group is the terminal's
// foreground one; from the background, setting the terminal's modes stops the program. A
// terminal that cannot say counts as the program's.
bool InForeground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// Every key byte reaches the program: no flow control (Ctrl+S, Ctrl+Q), no literal-next
// (Ctrl+V) and no quit (Ctrl+\, a key as on a PC, whichever way the terminal sends it).
// Ctrl+C and Ctrl+Z keep their usual meaning.
void FreeControlKeys() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= static_cast<tcflag_t>(~IXON);
  modes.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// Which control keys the driver makes signals of, for when the keyboard protocol sends them
// as sequences the driver never sees. Ctrl+\ is not among them: FreeControlKeys made it a
// key for the driver, and it is one in the protocol's form too.
void TellSignalKeys(KeyDecoder& decoder) {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  const bool signals = (modes.c_lflag & ISIG) != 0;
  decoder.SetSignalKey(ControlKey::kInterrupt, signals && modes.c_cc[VINTR] == '\x03');
  decoder.SetSignalKey(ControlKey::kSuspend, signals && modes.c_cc[VSUSP] == '\x1a');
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

// POSTMACHINE_BLINK=draw: the blinking cells are drawn by the program, on a timer, even on a
// terminal that can blink them itself (one whose blink the user has turned off, or shows as a
// bright background).
bool DrawnBlinkAsked() {
  const char* setting = std::getenv("POSTMACHINE_BLINK");
  return setting != nullptr && std::strcmp(setting, "draw") == 0;
}

// A string capability of the terminfo entry; empty when it has none.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

}  // namespace

// Curses' ESCDELAY, when set, for a terminal far away whose sequences arrive slowly.
TerminalConsole::TerminalConsole(bool mouse)
    : escape_delay_(EscapeDelayFrom(std::getenv("ESCDELAY"))),
      sequence_delay_(SequenceDelayFor(escape_delay_)),
      mouse_wanted_(mouse) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalError(_("standard input and output must be a terminal"));
  g_waiting_mask = InstallSignalHandlers();
  remote_session_ =
      std::getenv("SSH_CONNECTION") || std::getenv("SSH_CLIENT") || std::getenv("SSH_TTY");
  if (newterm(nullptr, stdout, stdin) == nullptr)
    throw TerminalError(
        Format(_("cannot drive this terminal (TERM=%s)"), Printable(TermName()).c_str()));
  // From here on curses holds the terminal: whatever ends the start (no terminfo entry to
  // speak of, a signal while the first screen is written) gives it back first. The
  // destructor does not run for a constructor that throws.
  try {
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    curs_set(1);
    FreeControlKeys();
    TellSignalKeys(decoder_);
    codes_ = std::make_unique<TerminfoCodes>();
    restore_ = codes_->Restore();
    decoder_.Learn(TerminfoKeyRows());
    // Marks only where they can be taken off again.
    paste_marks_on_ = StringCapability("BE");
    paste_marks_off_ = StringCapability("BD");
    if (paste_marks_off_.empty()) paste_marks_on_.clear();
    // An entry that knows mouse keys or has the mouse mode capability knows the reports.
    mouse_known_ = !StringCapability("kmous").empty() || !StringCapability("XM").empty();
    if (has_colors())
      colour_mode_ = tigetnum("colors") >= 16 ? ColourMode::kSixteen : ColourMode::kEight;
    glyphs_ = LocaleCharset().empty()
                  ? Utf8GlyphForms()
                  : MakeGlyphForms(LocaleFormOf, StringCapability("acsc"),
                                   StringCapability("smacs"), StringCapability("rmacs"));
    if (glyphs_->UsesLineDrawing()) restore_ += glyphs_->line_drawing_off;
    // Without colours a cell cannot be hidden in its background: the attribute it is.
    terminal_blinks_ =
        colour_mode_ == ColourMode::kNone || (!codes_->Blink().empty() && !DrawnBlinkAsked());
    painter_ = std::make_unique<ScreenPainter>(*codes_, colour_mode_, glyphs_);
    next_blink_toggle_ = Clock::now();
    OnResize();
    may_ask_to_grow_ = false;
    AskForKeyboardProtocol();
  } catch (...) {
    Close(false);
    throw;
  }
}

TerminalConsole::~TerminalConsole() {
  Close(false);
}

void TerminalConsole::Close(bool keep_screen) {
  if (closed_) return;
  closed_ = true;
  AwaitOwedAnswer();
  PopKeyboardFlags();
  TurnOffPasteMarks();
  TurnOffMouse();
  endwin();
  WriteOut(restore_);
  if (keep_screen) PrintFinalScreen();
  TellRefusedPastes();
}

std::uint8_t TerminalConsole::WaitKey() {
  BeginTurn(true);
  Flush();
  if (recorder_) recorder_->KeyWait(Seconds(), Screen());
  if (replay_) ReplayKeyWait();
  beat_.reset();
  waiting_key_ = true;
  try {
    while (keys_.empty()) AwaitInput(std::nullopt);
  } catch (...) {
    waiting_key_ = false;
    throw;
  }
  waiting_key_ = false;
  return TakeQueued();
}

std::uint8_t TerminalConsole::TakeQueued() {
  const QueuedByte taken = keys_.front();
  keys_.pop_front();
  if (taken.ends_typed_key) {
    --typed_keys_;
    full_buffer_beeped_ = false;
  }
  return taken.byte;
}

// A key typed when kMaxTypedAheadKeys wait is dropped, with a beep, as a PC's BIOS drops it.
// A paste is the user's whole text: it goes past the buffer (its own limit is the decoder's).
std::string TerminalConsole::QueueKeys(const std::vector<KeyDecoder::KeyRun>& runs) {
  std::string queued;
  bool dropped = false;
  for (const KeyDecoder::KeyRun& run : runs) {
    const std::string& bytes = run.bytes;
    for (std::size_t at = 0; at < bytes.size();) {
      // Each key is whole: a character, or 0 and a scan code.
      const std::size_t length = bytes[at] == '\0' && at + 1 < bytes.size() ? 2 : 1;
      if (run.pasted || typed_keys_ < kMaxTypedAheadKeys) {
        for (std::size_t i = 0; i < length; ++i)
          keys_.push_back(
              {static_cast<std::uint8_t>(bytes[at + i]), !run.pasted && i + 1 == length});
        queued.append(bytes, at, length);
        if (!run.pasted) ++typed_keys_;
      } else {
        dropped = true;
      }
      at += length;
    }
  }
  if (dropped && !full_buffer_beeped_) {
    full_buffer_beeped_ = true;
    Beep();
  }
  return queued;
}

bool TerminalConsole::KeyWaiting() {
  BeginTurn(false);
  Flush();
  if (keys_.empty()) AwaitInput(Clock::now());
  return !keys_.empty();
}

// Pauses that follow each other with only drawing between them keep one beat: each counts
// from where the one before ended, so a run's pace and the opening sweep do not stretch by
// the time the drawing took. A pause that comes later than its own length starts afresh.
void TerminalConsole::PauseMs(int ms) {
  BeginTurn(false);
  Flush();
  if (recorder_) recorder_->Pause(Seconds(), Screen());
  const auto length = std::chrono::duration_cast<Clock::duration>(
      std::chrono::milliseconds(ms) / (replay_ ? controls_.speed : 1.0));
  const auto now = Clock::now();
  const bool on_beat = beat_ && now - *beat_ < length;
  const auto deadline = (on_beat ? *beat_ : now) + length;
  if (replay_)
    ReplayPause(deadline);
  else
    while (Clock::now() < deadline) AwaitInput(deadline);
  beat_ = deadline;
}

void TerminalConsole::StartTone(int hz) {
  if (FastForward()) return;  // a replay's jump passes over the tones too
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
  if (closed_ || too_small_ || FastForward()) return;
  const TextScreen::Cells& cells = Screen().AllCells();
  const bool had_blink = has_blink_;
  // Where the terminal blinks the cells itself there is nothing to toggle: a still screen
  // writes nothing at all.
  has_blink_ = !terminal_blinks_ && std::any_of(cells.begin(), cells.end(), [](const Cell& cell) {
    return (cell.attr & kBlinkBit) != 0;
  });
  if (has_blink_ && !had_blink) {
    blink_visible_ = true;
    next_blink_toggle_ = Clock::now() + std::chrono::milliseconds(kBlinkHalfPeriodMs);
  }
  ShownCells shown;
  std::transform(cells.begin(), cells.end(), shown.begin(),
                 [this](const Cell& cell) { return Shown(cell); });
  WriteOut(painter_->Paint(shown, Screen().CursorColumn(), Screen().CursorRow()));
}

// A terminal that blinks is left to blink the cells by its blink attribute (SGR 5). Where the
// program draws the blink, a blinking cell in its dark half shows its glyph in the background
// colour, so the text stays readable to anything that reads the terminal's characters. A
// blank has nothing to hide and is left as it is.
ShownCell TerminalConsole::Shown(const Cell& cell) const {
  if (terminal_blinks_) return WithBlinkAttribute(cell);
  const auto bg = static_cast<std::uint8_t>((cell.attr >> 4) & 7);
  const bool dark = (cell.attr & kBlinkBit) != 0 && !blink_visible_ && GlyphOf(cell.byte) != U' ';
  return {cell.byte, dark ? bg : static_cast<std::uint8_t>(cell.attr & 15), bg};
}

// Output is taken to succeed: a terminal that has gone is noticed on the input side. A
// terminal left non-blocking by another program is waited for until it has room.
void TerminalConsole::WriteOut(const std::string& bytes) const {
  if (recorder_) recorder_->Output(Seconds(), bytes);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      if (ppoll(&output, 1, nullptr, &g_waiting_mask) < 0 && errno != EINTR) return;
      if (closed_) continue;  // giving the terminal back: signals wait for that
      ThrowIfSignalled();
      if ((output.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
}

// Curses clears the terminal (and shows the request for a larger window when it is too
// small); after that the painter knows nothing of what the terminal shows.
void TerminalConsole::OnResize() {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  too_small_ = rows < kScreenRows || columns < kScreenColumns;
  if (recorder_) recorder_->Resize(Seconds(), columns, rows);
  if (too_small_) AskToGrow(rows, columns);
  painter_->SetTerminalSize({columns, rows});
  erase();
  clearok(curscr, TRUE);
  // Curses reads the text in the locale's character set.
  if (too_small_)
    mvaddnstr(0, 0, ToLocaleText(_("Enlarge the terminal window to 80x25")).c_str(), -1);
  refresh();
  PushKeyboardFlags();  // on the alternate screen, which has flags of its own
  TurnOnPasteMarks();
  TurnOnMouse();
  painter_->Forget();
  Flush();
}

// Desktop menus open terminals at 80x24: many terminals take this request to resize their
// window (xterm's window operation 8), the others ignore it. Asked once, at the start, before
// the first screen; a window the user has made smaller since is the user's, and only the
// request on the screen asks. A wider or taller terminal is not made smaller.
void TerminalConsole::AskToGrow(int height, int width) {
  if (!may_ask_to_grow_) return;
  may_ask_to_grow_ = false;
  WriteOut("\x1b[8;" + std::to_string(std::max(height, kScreenRows)) + ";" +
           std::to_string(std::max(width, kScreenColumns)) + "t");
}

void TerminalConsole::AwaitInput(std::optional<Clock::time_point> until) {
  AnswerSignals();
  if (has_blink_ && (!until || next_blink_toggle_ < *until)) until = next_blink_toggle_;
  if (decoder_.Pending() && (!until || escape_deadline_ < *until)) until = escape_deadline_;
  const std::optional<timespec> timeout = TimeLeftUntil(until);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ppoll(&input, 1, timeout ? &*timeout : nullptr, &g_waiting_mask);
  if (ready < 0 && errno != EINTR) throw TerminalExit{128 + SIGHUP};
  AnswerSignals();
  if (ready > 0) ReadInput();
  if (decoder_.Pending() && Clock::now() >= escape_deadline_) decoder_.TimeOut();
  TakeAnswers();
  ActOnControlKey();
  TakeRefusedPastes();
  const std::vector<KeyDecoder::KeyRun> runs = decoder_.TakeKeyRuns();
  // While only the request for a larger window shows, a key would act on a screen nobody
  // sees; Ctrl+C and the signals still end the program.
  // During a replay the keyboard commands the replay. A recording keeps the keys the program
  // was given: not those a full buffer dropped.
  if (replay_) {
    for (const KeyDecoder::KeyRun& run : runs)
      replay_keys_.insert(replay_keys_.end(), run.bytes.begin(), run.bytes.end());
  } else if (!too_small_) {
    const std::string queued = QueueKeys(runs);
    if (recorder_ && !queued.empty()) recorder_->Keys(Seconds(), queued);
  }
  TakeClicks(!runs.empty());
  if (tone_.TakeMissedTone()) Beep();
  if (has_blink_ && Clock::now() >= next_blink_toggle_) ToggleBlink();
}

// The signals that arrived while the console waited: the end, a suspension, a resize, a
// return from a suspension someone else caused.
void TerminalConsole::AnswerSignals() {
  ThrowIfSignalled();
  if (g_suspend != 0) Suspend();
  if (g_window_changed != 0) OnWindowChange();
  if (g_resumed != 0) RepaintAfterResume();
}

// Ctrl+Z: the terminal is given back as for the end, the program stops, and at `fg` curses
// takes the terminal again and the whole screen is painted anew. Woken with an ending signal
// pending (`kill %1` sends SIGTERM, then SIGCONT), the program ends without touching the
// terminal again; woken in the background (`bg`, a stray SIGCONT), it stops again.
void TerminalConsole::Suspend() {
  g_suspend = 0;
  PopKeyboardFlags();
  TurnOffPasteMarks();
  TurnOffMouse();
  endwin();
  WriteOut(restore_);
  bool continued = false;
  do {
    continued = StopUntilContinued();
    if (const int signal = TakePendingEndingSignal(); signal != 0) {
      closed_ = true;  // given back already
      throw TerminalExit{128 + signal, signal};
    }
  } while (continued && !InForeground());
  // The program's modes at once, Ctrl+\ a key again; what the driver made of keys until then
  // is dropped as above (a signal sent meanwhile still ends the program, at the next wait).
  reset_prog_mode();
  if (const int signal = TakePendingEndingSignal(); signal != 0) raise(signal);
  // The window may have changed meanwhile: OnResize paints the whole screen anew.
  g_window_changed = 1;
}

// Stops the program as Ctrl+Z would have; false when it was not stopped at all, as in a
// process group the shell has left (orphaned), where the kernel drops a stop from the
// terminal: nobody could continue it there.
bool TerminalConsole::StopUntilContinued() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  std::signal(SIGTSTP, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  // The SIGCONT that woke the program is held back, and taken here.
  sigset_t resumed;
  sigemptyset(&resumed);
  sigaddset(&resumed, SIGCONT);
  const timespec no_wait{};
  return sigtimedwait(&resumed, nullptr, &no_wait) == SIGCONT;
}

void TerminalConsole::OnWindowChange() {
  g_window_changed = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  OnResize();
}

// Stopped and continued from outside: the terminal may show anything by now.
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

// What the terminal has sent, as bytes for the decoder. Readable with nothing to read, or
// an error, means the other end of the terminal has gone. While the buffer of typed keys has
// room, no more bytes are read than it has room for keys: a burst (a quick typist over a slow
// link, a terminal that sends a line at once) then waits in the terminal's own buffer until
// the program takes it, and is not dropped for coming in one read. Once the buffer is full,
// all is read, so that Ctrl+C and the terminal's answers still come and the keys typed are
// dropped as a PC drops them; a paste is read whole.
void TerminalConsole::ReadInput() {
  char bytes[4096];
  std::size_t wanted = sizeof bytes;
  if (!decoder_.InPaste() && typed_keys_ < kMaxTypedAheadKeys)
    wanted = std::min(wanted, kMaxTypedAheadKeys - typed_keys_);
  const ssize_t n = read(STDIN_FILENO, bytes, wanted);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) throw TerminalExit{128 + SIGHUP};  // no signal came: an exit code it is
  decoder_.Feed(input_.Decode(std::string_view(bytes, static_cast<std::size_t>(n))));
  escape_deadline_ = Clock::now() + (decoder_.SequenceBegun() ? sequence_delay_ : escape_delay_);
}

// The progressive keyboard protocol sends ESC as a sequence of its own, so it needs no
// escape delay. Whether the terminal speaks it is asked, never assumed: its flags, then the
// device attributes, which every terminal answers; a flags answer before that says yes. The
// program goes on meanwhile as without the protocol, however late the answers come. The
// question writes nothing visible, but a terminal that does not know it may move its cursor:
// the whole screen is painted anew.
void TerminalConsole::AskForKeyboardProtocol() {
  // Whether the terminal knows the SGR mouse form, where its entry did not say: asked
  // before the device attributes, so that its answer comes before theirs, or never.
  if (mouse_wanted_ && !mouse_known_) WriteOut(std::string(kAskSgrMouse));
  WriteOut("\x1b[?u\x1b[c");
  keyboard_ = KeyboardProtocol::kAsked;
  asked_at_ = Clock::now();
  painter_->Forget();
}

void TerminalConsole::TakeAnswers() {
  for (const TerminalAnswer answer : decoder_.TakeAnswers()) {
    if (answer == TerminalAnswer::kSgrMouseKnown) {
      mouse_known_ = true;
      TurnOnMouse();
      continue;
    }
    if (keyboard_ != KeyboardProtocol::kAsked) continue;
    if (answer == TerminalAnswer::kProtocolFlags) flags_answered_ = true;
    if (answer != TerminalAnswer::kDeviceAttributes) continue;
    keyboard_ = flags_answered_ ? KeyboardProtocol::kSpoken : KeyboardProtocol::kAbsent;
    PushKeyboardFlags();
  }
}

// Only "disambiguate": ESC, and keys with Ctrl or Alt, as sequences of their own.
void TerminalConsole::PushKeyboardFlags() {
  if (keyboard_ != KeyboardProtocol::kSpoken || flags_pushed_ || closed_) return;
  WriteOut("\x1b[>1u");
  flags_pushed_ = true;
}

// The terminal as it was: on every way out, before the alternate screen is left.
void TerminalConsole::PopKeyboardFlags() {
  if (!flags_pushed_) return;
  WriteOut("\x1b[<u");
  flags_pushed_ = false;
}

// With the marks a paste is known for one: its keys arrive whole, however many, up to the
// decoder's limit (without them they are typed keys, bounded as those are).
void TerminalConsole::TurnOnPasteMarks() {
  if (paste_marks_on_.empty() || paste_marks_ || closed_) return;
  WriteOut(paste_marks_on_);
  paste_marks_ = true;
}

// The terminal as it was: on every way out.
void TerminalConsole::TurnOffPasteMarks() {
  if (!paste_marks_) return;
  WriteOut(paste_marks_off_);
  paste_marks_ = false;
}

// A paste too long is refused whole: the bell says so at once, without touching the screen,
// and a note says why once the terminal is given back.
void TerminalConsole::TakeRefusedPastes() {
  const int refused = decoder_.TakeRefusedPastes();
  if (refused == 0) return;
  refused_pastes_ += refused;
  Beep();
}

// Only while the program blocks for a key with none waiting is the screen shown the one the
// click was aimed at: then it means its keys there. One in a pause or a run's turn, behind
// keys typed ahead, or after the first in one read, would land on a screen about to change,
// and is nothing.
void TerminalConsole::TakeClicks(bool keys_came) {
  const std::vector<MouseReport> clicks = decoder_.TakeClicks();
  // A replay's keys are the recording's alone; a report the program did not ask for (the
  // mouse left to the terminal) is no click.
  if (clicks.empty() || !mouse_on_ || !waiting_key_ || keys_came || !keys_.empty() || too_small_ ||
      replay_)
    return;
  // A click's keys are one act of the user's, as a paste is: they go past the typed keys'
  // buffer whole (a far cell is up to 15 moves). A recording keeps them as the keys they are.
  const std::string keys =
      QueueKeys({{MeaningOfClick(clicks.front().column, clicks.front().row), true}});
  if (recorder_ && !keys.empty()) recorder_->Keys(Seconds(), keys);
}

void TerminalConsole::TurnOnMouse() {
  if (!mouse_wanted_ || !mouse_known_ || mouse_on_ || closed_) return;
  WriteOut(std::string(kMouseOn));
  mouse_on_ = true;
}

// The terminal as it was: on every way out, so that its own selection and scrolling work
// again at the shell.
void TerminalConsole::TurnOffMouse() {
  if (!mouse_on_) return;
  WriteOut(std::string(kMouseOff));
  mouse_on_ = false;
}

void TerminalConsole::TellRefusedPastes() const {
  if (refused_pastes_ == 0) return;
  TellProblem(
      {"", 0, Format(_("pasted text longer than %zu characters was refused"), kMaxPasteKeys)});
}

// An answer still owed when the program ends would land at the shell's prompt. The terminal
// has until a little after the question to give it, and all the time the program ran counts,
// the farewell's pause with it: a terminal that never answers keeps no program waiting past
// its farewell. What came meanwhile is read, however late the end.
void TerminalConsole::AwaitOwedAnswer() {
  if (keyboard_ != KeyboardProtocol::kAsked) return;
  const auto until = asked_at_ + std::chrono::milliseconds(kOwedAnswerMs);
  do {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(until - Clock::now(), Clock::duration::zero()));
    if (poll(&input, 1, static_cast<int>(left.count())) <= 0) return;
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) return;
    decoder_.Feed(input_.Decode(std::string_view(bytes, static_cast<std::size_t>(n))));
    for (const TerminalAnswer answer : decoder_.TakeAnswers())
      if (answer == TerminalAnswer::kDeviceAttributes) keyboard_ = KeyboardProtocol::kAbsent;
  } while (keyboard_ == KeyboardProtocol::kAsked && Clock::now() < until);
}

// Under the protocol the terminal's driver no longer makes signals of Ctrl+C and Ctrl+Z: the
// program does what the driver did, the keys typed ahead dropped and the signal sent to the
// whole foreground process group, so a script around the program stops or ends with it.
void TerminalConsole::ActOnControlKey() {
  const std::optional<ControlKey> key = decoder_.TakeControlKey();
  if (!key) return;
  keys_.clear();
  typed_keys_ = 0;
  kill(0, *key == ControlKey::kInterrupt ? SIGINT : SIGTSTP);
}

// After curses has left the terminal, the last screen is printed once more into the
// ordinary screen, so it stays visible when the program has ended.
void TerminalConsole::PrintFinalScreen() const {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  WriteOut(FinalScreenBytes(Screen(), *codes_, colour_mode_, {columns, rows}, glyphs_));
}

void EndBySignal(int signal) {
  std::fflush(nullptr);
  // The stack this signal would leave in a core file is only this function's: a quit asked
  // for leaves none.
  if (signal == SIGQUIT) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
  std::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // a signal that cannot end a program ends it by its code
}

}  // namespace pm
