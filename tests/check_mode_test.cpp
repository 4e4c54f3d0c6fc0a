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
// "a" cannot be read: a file graded without it.
const std::string kBad = "postmachine catalogue 2\nprogram \"a\"\n1 7\n";
// No catalogue at all.
const std::string kNone = "postmachine catalog 2\nprogram \"a\"\n1 4 2\n2 6\n";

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
    Write("none.pmc", kNone);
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
      {"a file that is no catalogue among good ones",
       {"good.pmc", "none.pmc", "wrong.pmc"},
       true,
       2,
       {"good.pmc: 3 of 3", "none.pmc:1: not a postmachine catalogue", "wrong.pmc: 0 of 3",
        "3 files, 3 of 9 checks passed; 1 file could not be read\n"}},
      {"a program that cannot be read among good ones",
       {"good.pmc", "bad.pmc"},
       true,
       1,
       {"good.pmc: 3 of 3", "bad.pmc: 0 of 3", "\"a\": 0/2\n    ",
        "bad.pmc:3: code 7 is not one of 1 to 6\n", "\"=b\": 0/1", "2 files, 3 of 6 checks"}},
      {"a missing file", {"missing.pmc"}, false, 2, {"missing.pmc: No such file or directory"}},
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
       {"good.pmc,2,1,3,3,2,1,,", "wrong.pmc,0,нет программы,0,3,,,,"}},
      {"semicolons", {"good.pmc"}, ';', {"good.pmc,2,1,3,3,2,1,,"}},
      {"an unreadable file",
       {"missing.pmc"},
       ',',
       {"missing.pmc,ошибка файла,ошибка файла,0,3,,,," + Path("missing.pmc") +
        ": No such file or directory"}},
      {"a program that cannot be read",
       {"bad.pmc", "good.pmc"},
       ',',
       {"bad.pmc,программа не прочитана,нет программы,0,3,,,," + Path("bad.pmc") +
            ":3: code 7 is not one of 1 to 6",
        "good.pmc,2,1,3,3,2,1,,"}},
  };
  for (const SheetCase& c : cases) {
    const CheckModeResult result = Run(c.files, true, c.separator);
    std::string expected =
        "\xEF\xBB\xBF"
        "file,a (2),\"'=b (1)\",passed,checks,a: steps,\"'=b: steps\",same as,reason\r\n";
    for (const std::string& row : c.rows) expected += Path("") + row + "\r\n";
    std::replace(expected.begin(), expected.end(), ',', c.separator);
    EXPECT_EQ(result.out, expected) << c.what;
  }
}

// A class's files: one draft, one typo, one program too many cost what they are in, never the
// file's other programs.
TEST_F(CheckMode, AFaultInOneProgramCostsThatProgramOnly) {
  const std::string a = "program \"a\"\n1 4 2\n2 6\n";
  const std::string b = "program \"=b\"\n1 4 2\n2 6\n";
  std::string many = "postmachine catalogue 2\n" + a + b;
  for (int i = 1; i <= 29; ++i) many += "program \"x" + std::to_string(i) + "\"\n1 6\n";
  const struct {
    const char* what;
    std::string file;
    bool tasks;
    int code;
    std::vector<std::string> said;  // parts of the report, in order
  } cases[] = {
      {"a draft with a jump to a missing command",
       "postmachine catalogue 2\n" + a + "program \"draft\"\n1 3 2,7\n2 6\n" + b,
       true,
       0,
       {"student.pmc: 3 of 3 checks passed\n  \"a\": 2/2 (steps: 2, 2)\n  \"=b\": 1/1 (steps: "
        "1)\n"}},
      {"a typo in the student's own check line, graded on the tasks",
       "postmachine catalogue 2\n" + a + "check [.] => [v]\n" + b,
       true,
       0,
       {"student.pmc: 3 of 3 checks passed\n  \"a\": 2/2"}},
      {"a typo in a check line of a file graded on its own checks",
       "postmachine catalogue 2\n" + a + "check [.] -> [v]\n" + b +
           "check [v] -> fault\ncheck [v] ->\n",
       false,
       1,
       {"student.pmc: 1 of 2 checks passed\n  \"a\": 1/1 (steps: 2)\n  \"=b\": 0/1\n    ",
        "student.pmc:10: a check is written"}},
      {"the only check of a program cannot be read, graded on its own checks",
       "postmachine catalogue 2\n" + a + "check [.] => [v]\n" + b + "check [v] -> fault\n",
       false,
       1,
       {"student.pmc: 1 of 1 check passed\n  \"a\": 0/0\n    student.pmc:5: a check is written",
        "\"=b\": 1/1"}},
      {"the program graded cannot be read",
       "postmachine catalogue 2\nprogram \"a\"\n1 4 9\n2 6\n" + b,
       true,
       1,
       {"student.pmc: 1 of 3 checks passed\n  \"a\": 0/2\n    ",
        "student.pmc:3: address 9 names no command of the program (1 to 2)\n  \"=b\": 1/1"}},
      {"31 programs",
       many,
       true,
       0,
       {"student.pmc: 3 of 3 checks passed\n  student.pmc:64: more than 30 programs\n  \"a\": "
        "2/2"}},
      {"a line that is nothing between programs",
       "postmachine catalogue 2\n" + a + "\nhello\n" + b,
       true,
       0,
       {"student.pmc: 3 of 3 checks passed\n  student.pmc:6: a line that is neither"}},
  };
  for (const auto& c : cases) {
    Write("student.pmc", c.file);
    const CheckModeResult result = Run({"student.pmc"}, c.tasks);
    EXPECT_EQ(result.code, c.code) << c.what << "\n" << result.out;
    EXPECT_EQ(result.err, "") << c.what;
    std::size_t at = 0;
    for (std::string part : c.said) {
      // The file as named, with its folder.
      for (std::size_t name = part.find("student.pmc"); name != std::string::npos;
           name = part.find("student.pmc", name + Path("student.pmc").size()))
        part.replace(name, std::string("student.pmc").size(), Path("student.pmc"));
      at = result.out.find(part, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": no \"" << part << "\" in\n" << result.out;
      if (at == std::string::npos) break;
    }
  }
}

// The teacher's file is read strictly, and one column has one set of checks.
TEST_F(CheckMode, RefusesTasksWithTwoEntriesWithChecksOfOneName) {
  const struct {
    const char* what;
    std::string tasks;
    std::string err;  // "" when taken
  } cases[] = {
      {"two programs of one name with checks",
       "postmachine catalogue 2\nprogram \"a\"\n1 6\ncheck [.] -> [.]\n\nprogram \"a\"\n1 4 2\n2 "
       "6\ncheck [.] -> [v]\n",
       "tasks.pmc:6: checks for \"a\" again, after those of line 2"},
      {"a task after a program of its name", kTasks + "program \"a\"\n1 6\ntask \"a\"\n",
       "tasks.pmc:9: a task of the name of a program or task before it"},
      {"a program with checks after a task of its name",
       kTasks + "program \"a\"\n1 6\ncheck [.] -> [.]\n",
       "tasks.pmc:7: checks for \"a\" again, after those of line 2"},
      {"a program without checks beside a task of its name", kTasks + "program \"a\"\n1 6\n", ""},
  };
  for (const auto& c : cases) {
    Write("tasks.pmc", c.tasks);
    const CheckModeResult result = Run({"good.pmc"}, true);
    if (c.err.empty()) {
      EXPECT_NE(result.code, 2) << c.what << ": " << result.err;
      continue;
    }
    EXPECT_EQ(result.code, 2) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err.rfind("postmachine: " + Path(c.err), 0), 0u)
        << c.what << ": " << result.err;
  }
}

// A name that a spreadsheet would evaluate or take for a number is imported as text.
TEST_F(CheckMode, AFileNameThatLooksLikeAFormulaOrANumberOrHoldsTheSeparatorIsGuarded) {
  const struct {
    const char* name;
    const char* field;
  } cases[] = {
      {"=1+1", "\"'=1+1\""}, {"+x", "\"'+x\""},      {"-x", "\"'-x\""},   {"@x", "\"'@x\""},
      {"\tx", "\\tx"},       {"0012", "\"'0012\""},  {"1e5", "\"'1e5\""}, {"12.03", "\"'12.03\""},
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

// A task's step limit ends its checks' runs; --steps, when given, ends every run instead. A
// student's limit counts for the student's own checks only.
TEST_F(CheckMode, AStepLimitOfATaskAndTheOneOfTheCommandLine) {
  // "a" takes 2 steps on each of its checks.
  const std::string limited =
      "postmachine catalogue 3\ntask \"a\" steps 1\ncheck [.] -> [v]\ncheck [.]. -> [v].\n";
  const std::string own_limit =
      "postmachine catalogue 3\nprogram \"a\" steps 1\n1 4 2\n2 6\ncheck [.] -> [v]\n";
  const struct {
    const char* what;
    std::string tasks;  // "": graded on the file's own checks
    std::string file;
    std::optional<std::int64_t> steps;  // --steps
    std::int64_t default_steps;         // the options' steps when --steps is not given
    int code;
    std::string said;
  } cases[] = {
      {"the task's limit", limited, kGood, std::nullopt, 1000, 1, "no stop within 1 step"},
      {"--steps over the task's limit", limited, kGood, 2, 1000, 0, "\"a\": 2/2 (steps: 2, 2)"},
      {"--steps below what the task allows", kTasks, kGood, 1, 1000, 1, "no stop within 1 step"},
      {"no limit: the default", kTasks, kGood, std::nullopt, kDefaultStepLimit, 0, "2/2"},
      {"a program's own limit", "", own_limit, std::nullopt, 1000, 1, "no stop within 1 step"},
      {"--steps over a program's own limit", "", own_limit, 3, 1000, 0, "1/1 (steps: 2)"},
      {"a student's limit is not the teacher's", kTasks, own_limit, std::nullopt, 1000, 1,
       "\"a\": 2/2 (steps: 2, 2)"},
  };
  for (const auto& c : cases) {
    Write("tasks.pmc", c.tasks);
    Write("work.pmc", c.file);
    CheckOptions options;
    if (!c.tasks.empty()) options.tasks = Path("tasks.pmc");
    options.files = {Path("work.pmc")};
    options.steps = c.steps.value_or(c.default_steps);
    options.steps_given = c.steps.has_value();
    const CheckModeResult result = RunCheckMode(options);
    EXPECT_EQ(result.code, c.code) << c.what << ":\n" << result.out << result.err;
    EXPECT_NE(result.out.find(c.said), std::string::npos) << c.what << ":\n" << result.out;
  }
}

// Programs of a task that are the same command for command are named together, whatever their
// notes and checks; one command's address apart, they are not.
TEST_F(CheckMode, TheSameProgramsOfATaskAreNamedTogether) {
  Write("copy.pmc",
        "postmachine catalogue 2\n# mine\nprogram \"a\"\n1 4 2\n2 6\ncheck [v] -> fault\n");
  // "a" with the stop's address written out is the same program as it is read.
  Write("third.pmc",
        "postmachine catalogue 1\nprogram \"a\"\n1 4 2\n2 6 -\nprogram \"=b\"\n1 5 1\n");
  // The same commands, one address apart.
  Write("apart.pmc", "postmachine catalogue 1\nprogram \"a\"\n1 4 1\n2 6\n");
  const CheckModeResult report = Run({"good.pmc", "copy.pmc", "apart.pmc", "third.pmc"}, true);
  const std::string same = "the same program as in ";
  for (const auto& [file, others] : std::vector<std::pair<std::string, std::string>>{
           {"good.pmc", Path("copy.pmc") + ", " + Path("third.pmc")},
           {"copy.pmc", Path("good.pmc") + ", " + Path("third.pmc")},
           {"third.pmc", Path("good.pmc") + ", " + Path("copy.pmc")}}) {
    const std::size_t at = report.out.find(Path(file) + ": ");
    ASSERT_NE(at, std::string::npos) << report.out;
    EXPECT_EQ(report.out.find("    " + same + others + "\n", at) + 4, report.out.find(same, at))
        << file << ":\n"
        << report.out;
  }
  const std::size_t apart = report.out.find(Path("apart.pmc") + ": ");
  EXPECT_EQ(report.out.find(same, apart),
            report.out.find(same, report.out.find(Path("third.pmc") + ": ")))
      << report.out;
  EXPECT_EQ(report.out.find(Path("apart.pmc"), apart + 1), std::string::npos) << report.out;
  // Two jumps apart in their second address only.
  Write("jump1.pmc", "postmachine catalogue 1\nprogram \"a\"\n1 3 2,1\n2 6\n");
  Write("jump2.pmc", "postmachine catalogue 1\nprogram \"a\"\n1 3 2,2\n2 6\n");
  EXPECT_EQ(Run({"jump1.pmc", "jump2.pmc"}, true).out.find(same), std::string::npos);
  Write("jump2.pmc", "postmachine catalogue 1\nprogram \"a\"\n1 3 2,1\n2 6\n");
  EXPECT_NE(Run({"jump1.pmc", "jump2.pmc"}, true).out.find(same), std::string::npos);
  // "=b": good.pmc's and third.pmc's are not alike, and the grades tell "a" only.
  CheckOptions options;
  options.tasks = Path("tasks.pmc");
  options.files = {Path("good.pmc"), Path("apart.pmc"), Path("third.pmc")};
  options.csv = ',';
  const CheckModeResult sheet = RunCheckMode(options);
  EXPECT_NE(sheet.out.find(",\"\"\"a\"\": " + Path("third.pmc") + "\",\r\n"), std::string::npos)
      << sheet.out;
  EXPECT_NE(sheet.out.find(",\"\"\"a\"\": " + Path("good.pmc") + "\",\r\n"), std::string::npos)
      << sheet.out;
}

// --json: the whole result on standard output, its strings escaped as JSON has them, and the
// same exit code as the report's.
TEST_F(CheckMode, TheResultAsJson) {
  Write("a\x1b\"b.pmc", kGood);
  CheckOptions options;
  options.tasks = Path("tasks.pmc");
  options.files = {Path("a\x1b\"b.pmc"), Path("wrong.pmc"), Path("good.pmc"), Path("missing.pmc")};
  options.json = true;
  const CheckModeResult result = RunCheckMode(options);
  EXPECT_EQ(result.code, 2);
  const std::string& json = result.out;
  EXPECT_EQ(json.rfind("{\n  \"format\": \"postmachine-check\",\n  \"version\": 1,\n", 0), 0u)
      << json;
  for (const std::string& part : {
           "\"file\": \"" + Path("a\\\\e\\\"b.pmc") + "\"",
           "\"tasks_file\": \"" + Path("tasks.pmc") + "\"",
           std::string("\"verdict\": \"wrong-cells\""),
           std::string("\"failure\": \"wrong cells: stopped after 3 steps\""),
           std::string("\"got\": \".[v]\""),
           std::string(
               "\"passed_steps\": [\n                2,\n                2\n              ]"),
           "\"same_programs\": [\n    {\n      \"task\": \"a\",\n      \"programs\": [\n        "
           "{\n          "
           "\"file\": \"" +
               Path("a\\\\e\\\"b.pmc") +
               "\",\n          \"line\": 2\n        },\n        {\n"
               "          \"file\": \"" +
               Path("good.pmc") + "\",",
           "\"error\": \"" + Path("missing.pmc") + ": No such file or directory\"",
           std::string(
               "\"summary\": {\n    \"files\": 4,\n    \"unread_files\": 1,\n    \"checks\": 12,\n"
               "    \"passed\": 6\n  },\n  \"exit_code\": 2\n}\n"),
       })
    EXPECT_NE(json.find(part), std::string::npos) << part << "\nin:\n" << json;
  EXPECT_EQ(json.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace pm
