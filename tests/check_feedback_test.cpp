// postmachine --check on several threads and with a report for each file, in a folder of its
// own: the same output whatever the number of threads, the reports' names and texts, and
// what is refused before anything is written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "check/feedback.h"
#include "shell/check_mode.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// Two checks on one task, so each file counts out of 2 in the reports below, even a file that
// cannot be read: it adds 0 of 2.
const std::string kTasks =
    "postmachine catalogue 2\n"
    "task \"a\"\n"
    "check [.] -> [v]\n"
    "check [.]. -> [v].\n";
// Command 1 marks the cell and goes to 2, which stops: both checks pass in 2 steps each, hence
// "2/2 (steps: 2, 2)".
const std::string kGood = "postmachine catalogue 1\nprogram \"a\"\n1 4 2\n2 6\n";
// It moves right before it marks, so from [.] it stops after 3 steps with the mark one cell too
// far: 0 of 2.
const std::string kWrong = "postmachine catalogue 2\nprogram \"a\"\n1 2 2\n2 4 3\n3 6\n";
// A binary counter: it never stops and never comes back to a state it was in, so it runs to
// the step limit, the slowest file of a class.
const std::string kSlow =
    "postmachine catalogue 2\nprogram \"a\"\n"
    "1 3 5,2\n2 5 3\n3 1 4\n4 1 1\n5 4 6\n6 2 7\n7 3 8,9\n8 4 9\n9 2 10\n10 2 11\n11 3 12,9\n"
    "12 1 13\n13 1 14\n14 1 1\n";
// "catalog" for "catalogue" makes the first line wrong. The file is there but refused, which is
// told on stderr and gives exit code 2, unlike a wrong program's 1.
const std::string kNone = "postmachine catalog 2\n";

// gtest makes a new fixture for each test, so what a test writes, or the permissions it changes,
// never reach another one. Names given to the helpers are relative to dir_.
class CheckFeedback : public testing::Test {
 protected:
  // mkdtemp puts the real name over the X's, so the name must be a writable array and not a
  // pointer to a literal. "class/missing.pmc" is deliberately not written: tests name it to have a
  // file that does not exist.
  void SetUp() override {
    char name[] = "/tmp/postmachine-feedback-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fs::create_directory(dir_ / "class");
    fs::create_directory(dir_ / "other");
    Write("tasks.pmc", kTasks);
    Write("class/good.pmc", kGood);
    Write("class/wrong.pmc", kWrong);
    Write("class/slow.pmc", kSlow);
    Write("class/slow2.pmc", kSlow);
    Write("class/none.pmc", kNone);
    Write("other/good.pmc", kGood);
  }
  // One test takes the write permission from "class", and remove_all could not delete the files in
  // it without that. The permission is added back first, whether or not the test passed.
  void TearDown() override {
    fs::permissions(dir_ / "class", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // run reads it. A file already there is replaced; the folder must exist.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as "", so a report that is missing shows up as a failed
  // comparison of its text.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Path("") gives the test's folder with a slash at its end, which the refusal test puts before a
  // relative name.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The files keep the order given, which the order of the output is held to. Fields not set here
  // stay at their defaults, so a test sets its own steps, jobs, feedback and force.
  CheckOptions Options(const std::vector<std::string>& files) const {
    CheckOptions options;
    options.tasks = Path("tasks.pmc");
    for (const std::string& f : files) options.files.push_back(Path(f));
    return options;
  }
  // Every file under the folder, and what it holds.
  std::map<std::string, std::string> Listing() const {
    std::map<std::string, std::string> out;
    // Folders are listed too, as "/", so a report folder created and left empty makes two listings
    // differ just as a changed text does.
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      out[entry.path().lexically_relative(dir_).string()] =
          entry.is_regular_file() ? Read(entry.path().lexically_relative(dir_).string()) : "/";
    return out;
  }

  fs::path dir_;
};

// The slow files first: on many threads the fast ones after them are done before them, and
// are still told after them.
const std::vector<std::string> kClass = {"class/slow.pmc",  "class/good.pmc", "class/missing.pmc",
                                         "class/slow2.pmc", "class/none.pmc", "class/wrong.pmc",
                                         "class/good.pmc",  "class/slow.pmc"};

TEST_F(CheckFeedback, ManyThreadsTellWhatOneTellsInTheSameOrder) {
  // Once as the text report, with no separator, and once as a comma-separated grade sheet: both
  // have to be independent of the threads.
  for (const std::optional<char> csv : {std::optional<char>(), std::optional<char>(',')}) {
    CheckOptions options = Options(kClass);
    options.steps = 1'000'000;
    options.csv = csv;
    // The run on one thread is what the others are compared with, in its output, its errors and
    // its exit code.
    options.jobs = 1;
    const CheckModeResult one = RunCheckMode(options);
    for (const int jobs : {2, 8, 0}) {
      options.jobs = jobs;
      const CheckModeResult many = RunCheckMode(options);
      EXPECT_EQ(many.out, one.out) << jobs << " threads";
      EXPECT_EQ(many.err, one.err) << jobs << " threads";
      EXPECT_EQ(many.code, one.code) << jobs << " threads";
    }
    // One missing file and one that is no catalogue give 2, over the 1 that the failed checks
    // alone would give.
    EXPECT_EQ(one.code, 2);
    EXPECT_EQ(one.err, "postmachine: " + Path("class/missing.pmc") +
                           ": No such file or directory\npostmachine: " + Path("class/none.pmc") +
                           ":1: not a postmachine catalogue: the first line must be "
                           "\"postmachine catalogue 1\"\n");
  }
  // The order of the report is the order of the command line.
  CheckOptions options = Options(kClass);
  options.steps = 1'000'000;
  options.jobs = 8;
  const std::string out = RunCheckMode(options).out;
  std::size_t at = 0;
  for (const std::string& file : kClass) {
    // Each search starts one past the last hit, so the second good.pmc and slow.pmc must be found
    // again further on. The ": " picks a file's own heading, not its mention in a list of same
    // programs. It is left off for none.pmc, whose path is followed by ":1:".
    at = out.find(
        Path(file) + (file == "class/missing.pmc" || file == "class/none.pmc" ? "" : ": "), at);
    ASSERT_NE(at, std::string::npos) << file << " out of order in\n" << out;
    ++at;
  }
}

// What goes to stderr comes in the files' order too: a slow file's report that cannot be
// written is told before a fast one's, and the unreadable file between them in its place.
TEST_F(CheckFeedback, ManyThreadsTellTheProblemsInTheFilesOrder) {
  // A folder that is not empty stands where the report should go, so the report cannot be renamed
  // into place.
  fs::create_directories(dir_ / "reports/slow.txt/inside");
  fs::create_directories(dir_ / "reports/wrong.txt/inside");
  CheckOptions options = Options({"class/slow.pmc", "class/missing.pmc", "class/wrong.pmc"});
  options.steps = 1'000'000;
  options.feedback = Path("reports");
  // Without force the names already taken would be refused before any file is checked. The second
  // round needs it as well, since the first leaves a report for missing.pmc.
  options.force = true;
  for (const int jobs : {1, 3}) {
    options.jobs = jobs;
    EXPECT_EQ(RunCheckMode(options).err,
              "postmachine: " + Path("reports/slow.txt") +
                  ": cannot be written: Is a directory\npostmachine: " + Path("class/missing.pmc") +
                  ": No such file or directory\npostmachine: " + Path("reports/wrong.txt") +
                  ": cannot be written: Is a directory\n")
        << jobs << " threads";
  }
}

// A progress that keeps what it was told, as the threads tell it.
class KeptProgress : public CheckProgress {
 public:
  void Begin(std::size_t files) override { Keep("begin " + std::to_string(files)); }
  // Keep takes and releases the mutex itself, so it is called before the lock here: std::mutex is
  // not recursive, and calling Keep with the lock held would hang or worse.
  void Started(std::size_t index) override {
    Keep("started " + std::to_string(index));
    const std::lock_guard<std::mutex> lock(mutex_);
    ++started_[index];
  }
  // Only counted, not added to told, so told holds one entry for each file and two more. The count
  // is looked up under the lock, since other threads may be adding to the same maps.
  void Finished(std::size_t index) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(started_[index], 1) << "finished before started: " << index;
    ++finished_[index];
  }
  void End() override { Keep("end"); }
  // Public and read without the lock, which the test does only after RunCheckMode has returned.
  std::vector<std::string> told;
  std::map<std::size_t, int> started_, finished_;

 private:
  void Keep(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    told.push_back(what);
  }
  std::mutex mutex_;
};

TEST_F(CheckFeedback, TheProgressHearsOfEveryFileOnceBetweenTheBeginAndTheEnd) {
  for (const int jobs : {1, 8}) {
    CheckOptions options = Options(kClass);
    options.steps = 100'000;
    options.jobs = jobs;
    KeptProgress progress;
    RunCheckMode(options, &progress);
    // Eight files give 10 entries: the begin, eight starts and the end. It is an ASSERT because
    // front() and back() below need entries to be there.
    ASSERT_EQ(progress.told.size(), kClass.size() + 2) << jobs;
    EXPECT_EQ(progress.told.front(), "begin " + std::to_string(kClass.size())) << jobs;
    EXPECT_EQ(progress.told.back(), "end") << jobs;
    // Counted by place in the list and not by name: good.pmc is there at 1 and at 6, and each
    // place must be started and finished once.
    for (std::size_t i = 0; i < kClass.size(); ++i) {
      EXPECT_EQ(progress.started_[i], 1) << jobs << " " << i;
      EXPECT_EQ(progress.finished_[i], 1) << jobs << " " << i;
    }
  }
}

// One ".pmc" at the end is taken off, in either case, unless nothing would be left before it;
// other endings stay. So "a.pmc.pmc" gives "a.pmc.txt" and ".pmc" gives ".pmc.txt".
TEST(FeedbackName, IsTheFilesNameWithTxt) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"ivanov.pmc", "ivanov.txt"},
      {"class/ivanov.pmc", "ivanov.txt"},
      {"/a/b/Petrov.PMC", "Petrov.txt"},
      {"work.cat", "work.cat.txt"},
      {"noext", "noext.txt"},
      {"notes.txt", "notes.txt.txt"},
      {".pmc", ".pmc.txt"},
      {"a.pmc.pmc", "a.pmc.txt"},
      {"folder/", "folder.txt"},
      {"/", "_.txt"},
      {"иванов.pmc", "иванов.txt"},
      {"x.pmcx", "x.pmcx.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackName(c.file), c.name) << c.file;
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  // Each pair is a later file's index and that of the first file with the same report name. Here 2
  // and 3 both give x.txt, as 0 does, and 4 gives y.txt, as 1 does; "z" shares its name with none.
  EXPECT_EQ(SharedFeedbackNames({"a/x.pmc", "b/y.pmc", "b/x.pmc", "x", "y.PMC", "z"}),
            (Pairs{{2, 0}, {3, 0}, {4, 1}}));
  EXPECT_EQ(SharedFeedbackNames({"a/x.pmc", "a/x.pmc"}), (Pairs{{1, 0}}));
  EXPECT_EQ(SharedFeedbackNames({"x.pmc", "x.cat"}), Pairs{});
}

TEST_F(CheckFeedback, EachFileHasItsPartOfTheReportAndItsOwnCount) {
  CheckOptions options = Options({"class/good.pmc", "class/wrong.pmc", "class/missing.pmc"});
  options.feedback = Path("reports");
  options.jobs = 2;
  const CheckModeResult result = RunCheckMode(options);
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err,
            "postmachine: " + Path("class/missing.pmc") + ": No such file or directory\n");
  const std::string good = Read("reports/good.txt");
  const std::string wrong = Read("reports/wrong.txt");
  EXPECT_EQ(good, Path("class/good.pmc") +
                      ": 2 of 2 checks passed\n  \"a\": 2/2 (steps: 2, 2)\n\n" +
                      "1 file, 2 of 2 checks passed\n");
  // A file that could not be read still gets its report, with the reason and the task's two checks
  // counted as not passed.
  EXPECT_EQ(Read("reports/missing.txt"), Path("class/missing.pmc") +
                                             ": No such file or directory\n\n"
                                             "1 file, 0 of 2 checks passed; 1 file could not "
                                             "be read\n");
  // The class's report is the files' parts one after another, word for word.
  const std::string part = wrong.substr(0, wrong.find("\n\n1 file, ") + 2);
  EXPECT_NE(part.find("before:   [.]\n"), std::string::npos) << wrong;
  // Each part ends with its blank line, hence the + 2 after the find. Position 0 means that the
  // class's report starts with these two parts, with nothing before or between them.
  EXPECT_EQ(result.out.find(good.substr(0, good.find("\n\n") + 2) + part), 0u) << result.out;
  EXPECT_EQ(wrong.substr(part.size()), "1 file, 0 of 2 checks passed\n");
  // A file of the user's umask, no temporary file left.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "reports")) {
    ++entries;
    struct stat st {};
    ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the report must have mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << entry.path();
  }
  EXPECT_EQ(entries, 3u);
}

// Every case must end with code 2, nothing on stdout, exactly the lines listed on stderr, and the
// folder as it was.
TEST_F(CheckFeedback, WhatIsRefusedBeforeAnythingIsWritten) {
  Write("class/good.txt", "a student's own notes");
  fs::create_directory(dir_ / "taken");
  Write("taken/wrong.txt", "an earlier report");
  Write("plain", "");
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* folder;
    bool force;
    std::vector<std::string> said;  // the lines on stderr, the folder's name for "@"
  } cases[] = {
      {"one name from two folders",
       {"class/good.pmc", "class/wrong.pmc", "other/good.pmc"},
       "new",
       false,
       {"other/good.pmc: its report would be @/good.txt, as that of " + Path("class/good.pmc")}},
      {"one file twice",
       {"class/wrong.pmc", "class/wrong.pmc"},
       "new",
       true,
       {"class/wrong.pmc: its report would be @/wrong.txt, as that of " + Path("class/wrong.pmc")}},
      {"a report there already",
       {"class/good.pmc", "class/wrong.pmc"},
       "taken",
       false,
       {"@/wrong.txt: is there already (--force replaces it)"}},
      {"a report that would be a student's file, even with --force",
       {"class/good.pmc", "class/good.txt"},
       "class",
       true,
       {"@/good.txt: a report here would replace a file of this run"}},
      {"a folder in a folder that does not exist",
       {"class/good.pmc"},
       "no/such",
       false,
       {"@: cannot be created: No such file or directory"}},
      {"a file where the folder should be",
       {"class/good.pmc"},
       "plain",
       false,
       {"@: not a folder"}},
  };
  for (const auto& c : cases) {
    const auto before = Listing();
    CheckOptions options = Options(c.files);
    options.feedback = Path(c.folder);
    options.force = c.force;
    const CheckModeResult result = RunCheckMode(options);
    EXPECT_EQ(result.code, 2) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    std::string said;
    for (std::string line : c.said) {
      // Each "@" becomes the report folder's path, which holds no "@" itself, so the loop ends. A
      // line that began with "@" now starts with "/" and is complete; the others still need the
      // test's folder before them.
      for (std::size_t at; (at = line.find('@')) != std::string::npos;)
        line.replace(at, 1, Path(c.folder));
      said += "postmachine: " + (line[0] == '/' ? line : Path("") + line) + "\n";
    }
    EXPECT_EQ(result.err, said) << c.what;
    // The listing holds the texts, so an overwritten report is noticed as well as a new file or a
    // "new" folder made too early.
    EXPECT_EQ(Listing(), before) << c.what << ": a file was written";
  }
  // Replaced with --force, and only then.
  CheckOptions options = Options({"class/wrong.pmc"});
  options.feedback = Path("taken");
  options.force = true;
  // The code is 1 and not 2: the report was written, and only the checks failed.
  EXPECT_EQ(RunCheckMode(options).code, 1);
  EXPECT_EQ(Read("taken/wrong.txt").find(Path("class/wrong.pmc") + ": 0 of 2"), 0u);
}

TEST_F(CheckFeedback, AReportThatCannotBeWrittenIsToldAndFailsTheRun) {
  // A folder in the report's place: --force lets it be replaced, the rename cannot.
  fs::create_directories(dir_ / "reports/good.txt/inside");
  CheckOptions options = Options({"class/good.pmc", "class/wrong.pmc"});
  options.feedback = Path("reports");
  options.force = true;
  options.jobs = 2;
  const CheckModeResult result = RunCheckMode(options);
  // The failed write decides the code, although the checks alone would give 1. The run still goes
  // through: both files are counted, 2 of 4, and the other report is written.
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err,
            "postmachine: " + Path("reports/good.txt") + ": cannot be written: Is a directory\n");
  EXPECT_NE(result.out.find("2 files, 2 of 4 checks passed"), std::string::npos) << result.out;
  EXPECT_EQ(Read("reports/wrong.txt").find(Path("class/wrong.pmc") + ": 0 of 2"), 0u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "reports")) ++entries;
  // The folder put in the way and wrong.txt; a third entry would be what is left of the report
  // that could not be renamed.
  EXPECT_EQ(entries, 2u) << "a temporary file left";
}

TEST_F(CheckFeedback, AFolderThatCannotBeWrittenIntoIsRefused) {
  CheckOptions options = Options({"class/good.pmc", "class/wrong.pmc"});
  options.feedback = Path("class");
  fs::permissions(dir_ / "class",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Root may write whatever the permission bits say, so the refusal cannot be brought about and
  // the test is skipped. TearDown still gives the permission back.
  if (access(Path("class").c_str(), W_OK) == 0) GTEST_SKIP() << "root writes into any folder";
  const CheckModeResult result = RunCheckMode(options);
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err,
            "postmachine: " + Path("class") + ": cannot be written: Permission denied\n");
  // An empty stdout shows that the folder is refused before any results are told, not when the
  // first report fails.
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace pm
