// The program and the mouse on a pseudo-terminal of the test's own: clicks sent as a terminal
// sends them lead through the same screens as the keys for them; the reporting mode is asked
// for only where the terminal knows it, and is turned off on every way out.
//   pty_mouse PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/glyphs.h"
#include "e2e/pty_reading.h"
#include "help/texts.h"
#include "machine/run_screen.h"
#include "platform/cp866.h"
#include "shell/kit.h"
#include "support/virtual_terminal.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 15s;
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
using pm::test::kEntryScreen, pm::test::kFarewell, pm::test::kIntro, pm::test::kMainMenu,
    pm::test::kModesMenu, pm::test::kNamePrompt;
constexpr char kAskSgrMouse[] = "\x1b[?1006$p";
constexpr char kIntroPage2[] = "РЕКОМЕНДУЕМАЯ ЛИТЕРАТУРА:";
constexpr char kEditor[] = "Шаг вправо";
constexpr char kRunModes[] = "Автоматический";
constexpr char kSpeedBox[] = "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ";
constexpr char kEnter[] = "\r", kEsc[] = "\x1b", kDown[] = "\x1b[B", kRight[] = "\x1b[C";
constexpr char kF1[] = "\x1bOP";
const std::string kPointerOnSecond = "                   │    ►      Ввод пpогpаммы       ◄      │";

struct Terminal {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // all the program wrote
};

Terminal Start(const char* path, const char* term, const std::vector<std::string>& arguments = {},
               std::initializer_list<std::pair<const char*, const char*>> settings = {}) {
  Terminal t;
  t.pid = pm::test::StartOnPty(path, 25, term, t.master, settings, arguments);
  return t;
}

void Send(Terminal& t, const std::string& bytes) {
  pm::test::SendToPty(t.master, bytes);
}

// A press and a release of the first button, as xterm sends them in the SGR form.
std::string SgrClick(int column, int row) {
  const std::string at = std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

std::string X10(int button, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

std::string Urxvt(int button, int column, int row) {
  return "\x1b[" + std::to_string(32 + button) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + "M";
}

std::vector<std::string> Rows(const std::string& bytes) {
  pm::test::VirtualTerminal terminal;
  terminal.Feed(bytes);
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    rows.push_back(terminal.RowText(row));
    while (!rows.back().empty() && rows.back().back() == ' ') rows.back().pop_back();
  }
  return rows;
}

bool ReadUntil(Terminal& t, const std::function<bool(const std::string&)>& done) {
  t.seen = pm::test::ReadPty(t.master, t.seen, kWait, done);
  return done(t.seen);
}

// Whether `text` shows on the screen now (not merely was written once).
bool Shows(Terminal& t, const std::string& text) {
  return ReadUntil(t, [&](const std::string& s) {
    if (s.find(text) == std::string::npos) return false;
    for (const std::string& row : Rows(s))
      if (row.find(text) != std::string::npos) return true;
    return false;
  });
}

bool Fail(Terminal& t, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  kill(t.pid, SIGKILL);
  waitpid(t.pid, nullptr, 0);
  return false;
}

// As many times off as on, the last off after the last on.
bool TurnedOff(Terminal& t) {
  const std::string wrong = pm::test::ModeGivenBack(t.seen, kMouseOn, kMouseOff, "the mouse");
  return wrong.empty() || Fail(t, wrong);
}

bool EndsWith(Terminal& t, bool by_signal, int value) {
  const int status = pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
  const bool ok = by_signal ? (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == value)
                            : (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == value);
  if (!ok) return Fail(t, "ended otherwise (status " + std::to_string(status) + ")");
  return true;
}

// One step of a run: bytes to send, then a text the screen must show before the next.
struct Step {
  std::string bytes;
  std::string then;
};

bool Steps(Terminal& t, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    Send(t, step.bytes);
    if (!Shows(t, step.then)) return Fail(t, "never showed " + step.then);
  }
  return true;
}

// Whether the tape's row shows a mark at `column` (1-based).
bool ShowsMarkAt(Terminal& t, int column) {
  return ReadUntil(t, [&](const std::string& s) {
    const std::string row = Rows(s)[2];
    std::size_t glyph = 0;
    for (std::size_t at = 0; at < row.size(); ++at) {
      if ((static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) continue;
      ++glyph;
      if (static_cast<int>(glyph) == column) return row[at] == 'v';
    }
    return false;
  });
}

// A text the program shows, as the terminal shows it: in UTF-8, without the blanks around it.
std::string Shown(std::string_view cp866) {
  std::string text = pm::Cp866ToUtf8(cp866);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string GlyphText(std::uint8_t byte) {
  std::string text;
  pm::AppendUtf8(text, pm::GlyphOf(byte));
  return text;
}

// The glyph at a 1-based column of a row as Rows gives it; empty past its end.
std::string GlyphAt(const std::string& row, int column) {
  int glyph = 0;
  for (std::size_t at = 0; at < row.size(); ++at) {
    if ((static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) continue;
    if (++glyph < column) continue;
    std::size_t end = at + 1;
    while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) ++end;
    return row.substr(at, end - at);
  }
  return "";
}

// What the system tells of the program: the state letter of /proc/PID/stat, and the bytes it
// has read so far.
char ProcessState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), {}};
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

long long BytesRead(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = -1;
  while (file >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Until `holds`, asked again every millisecond; false when it does not within kWait.
bool Until(const std::function<bool()>& holds) {
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// All the program has written and the terminal holds.
void Drain(Terminal& t) {
  for (;;) {
    pollfd p{t.master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(t.master, buffer, sizeof buffer);
    if (n <= 0) return;
    t.seen.append(buffer, static_cast<std::size_t>(n));
  }
}

// The program has done with what it was given and sleeps (at its wait for a key, or in a
// pause), and all it drew is read. A step run tests for a key before each turn, where a key
// ends the run and a click is nothing: its keys and clicks are sent only once it waits.
bool Settled(Terminal& t) {
  if (!Until([&] {
        Drain(t);
        return ProcessState(t.pid) == 'S';
      }))
    return Fail(t, "the program never came to wait");
  Drain(t);
  return true;
}

// A click the program has read whole, on its own: a click read with a key is nothing, so
// one that means nothing is sent only after the one before was read.
bool ClickRead(Terminal& t, int column, int row) {
  const long long before = BytesRead(t.pid);
  const std::string click = SgrClick(column, row);
  Send(t, click);
  if (before < 0 ||
      !Until([&] { return BytesRead(t.pid) >= before + static_cast<long long>(click.size()); }))
    return Fail(t, "the click was never read");
  return Settled(t);
}

// Until the screen is `rows`.
bool ShowsRows(Terminal& t, const std::vector<std::string>& rows) {
  return ReadUntil(t, [&](const std::string& s) { return Rows(s) == rows; });
}

// Until the screen differs from `rows`, then until the program waits: the screen it waits on.
bool ChangedFrom(Terminal& t, const std::vector<std::string>& rows) {
  if (!ReadUntil(t, [&](const std::string& s) { return Rows(s) != rows; }))
    return Fail(t, "the screen never changed");
  return Settled(t);
}

void Close(Terminal& t) {
  kill(t.pid, SIGKILL);
  waitpid(t.pid, nullptr, 0);
}

// The same screens by clicks as by keys: the intro's two pages, the main menu's and the
// modes menu's items, the editor's head cell and a cell beside it. The final screens are
// compared whole; the clicking run ends by ESC and gives the mouse back.
bool ClicksAsKeys(const char* path) {
  Terminal keys = Start(path, "xterm-256color");
  Terminal clicks = Start(path, "xterm-256color");
  if (!Shows(keys, kIntro) || !Shows(clicks, kIntro)) return Fail(keys, "no start");
  if (!ReadUntil(clicks,
                 [](const std::string& s) { return s.find(kMouseOn) != std::string::npos; }))
    return Fail(clicks, "the mouse was not asked for under xterm");
  if (!Steps(keys, {{kEnter, kIntroPage2},
                    {kEnter, kMainMenu},
                    {kEnter, kModesMenu},
                    {std::string(kDown) + kEnter, kEditor}}))
    return false;
  if (!Steps(clicks, {{SgrClick(40, 5), kIntroPage2},
                      {SgrClick(1, 1), kMainMenu},
                      {SgrClick(40, 10), kModesMenu},
                      {SgrClick(30, 12), kEditor}}))
    return false;
  Send(keys, kDown);
  Send(clicks, SgrClick(38, 3));
  if (!ShowsMarkAt(keys, 38) || !ShowsMarkAt(clicks, 38)) return Fail(clicks, "no mark put");
  Send(keys, std::string(kRight) + kRight);
  Send(clicks, SgrClick(48, 2));
  if (!ShowsMarkAt(keys, 28)) return Fail(keys, "the tape did not shift by the keys");
  if (!ShowsMarkAt(clicks, 28)) return Fail(clicks, "the tape did not shift by the click");
  if (Rows(keys.seen) != Rows(clicks.seen)) return Fail(clicks, "the screens differ");
  Close(keys);
  if (!Steps(clicks, {{kEsc, kModesMenu}, {kEsc, kMainMenu}, {kEsc, kFarewell}})) return false;
  return EndsWith(clicks, false, 0) && TurnedOff(clicks);
}

// A help page by clicks as by keys: F1 opens it from the main menu; a click on its text turns
// the page, any click on the second page leaves it, and a click on the first page's ESC
// prompt leaves at once. The menu they come back to takes the next key.
bool HelpPageByClicks(const char* path) {
  const std::string first = Shown(pm::help::kHelpMainMenuPage1[5]);
  const std::string second = Shown(pm::help::kHelpMainMenuPage2[2]);
  const int esc_prompt = static_cast<int>(pm::help::kHelpMainMenuPage1.size());
  Terminal keys = Start(path, "xterm-256color");
  Terminal clicks = Start(path, "xterm-256color");
  for (Terminal* t : {&keys, &clicks})
    if (!Steps(*t, {{"", kIntro}, {kEsc, kMainMenu}})) return false;
  if (!Steps(keys,
             {{kF1, first}, {kEnter, second}, {kEsc, kMainMenu}, {kF1, first}, {kEsc, kMainMenu}}))
    return false;
  if (!Steps(clicks, {{kF1, first},
                      {SgrClick(40, 3), second},
                      {SgrClick(40, 3), kMainMenu},
                      {kF1, first},
                      {SgrClick(30, esc_prompt), kMainMenu}}))
    return false;
  for (Terminal* t : {&keys, &clicks}) {
    Send(*t, kDown);
    if (!ReadUntil(*t, [](const std::string& s) { return Rows(s)[11] == kPointerOnSecond; }))
      return Fail(*t, "the menu did not take Down");
  }
  if (!Settled(keys) || !Settled(clicks)) return false;
  if (Rows(keys.seen) != Rows(clicks.seen)) return Fail(clicks, "the screens differ");
  Close(keys);
  Close(clicks);
  return true;
}

// From the intro to the run-modes menu of the built-in program, a mark put under the head
// first, by keys on one terminal and by clicks on the other (ESC leaves the editor on both:
// a click there means a cell).
bool ToRunModes(Terminal& keys, Terminal& clicks) {
  for (Terminal* t : {&keys, &clicks})
    if (!Steps(*t, {{"", kIntro}, {kEsc, kMainMenu}})) return false;
  if (!Steps(keys, {{kEnter, kModesMenu}, {std::string(kDown) + kEnter, kEditor}})) return false;
  if (!Steps(clicks, {{SgrClick(40, 10), kModesMenu}, {SgrClick(30, 12), kEditor}})) return false;
  Send(keys, kDown);
  Send(clicks, SgrClick(38, 3));
  if (!ShowsMarkAt(keys, 38) || !ShowsMarkAt(clicks, 38)) return Fail(clicks, "no mark put");
  if (!Steps(keys, {{kEsc, kModesMenu}, {kEnter, kRunModes}})) return false;
  if (!Steps(clicks, {{kEsc, kModesMenu}, {SgrClick(40, 10), kRunModes}})) return false;
  if (!Settled(keys) || !Settled(clicks)) return false;
  if (Rows(keys.seen) != Rows(clicks.seen)) return Fail(clicks, "the run-modes menus differ");
  return true;
}

// Whether the speed box's pointer stood on its second item at some moment of what the
// program wrote after `from`.
bool PointerWasOnSecondSpeed(const Terminal& t, std::size_t from) {
  const pm::SelectorPlace& box = pm::kSpeedSelector;
  const int row = box.first_row + pm::kSelectorRowStep;
  const std::string_view seen = t.seen;
  pm::test::VirtualTerminal terminal;
  terminal.Feed(seen.substr(0, from));
  for (std::size_t at = from; at < seen.size(); ++at) {
    terminal.Feed(seen.substr(at, 1));
    const std::string text = terminal.RowText(row - 1);
    if (GlyphAt(text, box.left_column) == GlyphText(pm::kSignRight) &&
        GlyphAt(text, box.right_column) == GlyphText(pm::kSignLeft))
      return true;
  }
  return false;
}

// The run-modes menu's first item opens the speed box, and a click on the box's second item
// chooses it as Down and Enter do: the pointer goes there, then the run starts.
bool SpeedBoxByClicks(const char* path) {
  const std::string run = Shown(pm::kListingHeader);
  Terminal keys = Start(path, "xterm-256color");
  Terminal clicks = Start(path, "xterm-256color");
  if (!ToRunModes(keys, clicks)) return false;
  if (!Steps(keys, {{kEnter, kSpeedBox}})) return false;
  if (!Steps(clicks, {{SgrClick(40, 10), kSpeedBox}})) return false;
  if (!Settled(keys) || !Settled(clicks)) return false;
  if (Rows(keys.seen) != Rows(clicks.seen)) return Fail(clicks, "the speed boxes differ");
  const std::size_t keys_from = keys.seen.size(), clicks_from = clicks.seen.size();
  if (!Steps(keys, {{std::string(kDown) + kEnter, run}})) return false;
  if (!Steps(clicks, {{SgrClick(60, 16), run}})) return false;
  if (!PointerWasOnSecondSpeed(keys, keys_from)) return Fail(keys, "Down did not reach the item");
  if (!PointerWasOnSecondSpeed(clicks, clicks_from))
    return Fail(clicks, "the click chose another item than the second");
  Close(keys);
  Close(clicks);
  return true;
}

// The run-modes menu's second item starts a step run, and each click anywhere on the run
// screen is one command, as each Enter is: the screen after each is the same.
bool StepRunByClicks(const char* path) {
  const std::string run = Shown(pm::kListingHeader);
  Terminal keys = Start(path, "xterm-256color");
  Terminal clicks = Start(path, "xterm-256color");
  if (!ToRunModes(keys, clicks)) return false;
  if (!Steps(keys, {{std::string(kDown) + kEnter, run}})) return false;
  if (!Steps(clicks, {{SgrClick(34, 12), run}})) return false;
  if (!Settled(keys) || !Settled(clicks)) return false;
  if (Rows(keys.seen) != Rows(clicks.seen)) return Fail(clicks, "the run screens differ");
  for (const auto& [column, row] : {std::pair{40, 15}, {1, 1}}) {
    const std::vector<std::string> before = Rows(keys.seen);
    Send(keys, kEnter);
    if (!ChangedFrom(keys, before)) return false;
    Send(clicks, SgrClick(column, row));
    if (!ShowsRows(clicks, Rows(keys.seen)))
      return Fail(clicks, "the click at " + std::to_string(column) + "," + std::to_string(row) +
                              " was not the step Enter took");
    if (!Settled(clicks)) return false;
  }
  Close(keys);
  Close(clicks);
  return true;
}

// The entry grid's op-code field: a click on the field, on the hint, on the grid or off it
// is no key, and the screen stays as it was; the digit typed after them is echoed as it is
// without them.
bool NumberFieldTakesNoClick(const char* path) {
  Terminal keys = Start(path, "xterm-256color");
  Terminal clicks = Start(path, "xterm-256color");
  for (Terminal* t : {&keys, &clicks})
    if (!Steps(*t, {{"", kIntro},
                    {kEsc, kMainMenu},
                    {std::string(kDown) + kEnter, kNamePrompt},
                    {"xq", "xq"},
                    {kEnter, kEntryScreen}}) ||
        !Settled(*t))
      return false;
  const std::vector<std::string> before = Rows(keys.seen);
  if (Rows(clicks.seen) != before) return Fail(clicks, "the entry screens differ");
  Send(keys, "4");
  if (!ChangedFrom(keys, before)) return false;
  for (const auto& [column, row] : {std::pair{15, 9}, {53, 9}, {40, 12}, {1, 1}, {80, 25}}) {
    if (!ClickRead(clicks, column, row)) return false;
    if (Rows(clicks.seen) != before)
      return Fail(clicks, "the click at " + std::to_string(column) + "," + std::to_string(row) +
                              " changed the screen");
  }
  Send(clicks, "4");
  if (!ShowsRows(clicks, Rows(keys.seen)))
    return Fail(clicks, "the digit after the clicks was not echoed as alone");
  Close(keys);
  Close(clicks);
  return true;
}

// The forms a terminal may send without being asked are read as clicks too.
bool OlderFormsRead(const char* path) {
  Terminal t = Start(path, "xterm-256color");
  if (!Shows(t, kIntro)) return Fail(t, "no start");
  if (!Steps(t, {{X10(0, 40, 5) + X10(3, 40, 5), kIntroPage2},
                 {Urxvt(0, 40, 5) + Urxvt(3, 40, 5), kMainMenu},
                 {SgrClick(30, 12), kNamePrompt}}))
    return false;
  kill(t.pid, SIGTERM);
  return EndsWith(t, true, SIGTERM) && TurnedOff(t);
}

// Reports of every kind in the name prompt, where a click means nothing: the name gets only
// what is typed after them, as without them.
bool ReportsAreNoKeys(const char* path) {
  const std::string reports = SgrClick(1, 1) + SgrClick(40, 12) + "\x1b[<64;5;5M\x1b[<65;5;5M" +
                              "\x1b[<32;6;6M\x1b[<2;7;7M\x1b[<2;7;7m" + X10(0, 1, 1) +
                              X10(3, 1, 1) + X10(64, 90, 3) + Urxvt(0, 9, 9) + Urxvt(3, 9, 9);
  std::vector<std::string> screens;
  for (const std::string& before : {std::string(), reports}) {
    Terminal t = Start(path, "xterm-256color");
    if (!Steps(t, {{"", kIntro}, {kEsc, kMainMenu}, {std::string(kDown) + kEnter, kNamePrompt}}))
      return false;
    Send(t, before + "xq");
    if (!Shows(t, "xq")) return Fail(t, "the typed name never showed");
    screens.push_back(Rows(t.seen)[0] + "\n");
    for (const std::string& row : Rows(t.seen)) screens.back() += row + "\n";
    Close(t);
  }
  if (screens[0] != screens[1]) {
    std::fprintf(stderr, "FAIL: the reports changed the screen:\n%s\n%s", screens[0].c_str(),
                 screens[1].c_str());
    return false;
  }
  return true;
}

bool SigtermTurnsOff(const char* path) {
  Terminal t = Start(path, "xterm-256color");
  if (!Shows(t, kIntro)) return Fail(t, "no start");
  kill(t.pid, SIGTERM);
  return EndsWith(t, true, SIGTERM) && TurnedOff(t);
}

bool CtrlCTurnsOff(const char* path) {
  Terminal t = Start(path, "xterm-256color");
  if (!Steps(t, {{"", kIntro}, {kEsc, kMainMenu}})) return false;
  Send(t, "\x03");
  return EndsWith(t, true, SIGINT) && TurnedOff(t);
}

// A suspension gives the mouse back; here, with no shell to stop it for, the program takes
// the terminal again at once, and the mouse with it.
bool SuspendTurnsOffAndOnAgain(const char* path) {
  Terminal t = Start(path, "xterm-256color");
  if (!Shows(t, kIntro)) return Fail(t, "no start");
  const std::size_t before = t.seen.size();
  kill(t.pid, SIGTSTP);
  if (!ReadUntil(t, [before](const std::string& s) {
        const std::size_t off = s.find(kMouseOff, before);
        return off != std::string::npos && s.find(kMouseOn, off) != std::string::npos;
      }))
    return Fail(t, "the suspension did not turn the mouse off and on again");
  if (!Steps(t, {{SgrClick(40, 5), kIntroPage2}})) return false;
  kill(t.pid, SIGTERM);
  return EndsWith(t, true, SIGTERM) && TurnedOff(t);
}

// Without the mouse: nothing asked, and a click sent all the same is nothing, not a key.
bool LeftToTheTerminal(const char* path, const std::vector<std::string>& arguments,
                       std::initializer_list<std::pair<const char*, const char*>> settings) {
  Terminal t = Start(path, "xterm-256color", arguments, settings);
  if (!Steps(t, {{"", kIntro}, {kEsc, kMainMenu}})) return false;
  // The click in a write of its own, so that it cannot pass for one that came with a key;
  // the Down after it is the marker that the click was read and did nothing.
  Send(t, SgrClick(30, 12));
  Send(t, kDown);
  if (!ReadUntil(t, [](const std::string& s) { return Rows(s)[11] == kPointerOnSecond; }))
    return Fail(t, "the pointer is not on the second item: " + Rows(t.seen)[11]);
  if (t.seen.find(kMouseOn) != std::string::npos) return Fail(t, "the mouse was asked for");
  if (t.seen.find(kAskSgrMouse) != std::string::npos) return Fail(t, "the terminal was asked");
  kill(t.pid, SIGTERM);
  return EndsWith(t, true, SIGTERM);
}

// An entry that says nothing of the mouse: the terminal is asked, and its answer decides.
bool AskedOfTheTerminal(const char* path, bool answers) {
  Terminal t = Start(path, "vt220");
  if (!ReadUntil(t, [](const std::string& s) { return s.find("\x1b[c") != std::string::npos; }))
    return Fail(t, "no device attributes request");
  if (t.seen.find(kAskSgrMouse) == std::string::npos) return Fail(t, "the terminal was not asked");
  if (t.seen.find(kAskSgrMouse) > t.seen.find("\x1b[c"))
    return Fail(t, "asked after the device attributes");
  Send(t, std::string(answers ? "\x1b[?1006;2$y" : "") + "\x1b[?62;22c");
  if (!Shows(t, kIntro)) return Fail(t, "no start");
  if (answers) {
    if (!ReadUntil(t, [](const std::string& s) { return s.find(kMouseOn) != std::string::npos; }))
      return Fail(t, "the answer did not turn the mouse on");
    if (!Steps(t, {{SgrClick(40, 5), kIntroPage2}})) return false;
  } else if (!Steps(t, {{kEsc, kMainMenu}})) {
    return false;
  }
  if (!answers && t.seen.find(kMouseOn) != std::string::npos)
    return Fail(t, "the mouse was asked for without an answer");
  if (!Steps(t, {{answers ? kEnter : "", kMainMenu}, {kEsc, kFarewell}})) return false;
  if (!EndsWith(t, false, 0)) return false;
  return !answers || TurnedOff(t);
}

const pm::test::PtyCase kCases[] = {
    {"clicks_as_keys", ClicksAsKeys},
    {"help_page", HelpPageByClicks},
    {"speed_box", SpeedBoxByClicks},
    {"step_run", StepRunByClicks},
    {"number_field", NumberFieldTakesNoClick},
    {"older_forms", OlderFormsRead},
    {"reports_no_keys", ReportsAreNoKeys},
    {"sigterm", SigtermTurnsOff},
    {"ctrl_c", CtrlCTurnsOff},
    {"suspend", SuspendTurnsOffAndOnAgain},
    {"no_mouse_option", [](const char* p) { return LeftToTheTerminal(p, {"--no-mouse"}, {}); }},
    {"no_mouse_setting",
     [](const char* p) {
       return LeftToTheTerminal(p, {}, {{"POSTMACHINE_NO_MOUSE", "1"}});
     }},
    {"asked_answered", [](const char* p) { return AskedOfTheTerminal(p, true); }},
    {"asked_unanswered", [](const char* p) { return AskedOfTheTerminal(p, false); }},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
