// postmachine --check on files in a folder of its own: the report, the grade sheet, the exit
// codes, and that the files are only read.
#include "shell/check_mode.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace pm {
namespace {

namespace fs = std::filesystem;

// The teacher's tasks: "a" (mark, stop) with two checks, "=b" with one.
const std::string kTasks =
    "postmachine catalogue 2\n"
    "task \"a\"\n"
    "check [.] -> [v]\n"
    "check [.]. -> [v].\n"
    "task \"=b\"\n"
    "check [v] -> fault\n";
const std::string kGood =
    "postmachine catalogue 1\nprogram \"a\"\n1 4 2\n2 6\nprogram \"=b\"\n1 4 2\n2 6\n";
// "a" moves before it marks: the cells are wrong; its own check says what it does.
const std::string kWrong =
    "postmachine catalogue 2\nprogram \"a\"\n1 2 2\n2 4 3\n3 6\ncheck [.] -> .[v]\n";
const std::string kBad = "postmachine catalogue 2\nprogram \"a\"\n1 7\n";

class CheckMode : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/postmachine-check-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    Write("tasks.pmc", kTasks);
    Write("good.pmc", kGood);
    Write("wrong.pmc", kWrong);
    Write("bad.pmc", kBad);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  CheckModeResult Run(std::vector<std::string> files, bool tasks, std::optional<char> csv = {}) {
    CheckOptions options;
    if (tasks) options.tasks = Path("tasks.pmc");
    for (const std::string& f : files) options.files.push_back(Path(f));
    options.csv = csv;
    return RunCheckMode(options);
  }
  // Every file's name, size and time of change.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Listing() const {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      out[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    return out;
  }

  fs::path dir_;
};

struct ModeCase {
  const char* what;
  std::vector<std::string> files;
  bool tasks;
  int code;
  std::vector<std::string> said;  // parts of the report, in order
};

TEST_F(CheckMode, ReportsEachFileAndEndsWithTheRightCode) {
  const ModeCase cases[] = {
      {"own checks, all pass", {"wrong.pmc"}, false, 0, {"1 of 1 check passed"}},
      {"own checks, none at all", {"good.pmc"}, false, 1, {"no checks at all"}},
      {"tasks, all pass", {"good.pmc"}, true, 0, {"3 of 3 checks passed", "\"a\": 2/2"}},
      {"tasks, a wrong program",
       {"wrong.pmc"},
       true,
       1,
       {"0 of 3 checks passed", "\"a\": 0/2", "tasks.pmc:3: check [.] -> [v]",
        "wrong cells: stopped after 3 steps\n", "before:   [.]\n", "expected: [v]\n",
        "got:       . [v]\n", "\"=b\": 0/1", "no program of this name; the file has: \"a\""}},
      {"a bad file among good ones",
       {"good.pmc", "bad.pmc", "wrong.pmc"},
       true,
       2,
       {"good.pmc: 3 of 3", "bad.pmc:3: code 7 is not one of 1 to 6", "wrong.pmc: 0 of 3",
        "3 files, 3 of 9 checks passed; 1 file could not be read\n"}},
      {"a missing file", {"none.pmc"}, false, 2, {"none.pmc: No such file or directory"}},
      {"a folder", {"."}, false, 2, {"not a regular file (a folder)"}},
  };
  for (const ModeCase& c : cases) {
    const auto before = Listing();
    const CheckModeResult result = Run(c.files, c.tasks);
    EXPECT_EQ(result.code, c.code) << c.what << "\n" << result.out;
    std::size_t at = 0;
    for (const std::string& part : c.said) {
      at = result.out.find(part, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": no \"" << part << "\" in\n" << result.out;
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(Listing(), before) << c.what << ": a file was created or changed";
  }
}

TEST_F(CheckMode, TheOwnChecksOfAFileAreNotUsedWithTasks) {
  // A student's own check that the wrong program passes does not count against the tasks.
  EXPECT_EQ(Run({"wrong.pmc"}, false).code, 0);
  EXPECT_EQ(Run({"wrong.pmc"}, true).code, 1);
}

TEST_F(CheckMode, TheGradeSheet) {
  struct SheetCase {
    const char* what;
    std::vector<std::string> files;
    char separator;
    std::vector<std::string> rows;  // after the header, "," for the separator
  };
  const SheetCase cases[] = {
      {"commas",
       {"good.pmc", "wrong.pmc"},
       ',',
       {"good.pmc,2,1,3,3,", "wrong.pmc,0,нет программы,0,3,"}},
      {"semicolons", {"good.pmc"}, ';', {"good.pmc,2,1,3,3,"}},
      {"an unreadable file",
       {"bad.pmc"},
       ',',
       {"bad.pmc,ошибка файла,ошибка файла,0,3," + Path("bad.pmc") +
        ":3: code 7 is not one of 1 to 6"}},
  };
  for (const SheetCase& c : cases) {
    const CheckModeResult result = Run(c.files, true, c.separator);
    std::string expected = "\xEF\xBB\xBF" "file,a (2),\"'=b (1)\",passed,checks,reason\r\n";
    for (const std::string& row : c.rows) expected += Path("") + row + "\r\n";
    std::replace(expected.begin(), expected.end(), ',', c.separator);
    EXPECT_EQ(result.out, expected) << c.what;
  }
}

// A name that a spreadsheet would evaluate or take for a number is imported as text.
TEST_F(CheckMode, AFileNameThatLooksLikeAFormulaOrANumberOrHoldsTheSeparatorIsGuarded) {
  const struct {
    const char* name;
    const char* field;
  } cases[] = {
      {"=1+1", "\"'=1+1\""}, {"+x", "\"'+x\""},      {"-x", "\"'-x\""},   {"@x", "\"'@x\""},
      {"\tx", "\\tx"},   {"0012", "\"'0012\""},  {"1e5", "\"'1e5\""}, {"12.03", "\"'12.03\""},
      {"a,b", "\"a,b\""},    {"a\"b", "\"a\"\"b\""}, {"x=1", "x=1"},      {"3 задача", "3 задача"},
  };
  for (const auto& c : cases) {
    CheckOptions options;
    options.files = {c.name};
    options.csv = ',';
    const CheckModeResult result = RunCheckMode(options);  // no such file: a row of errors
    EXPECT_NE(result.out.find(std::string("\r\n") + c.field + ","), std::string::npos)
        << c.name << ":\n"
        << result.out;
    EXPECT_EQ(result.code, 2);
  }
}

// A file's name reaches the terminal of whoever reads the report: its control characters are
// written as escapes there, as in every other message.
TEST_F(CheckMode, TheReportEscapesControlCharactersInAFileName) {
  Write("a\x1b[2Jb.pmc", kWrong);
  const CheckModeResult result = Run({"a\x1b[2Jb.pmc"}, false);
  EXPECT_NE(result.out.find(Path("a\\e[2Jb.pmc") + ": "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

}  // namespace
}  // namespace pm
