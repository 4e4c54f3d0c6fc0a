#include "console/document_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace pm {
namespace {

namespace fs = std::filesystem;

struct Document : testing::Test {
  fs::path folder;

  void SetUp() override {
    char name[] = "/tmp/postmachine-document-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
  }
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // Only the document itself: no temporary file left beside it.
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
};

// Runs `check` in a child process (to change its user or limits); its exit code.
int InChild(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(Document, AMissingFileIsCreatedAtTheFirstSaveWithTheUmasksMode) {
  const mode_t old_mask = umask(027);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("new.pmc"), 100), DocumentFile::Opened::kOk);
  EXPECT_FALSE(file.Contents());
  EXPECT_FALSE(file.ReadOnly());
  EXPECT_EQ(file.Replace("one\n"), "");
  umask(old_mask);
  EXPECT_EQ(Read(Path("new.pmc")), "one\n");
  EXPECT_EQ(Mode(Path("new.pmc")), 0640u);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Document, ASaveReplacesTheContentsAndKeepsThePermissionBits) {
  Write(Path("tasks.pmc"), "old\n");
  chmod(Path("tasks.pmc").c_str(), 0604);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100), DocumentFile::Opened::kOk);
  EXPECT_EQ(file.Contents(), "old\n");
  EXPECT_EQ(file.Replace("new\n"), "");
  EXPECT_EQ(file.Replace("newer\n"), "");
  EXPECT_EQ(Read(Path("tasks.pmc")), "newer\n");
  EXPECT_EQ(Mode(Path("tasks.pmc")), 0604u);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Document, ASymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(folder / "real");
  Write(Path("real/tasks.pmc"), "old\n");
  fs::create_symlink("real/tasks.pmc", folder / "link.pmc");
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("link.pmc"), 100), DocumentFile::Opened::kOk);
  EXPECT_EQ(file.Contents(), "old\n");
  EXPECT_EQ(file.Replace("new\n"), "");
  EXPECT_TRUE(fs::is_symlink(folder / "link.pmc"));
  EXPECT_EQ(Read(Path("real/tasks.pmc")), "new\n");
}

TEST_F(Document, OneProgramAtATimeWhateverTheNameAndAcrossSaves) {
  Write(Path("tasks.pmc"), "x\n");
  fs::create_symlink("tasks.pmc", folder / "link.pmc");
  auto first = std::make_unique<DocumentFile>();
  ASSERT_EQ(first->Open(Path("tasks.pmc"), 100), DocumentFile::Opened::kOk);
  ASSERT_EQ(first->Replace("y\n"), "");  // the file is a new one now; the lock holds
  for (const std::string& name : {Path("tasks.pmc"), Path("link.pmc"), Path("./tasks.pmc")}) {
    DocumentFile second;
    EXPECT_EQ(second.Open(name, 100), DocumentFile::Opened::kLocked) << name;
  }
  DocumentFile missing, missing_again;
  EXPECT_EQ(missing.Open(Path("none.pmc"), 100), DocumentFile::Opened::kOk);
  EXPECT_EQ(missing_again.Open(Path("none.pmc"), 100), DocumentFile::Opened::kLocked);
  first.reset();
  DocumentFile after;
  EXPECT_EQ(after.Open(Path("tasks.pmc"), 100), DocumentFile::Opened::kOk);
}

TEST_F(Document, ReadsAtMostOneByteMoreThanAsked) {
  Write(Path("big.pmc"), std::string(100000, 'x'));
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("big.pmc"), 10), DocumentFile::Opened::kOk);
  EXPECT_GT(file.Contents()->size(), 10u);
  EXPECT_LT(file.Contents()->size(), 100000u);
}

TEST_F(Document, AFolderIsNoDocument) {
  fs::create_directory(folder / "dir.pmc");
  DocumentFile file;
  EXPECT_EQ(file.Open(Path("dir.pmc"), 100), DocumentFile::Opened::kUnreadable);
  EXPECT_EQ(file.OpenError(), std::strerror(EISDIR));
}

// Tests run as root, whom no permission bit stops: a user of no rights stands in.
TEST_F(Document, AFileThatCannotBeWrittenOpensReadOnly) {
  Write(Path("tasks.pmc"), "x\n");
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(InChild([&] {
              if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
              DocumentFile existing, missing;
              if (existing.Open(Path("tasks.pmc"), 100) != DocumentFile::Opened::kOk) return 4;
              if (missing.Open(Path("none.pmc"), 100) != DocumentFile::Opened::kOk) return 5;
              return existing.ReadOnly() && missing.ReadOnly() ? 0 : 6;
            }),
            0);
}

struct BrokenSave {
  const char* what;
  std::function<void(Document&)> break_it;
  int error;
};

TEST_F(Document, AFailedSaveSaysWhyAndLeavesTheOldFile) {
  const BrokenSave cases[] = {
      {"the folder replaced by a file",
       [](Document& d) {
         fs::remove_all(d.folder / "sub");
         Document::Write((d.folder / "sub").string(), "");
       },
       ENOTDIR},
      {"the file replaced by a folder",
       [](Document& d) {
         fs::remove(d.folder / "sub" / "tasks.pmc");
         fs::create_directory(d.folder / "sub" / "tasks.pmc");
       },
       EISDIR},
  };
  for (const BrokenSave& c : cases) {
    fs::remove_all(folder / "sub");
    fs::create_directory(folder / "sub");
    Write(Path("sub/tasks.pmc"), "old\n");
    DocumentFile file;
    ASSERT_EQ(file.Open(Path("sub/tasks.pmc"), 100), DocumentFile::Opened::kOk);
    c.break_it(*this);
    EXPECT_EQ(file.Replace("new\n"), std::strerror(c.error)) << c.what;
  }
}

// A full disk, as a file-size limit stands in for it.
TEST_F(Document, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  Write(Path("tasks.pmc"), "old\n");
  EXPECT_EQ(InChild([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limit{100, 100};
              setrlimit(RLIMIT_FSIZE, &limit);
              DocumentFile file;
              if (file.Open(Path("tasks.pmc"), 1000) != DocumentFile::Opened::kOk) return 3;
              return file.Replace(std::string(1000, 'x')) == std::strerror(EFBIG) ? 0 : 4;
            }),
            0);
  EXPECT_EQ(Read(Path("tasks.pmc")), "old\n");
  EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
}  // namespace pm
