// The screens and the keys in the character set of a locale that is not UTF-8, on a
// pseudo-terminal of the test's own that sees the very bytes: under KOI8-R (an xterm with
// luit) the frames and the letters in KOI8-R and a Cyrillic name typed in KOI8-R stored
// whole, in UTF-8 as the catalogue is; under CP1251 and Latin-1, which have no box drawing,
// the frames in the terminal's line-drawing set, and under Latin-1 no byte that such a
// terminal takes for a C1 control. The locales are
// the test's own, made by localedef, so that none need be installed.
//   pty_locale PROGRAM CASE     (CASE: one of the rows of kCases below)
// Exits 0 when the case holds, 1 with what went wrong otherwise.
#include <iconv.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/pty_reading.h"

namespace {

using namespace std::chrono_literals;

// Many times what any wait here takes on two busy cores, as the tmux tests' waits.
constexpr auto kWait = 15s;
using pm::test::kEntryScreen, pm::test::kFarewell, pm::test::kIntro, pm::test::kMainMenu,
    pm::test::kModesMenu, pm::test::kNamePrompt;
constexpr char kName[] = "Задача ёж";
// The main menu's frame: its top left corner and the line after it.
constexpr char kFrameCorner[] = "┌───";

// `utf8` in `charset`, or "" when it has no such form.
std::string Encoded(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(utf8.size() * 4, '\0');
  char* from = const_cast<char*>(utf8.data());
  std::size_t from_left = utf8.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const bool whole = iconv(cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!whole) return "";
  out.resize(out.size() - to_left);
  return out;
}

struct Terminal {
  pid_t pid = -1;
  int master = -1;
  std::string seen;    // all the program wrote
  std::string folder;  // the test's own: the locales, the catalogue
  std::string file;    // the catalogue
};

bool Fail(Terminal& t, const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  if (t.pid > 0) {
    kill(t.pid, SIGKILL);
    waitpid(t.pid, nullptr, 0);
  }
  return false;
}

// The locale `name` (as ru_RU.KOI8-R) made from its source and character map in the test's
// folder; false when localedef made none.
bool MakeLocale(const Terminal& t, const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string command = "localedef -i " + name.substr(0, dot) + " -f " +
                              name.substr(dot + 1) + " " + t.folder + "/" + name +
                              " >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());  // warnings are no failure
  return std::filesystem::exists(t.folder + "/" + name + "/LC_CTYPE");
}

bool Start(const char* path, const std::string& locale, Terminal& t) {
  char folder[] = "/tmp/pty_locale.XXXXXX";
  if (mkdtemp(folder) == nullptr) return Fail(t, "no folder for the test");
  t.folder = folder;
  t.file = t.folder + "/tasks.pmc";
  if (!MakeLocale(t, locale)) return Fail(t, "localedef made no locale " + locale);
  t.pid =
      pm::test::StartOnPty(path, 25, "xterm-256color", t.master,
                           {{"LOCPATH", t.folder.c_str()}, {"LC_ALL", locale.c_str()}}, {t.file});
  return true;
}

void Send(Terminal& t, const std::string& bytes) {
  pm::test::SendToPty(t.master, bytes);
}

bool Shows(Terminal& t, const std::string& bytes) {
  t.seen = pm::test::ReadPtyUntil(t.master, std::move(t.seen), bytes, kWait);
  return t.seen.find(bytes) != std::string::npos;
}

// The program's end by the farewell, and what its catalogue holds then.
bool LeaveAndRead(Terminal& t, const std::string& farewell, std::string& stored) {
  Send(t, "\x1b");
  if (!Shows(t, farewell)) return Fail(t, "ESC in the main menu never ended the program");
  const int status = pm::test::WaitEnd(t.pid, t.master, t.seen, kWait);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(t, "no clean end");
  std::ifstream in(t.file);
  stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove_all(t.folder, ignored);
  return true;
}

// KOI8-R: the menu's frame and heading in KOI8-R and nothing of UTF-8; a name typed in
// KOI8-R at the name prompt is stored in UTF-8 as typed.
bool Koi8r(const char* path) {
  Terminal t;
  const char* set = "KOI8-R";
  if (!Start(path, "ru_RU.KOI8-R", t)) return false;
  if (!Shows(t, kIntro)) return Fail(t, "the first page never showed");
  Send(t, "\x1b");
  if (!Shows(t, Encoded(kMainMenu, set))) return Fail(t, "no main menu in KOI8-R");
  if (!Shows(t, Encoded(kFrameCorner, set))) return Fail(t, "no frame in KOI8-R");
  if (t.seen.find(kFrameCorner) != std::string::npos ||
      t.seen.find("\xe2\x94") != std::string::npos)
    return Fail(t, "box drawing written in UTF-8");
  Send(t, "\x1b[B\r");
  if (!Shows(t, Encoded(kNamePrompt, set))) return Fail(t, "the entry never asked for a name");
  Send(t, Encoded(kName, set) + "\r");
  if (!Shows(t, Encoded(kEntryScreen, set))) return Fail(t, "the name never led to the entry");
  // The name typed shows in KOI8-R too, on the entry screen.
  if (!Shows(t, Encoded("Задача", set))) return Fail(t, "the name typed is not shown");
  Send(t, "4\r2\r2\r3\r6\r ");
  if (!Shows(t, Encoded(kModesMenu, set))) return Fail(t, "the program's entry never ended");
  Send(t, "\x1b");
  if (!Shows(t, Encoded(kMainMenu, set))) return Fail(t, "ESC never led back to the main menu");
  std::string stored;
  if (!LeaveAndRead(t, kFarewell, stored)) return false;
  if (stored.find("program \"" + std::string(kName) + "\"\n") == std::string::npos)
    return Fail(t, "the catalogue holds: " + stored);
  // Nothing in UTF-8 all along, the screen printed again at the end with the rest: no box
  // drawing (E2 94, E2 95) and no Cyrillic letter (D0 or D1 before a byte from 80 to BF).
  for (std::size_t at = 0; at + 1 < t.seen.size(); ++at) {
    const auto lead = static_cast<unsigned char>(t.seen[at]);
    const auto next = static_cast<unsigned char>(t.seen[at + 1]);
    if ((lead == 0xE2 && (next == 0x94 || next == 0x95)) ||
        ((lead == 0xD0 || lead == 0xD1) && next >= 0x80 && next < 0xC0))
      return Fail(t, "UTF-8 written at byte " + std::to_string(at));
  }
  return true;
}

// A set without box drawing: the frame in the terminal's line-drawing set, the heading in
// the set (or as "?" where it has no Cyrillic) and, in all the program wrote, no byte from
// 0x80 to 0x9F where the terminal would take it for a C1 control.
struct LineDrawn {
  const char* locale;
  const char* charset;
  std::string heading;  // the main menu's, in the set
  bool c1_controls;     // whether the terminal takes bytes 0x80-0x9F for C1 controls
};

bool FrameDrawn(const char* path, const LineDrawn& c) {
  Terminal t;
  if (!Start(path, c.locale, t)) return false;
  if (!Shows(t, kIntro)) return Fail(t, "the first page never showed");
  Send(t, "\x1b");
  if (!Shows(t, "\x1b(0lqqq")) return Fail(t, "no frame in the line-drawing set");
  if (!Shows(t, c.heading)) return Fail(t, std::string("no main menu in ") + c.charset);
  std::string stored;
  if (!LeaveAndRead(t, kFarewell, stored)) return false;
  if (!c.c1_controls) return true;
  for (const char byte : t.seen) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x80 && b < 0xA0) return Fail(t, "a C1 control byte written: " + std::to_string(b));
  }
  return true;
}

const pm::test::PtyCase kCases[] = {
    {"koi8r", Koi8r},
    {"cp1251",
     [](const char* p) {
       return FrameDrawn(p, {"ru_RU.CP1251", "CP1251", Encoded(kMainMenu, "CP1251"), false});
     }},
    {"latin1",
     [](const char* p) {
       return FrameDrawn(p, {"en_US.ISO-8859-1", "ISO-8859-1", "???????? ??????:", true});
     }},
};

}  // namespace

int main(int argc, char** argv) {
  return pm::test::RunNamedCase(argc, argv, kCases);
}
