// The grade book as a workbook, read back as a spreadsheet program reads it (openpyxl): every
// cell's value and kind (a name like "=2+3" stays text), the sheets' names and order, the
// frozen bold header, the widths; then what may be replaced and what is refused, and what a
// failed write (a full disk) leaves.
#include "platform/grade_workbook.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/messages.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// The python3 that has openpyxl: Debian's first, since another on the PATH may lack it.
std::string PythonWithOpenpyxl() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string command = std::string(python) + " -c 'import openpyxl' 2>/dev/null";
    // The shell's exit status is 0 only when the interpreter exists and the import worked. A
    // missing program and a missing module therefore both move on to the next candidate, with
    // their messages discarded.
    if (std::system(command.c_str()) == 0) return python;
  }
  return "";
}

// A text as Python's json.dumps(..., ensure_ascii=False) writes it.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "я", two bytes long,
// counts as one character.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

GradeBook SmallBook(const std::string& grades_title = "grades",
                    const std::string& checks_title = "checks") {
  using C = GradeCell;
  GradeBook book;
  book.grades.title = grades_title;
  book.grades.header = {"file", "a (2)", "задача (3)"};
  // The texts are ones a spreadsheet may take for something else: formulas, numbers with leading
  // zeros or an exponent, a boolean, a date. Number cells stand beside them, so that both kinds
  // are checked within a row.
  book.grades.rows = {
      {C::Text("=2+3"), C::Number(2), C::Number(3)},
      {C::Text("=HYPERLINK(\"x\")"), C::Number(0), C::Number(1)},
      {C::Text("0012"), C::Number(1234567), C::Text("ошибка")},
      {C::Text("1e5"), C::Number(1), C::Number(0)},
      {C::Text("Иванов Пётр.pmc"), C::Number(2), C::Number(2)},
      {C::Text("+1"), C::Number(-1), C::Text("=A1")},
      {C::Text("@a"), C::Text("-2"), C::Text(" 7")},
      {C::Text("a\tb"), C::Text("TRUE"), C::Text("1/2")},
  };
  book.checks.title = checks_title;
  book.checks.header = {"file", "task", "line", "check", "verdict"};
  // The long check text has 6 + 100 + 9 = 115 characters, which takes its column past the width
  // limit of 60.
  book.checks.rows = {
      {C::Text("=2+3"), C::Text("a"), C::Number(3), C::Text("check [.] -> [v]"), C::Text("passed")},
      {C::Text("0012"), C::Text("задача"), C::Number(12),
       C::Text("check " + std::string(100, 'v') + " -> fault"), C::Text("no stop")},
  };
  return book;
}

// What the reader says of the cells, the bold ones and the frozen rows, as it would say it.
std::vector<std::string> Expected(const GradeBook& book, const std::vector<std::string>& names) {
  // The lines are compared as one list, so their order counts: the sheets, then for each sheet its
  // freeze, each header cell followed by its bold line, and the data row by row.
  std::vector<std::string> out = {"[\"sheets\", [" + Json(names[0]) + ", " + Json(names[1]) + "]]"};
  const GradeTable* tables[] = {&book.grades, &book.checks};
  for (int s = 0; s < 2; ++s) {
    const std::string sheet = std::to_string(s);
    out.push_back("[\"freeze\", " + sheet + ", \"A2\"]");
    const GradeTable& table = *tables[s];
    for (std::size_t c = 0; c < table.header.size(); ++c) {
      const std::string at = sheet + ", 1, " + std::to_string(c + 1);
      out.push_back("[\"cell\", " + at + ", \"s\", " + Json(table.header[c]) + "]");
      out.push_back("[\"bold\", " + at + "]");
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r)
      for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
        const GradeCell& cell = table.rows[r][c];
        // Sheets count from 0 but rows and columns from 1, and the header takes row 1, so data row
        // 0 is row 2. The first data cell of the grades gives ["cell", 0, 2, 1, "s", "=2+3"].
        const std::string at = sheet + ", " + std::to_string(r + 2) + ", " + std::to_string(c + 1);
        out.push_back("[\"cell\", " + at + ", " +
                      (cell.kind == GradeCell::Kind::kNumber
                           ? "\"n\", " + std::to_string(cell.number)
                           : "\"s\", " + Json(cell.text)) +
                      "]");
      }
  }
  return out;
}

// Gives each test a folder of its own under /tmp and looks up the Python reader once per SetUp.
// Some members are public because the cases of the replacing test call them from plain lambdas.
class GradeWorkbook : public testing::Test {
 public:
  void SetUp() override {
    if (!GradeWorkbookAvailable()) GTEST_SKIP() << "built without libxlsxwriter";
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char name[] = "/tmp/postmachine-workbook-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    python_ = PythonWithOpenpyxl();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp skipped, and then there is no folder to clear.
    if (folder_.empty()) return;
    std::error_code ignored;
    // Gives the owner full rights on every subfolder before the removal, since an ordinary user
    // cannot delete what lies in a folder without write permission.
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // when Write returns.
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary files left anywhere under the folder.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      if (entry.path().filename().string().starts_with(".postmachine-"))
        out.push_back(entry.path().string());
    return out;
  }
  // The reader's lines, or none with the reason why there is no reader.
  std::vector<std::string> ReadBack(const std::string& path, std::string& why) const {
    // An empty result alone does not tell a missing reader from a reader that printed nothing, so
    // callers look at `why` first. It is set only here.
    if (python_.empty()) {
      why = "no python3 with openpyxl (Debian's python3-openpyxl) to read the workbook back";
      return {};
    }
    const std::string command =
        python_ + " " POSTMACHINE_SUPPORT_DIR "/read_workbook.py '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // Reads up to the end of the output before pclose, so that the reader can finish writing and
    // its exit status tells of the workbook alone.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the reader refused " << path;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Filters without reordering. The closing quote is part of the prefix, so a kind matches only as
  // a whole word.
  static std::vector<std::string> Only(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      for (const std::string& kind : kinds)
        if (line.starts_with("[\"" + kind + "\"")) out.push_back(line);
    return out;
  }

  fs::path folder_;
  std::string python_;
};

TEST_F(GradeWorkbook, ReadsBackCellForCellWithTextKeptAsText) {
  const GradeBook book = SmallBook();
  ASSERT_EQ(WriteGradeWorkbook(book, Path("grades.xlsx")), "");
  // A workbook is a ZIP archive, and these four bytes are the signature of its first local file
  // header. This is checked even where no reader is installed.
  EXPECT_EQ(Read(Path("grades.xlsx")).substr(0, 4), std::string("PK\x03\x04"));
  std::string why;
  const std::vector<std::string> lines = ReadBack(Path("grades.xlsx"), why);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(Only(lines, {"sheets", "freeze", "cell", "bold"}),
            Expected(book, {"grades", "checks"}));

  // Each column as wide as its longest cell in characters (not bytes), to a limit.
  const GradeTable* tables[] = {&book.grades, &book.checks};
  for (int s = 0; s < 2; ++s) {
    const GradeTable& table = *tables[s];
    // A column the reader gives no width for stays 0 and fails the comparison below, as every
    // header here is at least four characters long.
    std::vector<double> widths(table.header.size(), 0);
    for (const std::string& line : Only(lines, {"width"})) {
      int sheet = 0, column = 0;
      double width = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "[\"width\", %d, %d, %lf]", &sheet, &column, &width), 3)
          << line;
      // The reader's lines cover both sheets; this keeps those of the current one and guards the
      // index, with column 1 going to widths[0].
      if (sheet == s && column >= 1 && static_cast<std::size_t>(column) <= widths.size())
        widths[static_cast<std::size_t>(column - 1)] = width;
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
      std::size_t longest = Characters(table.header[c]);
      for (const auto& row : table.rows) {
        const GradeCell& cell = row[c];
        longest = std::max(longest, cell.kind == GradeCell::Kind::kNumber
                                        ? std::to_string(cell.number).size()
                                        : Characters(cell.text));
      }
      // Two characters of margin, at most 60 in all. "задача (3)" is the longest cell of its
      // column with 10 characters, so 12 is wanted; the 115-character check gives 60. The
      // comparison allows a difference of less than one character, since stored widths may be
      // fractions.
      const double wanted = static_cast<double>(std::min<std::size_t>(longest + 2, 60));
      EXPECT_LT(std::fabs(widths[c] - wanted), 1.0)
          << "sheet " << s << " column " << c + 1 << " is " << widths[c] << " wide";
    }
  }
}

struct SheetNames {
  std::string grades, checks;              // the titles
  std::string grades_sheet, checks_sheet;  // the sheets' names
};

TEST_F(GradeWorkbook, NamesTheSheetsAsExcelAllows) {
  // Excel allows 31 characters in a sheet name, counted in UTF-16 units. Thirty-one "я" just fit
  // and a further letter is cut. A face takes two units, so fifteen make 30 and a sixteenth would
  // make 32: it must go whole, not be split in half.
  std::string thirty_one_ya, fifteen_faces;
  for (int i = 0; i < 31; ++i) thirty_one_ya += "я";
  for (int i = 0; i < 15; ++i) fifteen_faces += "😀";
  // Besides length, the cases cover forbidden characters turned into "_", quotes at the ends
  // dropped, and an empty title replaced by the sheet's default name. "History" is reserved by
  // Excel, and names that differ only in case collide, hence "same (2)".
  const SheetNames cases[] = {
      {"grades", "checks", "grades", "checks"},
      {"a:b[c]*?/\\d", "'quoted'", "a_b_c_____d", "quoted"},
      {"", "", "Sheet1", "Sheet2"},
      {"Same", "same", "Same", "same (2)"},
      {"History", thirty_one_ya + "ё", "Sheet1", thirty_one_ya},
      {fifteen_faces + "😀", "tab\there", fifteen_faces, "tab_here"},
  };
  for (const SheetNames& c : cases) {
    const GradeBook book = SmallBook(c.grades, c.checks);
    ASSERT_EQ(WriteGradeWorkbook(book, Path("names.xlsx")), "") << c.grades;
    std::string why;
    const std::vector<std::string> lines = ReadBack(Path("names.xlsx"), why);
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "[\"sheets\", [" + Json(c.grades_sheet) + ", " + Json(c.checks_sheet) + "]]")
        << c.grades << " / " << c.checks;
  }
}

// One starting state and the outcome expected of a write over it. An empty `refused` selects the
// checks of a written workbook, any other text those of a refusal.
struct StandingThere {
  const char* what;
  const char* name;                          // what --xlsx names, under the folder
  std::function<void(GradeWorkbook&)> make;  // what is there before
  std::string refused;                       // a part of the reason; "" when written
  const char* kept;                          // a file that must stay as it was, or null
};

TEST_F(GradeWorkbook, ReplacesOnlyAWorkbookAndRefusesWhatTheUserMade) {
  GradeBook old_book = SmallBook();
  // One cell differs from the book written later, so an old workbook left in place would fail the
  // cell comparison.
  old_book.grades.rows[0][0] = GradeCell::Text("the old workbook");
  // The mode 0640 differs from what a new file gets under a usual umask, which makes it visible
  // whether the replacement took over the old file's mode.
  const auto old_workbook = [old_book](const std::string& path) {
    ASSERT_EQ(WriteGradeWorkbook(old_book, path), "");
    chmod(path.c_str(), 0640);
  };
  const StandingThere cases[] = {
      {"nothing", "g.xlsx", [](GradeWorkbook&) {}, "", nullptr},
      {"an empty file", "g.xlsx", [](GradeWorkbook& t) { t.Write(t.Path("g.xlsx"), ""); }, "",
       nullptr},
      {"an old workbook", "g.xlsx", [&](GradeWorkbook& t) { old_workbook(t.Path("g.xlsx")); }, "",
       nullptr},
      {"a link to an old workbook", "link.xlsx",
       [&](GradeWorkbook& t) {
         old_workbook(t.Path("g.xlsx"));
         fs::create_symlink("g.xlsx", t.Path("link.xlsx"));
       },
       "", nullptr},
      {"a text file", "g.xlsx", [](GradeWorkbook& t) { t.Write(t.Path("g.xlsx"), "notes\n"); },
       "not a workbook", "g.xlsx"},
      {"a file that only starts like one", "g.xlsx",
       [](GradeWorkbook& t) { t.Write(t.Path("g.xlsx"), "PK\x05\x06 is not a workbook"); },
       "not a workbook", "g.xlsx"},
      {"a link to a text file", "link.xlsx",
       [](GradeWorkbook& t) {
         t.Write(t.Path("notes.txt"), "notes\n");
         fs::create_symlink("notes.txt", t.Path("link.xlsx"));
       },
       "not a workbook", "notes.txt"},
      // A FIFO is never opened for writing, nor read from: the write would wait for a reader.
      {"a FIFO", "fifo", [](GradeWorkbook& t) { mkfifo(t.Path("fifo").c_str(), 0600); }, "(a FIFO)",
       nullptr},
      {"a folder", "sub", [](GradeWorkbook& t) { fs::create_directory(t.Path("sub")); },
       "(a folder)", nullptr},
      {"no folder", "none/g.xlsx", [](GradeWorkbook&) {}, std::strerror(ENOENT), nullptr},
  };
  for (const StandingThere& c : cases) {
    // Each case needs an empty folder, so the fixture is torn down and set up again by hand.
    // GoogleTest's own calls take care of the first folder and the last.
    TearDown();
    SetUp();
    c.make(*this);
    const std::string kept_before = c.kept ? Read(Path(c.kept)) : "";
    const std::string got = WriteGradeWorkbook(SmallBook(), Path(c.name));
    // Holds for both outcomes: neither a refusal nor a finished write may leave a temporary file.
    EXPECT_TRUE(Leftovers().empty()) << c.what;
    if (!c.refused.empty()) {
      EXPECT_NE(got.find(c.refused), std::string::npos) << c.what << ": " << got;
      if (c.kept) {
        EXPECT_EQ(Read(Path(c.kept)), kept_before) << c.what;
      }
      if (std::string(c.name) == "fifo") {
        EXPECT_TRUE(fs::is_fifo(Path("fifo")));
      }
      continue;
    }
    EXPECT_EQ(got, "") << c.what;
    if (std::string(c.name) == "link.xlsx") {
      EXPECT_TRUE(fs::is_symlink(Path("link.xlsx"))) << c.what << ": the link became a file";
    }
    // stat follows a link, so for link.xlsx this is the mode of the workbook it points to.
    struct stat at {};
    ASSERT_EQ(stat(Path(c.name).c_str(), &at), 0) << c.what;
    // umask can only be read by setting it, so the old value is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // Goes by the words of the description. "a folder" and "no folder" contain "old" too, but
    // refused cases have left the loop by now; a new case that is written may have "old" in its
    // name only if it starts from old_workbook.
    const bool replaced = std::string(c.what).find("old") != std::string::npos;
    // A new file gets the default mode: with a umask of 022, 0666 becomes 0644.
    EXPECT_EQ(at.st_mode & 0777, replaced ? 0640u : 0666u & ~mask) << c.what;
    std::string why;
    const std::vector<std::string> lines = ReadBack(Path(c.name), why);
    // Without a reader only the cell comparison is passed over; the remaining cases still run
    // their other checks.
    if (!why.empty()) continue;
    EXPECT_EQ(Only(lines, {"sheets", "freeze", "cell", "bold"}),
              Expected(SmallBook(), {"grades", "checks"}))
        << c.what;
  }
}

TEST_F(GradeWorkbook, AFolderThatCannotBeWrittenIsSaidSo) {
  fs::create_directory(Path("locked"));
  chmod(Path("locked").c_str(), 0555);
  const std::string probe = Path("locked/probe");
  // Permission bits do not stop a privileged user, so the test tries a plain file first and skips
  // if that can be created.
  if (FILE* file = std::fopen(probe.c_str(), "w")) {
    std::fclose(file);
    GTEST_SKIP() << "this user writes into a read-only folder (root with CAP_DAC_OVERRIDE)";
  }
  EXPECT_EQ(WriteGradeWorkbook(SmallBook(), Path("locked/g.xlsx")),
            Format(_("cannot be created: %s"), std::strerror(EACCES)));
  EXPECT_TRUE(fs::is_empty(Path("locked")));
}

// Runs `body` in a child process; what it returns comes back through a pipe.
std::string InChild(const std::function<std::string()>& body) {
  // A child is used because a mount namespace, a resource limit and an ignored signal would
  // otherwise stay in effect for the tests that follow.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const std::string said = body();
    (void)!write(pipe_ends[1], said.data(), said.size());
    // Unlike exit, _exit runs no exit handlers and flushes no inherited stdio buffers, and the
    // child never returns into the test run it was forked from.
    _exit(0);
  }
  // While the parent holds a writing end the pipe never reports its end, and the loop below would
  // wait forever.
  close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  // Waits only after the pipe is drained, since a child with more to say than the pipe holds would
  // block and never exit.
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child died";
}

// A mount namespace of our own, as root or as a user namespace's root: "" once it is there.
std::string OwnMountNamespace() {
  // Read before unshare: inside a new user namespace the ids are unmapped until the maps below are
  // written.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("no mount namespace of our own: ") + std::strerror(errno);
    // Linux lets an unprivileged process write gid_map only after setgroups is denied, so this
    // comes first. Each map then makes the caller's own id 0 inside: for uid 1000 the line is "0
    // 1000 1".
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // Private and recursive, so that the tmpfs mounted later does not spread to the mount namespace
  // the child came from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts cannot be made private: ") + std::strerror(errno);
  return "";
}

// A book of a few hundred kilobytes that deflate cannot make much smaller.
GradeBook BigBook() {
  GradeBook book = SmallBook();
  // A fixed seed gives the same book on every run. The high bits are taken because the low bits of
  // such a generator repeat quickly, and % 90 gives characters from '!' to 'z'. That is 6000 × 40
  // = 240,000 characters of about 6.5 bits each, or some 195,000 bytes even when packed perfectly.
  unsigned state = 12345;
  for (int r = 0; r < 6000; ++r) {
    std::string name;
    for (int i = 0; i < 40; ++i) {
      state = state * 1103515245u + 12345u;
      name += static_cast<char>('!' + (state >> 16) % 90);
    }
    book.checks.rows.push_back({GradeCell::Text(name), GradeCell::Number(r)});
  }
  return book;
}

// One way to make a write run out of room, with the errno it should end in.
struct FullDisk {
  std::string what;
  // In the child, before the write: "" or why the disk cannot be made full here.
  std::function<std::string(const std::string& folder)> fill;
  int error;
};

TEST_F(GradeWorkbook, AFullDiskIsSaidAndLeavesTheOldWorkbook) {
  std::vector<FullDisk> cases;
  // The sizes differ so that the room runs out at different stages of the write.
  for (const char* size : {"16k", "40k", "100k", "200k"})
    cases.push_back({std::string("a tmpfs of ") + size,
                     [size](const std::string& folder) {
                       if (std::string why = OwnMountNamespace(); !why.empty()) return why;
                       // The old workbook is copied onto the small disk first.
                       const std::string old = Read(folder + "/g.xlsx");
                       // The mount covers the folder and hides the workbook in it, which is why
                       // that was read beforehand. It exists only in the child's namespace, so the
                       // parent goes on seeing its own folder.
                       if (mount("tmpfs", folder.c_str(), "tmpfs", 0,
                                 (std::string("size=") + size).c_str()) != 0)
                         return std::string("no tmpfs: ") + std::strerror(errno);
                       Write(folder + "/g.xlsx", old);
                       return std::string();
                     },
                     ENOSPC});
  for (const rlim_t bytes : {1000, 9000, 30000, 120000})
    cases.push_back({"a file-size limit of " + std::to_string(bytes),
                     [bytes](const std::string&) {
                       // By default SIGXFSZ kills a process that writes past its file-size limit.
                       // Ignored, it lets the write fail with EFBIG instead.
                       std::signal(SIGXFSZ, SIG_IGN);
                       const rlimit limit{bytes, bytes};
                       setrlimit(RLIMIT_FSIZE, &limit);
                       return std::string();
                     },
                     EFBIG});
  for (const FullDisk& c : cases) {
    ASSERT_EQ(WriteGradeWorkbook(SmallBook(), Path("g.xlsx")), "");
    const std::string old = Read(Path("g.xlsx"));
    // The child says what the write said, what is left of the old workbook, and the
    // temporary files left, in three lines; or one line, why it could not be tried.
    const std::string said = InChild([&] {
      const std::string folder = folder_.string();
      if (std::string why = c.fill(folder); !why.empty()) return "skip " + why;
      const std::string got = WriteGradeWorkbook(BigBook(), Path("g.xlsx"));
      // Read and Leftovers run in the child because only there is the small disk visible.
      return got + "\n" + (Read(Path("g.xlsx")) == old ? "kept" : "changed") + "\n" +
             std::to_string(Leftovers().size());
    });
    if (said.starts_with("skip ")) {
      std::cout << c.what << ": skipped, " << said.substr(5) << "\n";
      continue;
    }
    // The failure may show as an error from the system or as a workbook found incomplete, so both
    // messages are accepted.
    const std::string reasons[] = {
        Format(_("cannot be written: %s"), std::strerror(c.error)),
        Format(_("cannot be written: %s"), _("the workbook came out incomplete"))};
    const std::string got = said.substr(0, said.find('\n'));
    EXPECT_TRUE(got == reasons[0] || got == reasons[1]) << c.what << ": " << said;
    // What follows the first line break: the old workbook unchanged and no temporary files. "the
    // child died" has no line break, so it is compared whole and fails here too.
    EXPECT_EQ(said.substr(said.find('\n') + 1), "kept\n0") << c.what;
  }
}

}  // namespace
}  // namespace pm
