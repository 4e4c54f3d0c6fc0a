#include "console/document_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

constexpr std::string_view kBlank = "blank\n";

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

// What a test needs of the system, tried first in a child that keeps the change to itself:
// "" when it is allowed, else why not. A test asks for the right it needs, not for uid 0:
// the root of a container or a chroot may lack it, and another user has none of them. Only
// a refusal skips; any other failure is the test's own.
std::string Refusal(const char* what, const std::function<bool()>& attempt) {
  const int error = InChild([&] { return attempt() ? 0 : errno; });
  if (error == EPERM || error == EACCES || error == EINVAL)
    return std::string(what) + " is refused here: " + std::strerror(error);
  EXPECT_EQ(error, 0) << what << ": " << std::strerror(error);
  return "";
}

// As the user nobody, who has no rights on the test's files (the tests run as root).
bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

TEST_F(Document, AMissingFileIsCreatedLockedAtTheStartWithTheUmasksMode) {
  const mode_t old_mask = umask(027);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("new.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  umask(old_mask);
  EXPECT_FALSE(file.Contents());
  EXPECT_FALSE(file.ReadOnly());
  EXPECT_EQ(Read(Path("new.pmc")), kBlank);
  EXPECT_EQ(Mode(Path("new.pmc")), 0640u);
  DocumentFile second;
  EXPECT_EQ(second.Open(Path("new.pmc"), 100, kBlank), DocumentFile::Opened::kLocked);
  EXPECT_EQ(file.Replace("one\n"), "");
  EXPECT_EQ(Read(Path("new.pmc")), "one\n");
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Document, ACreatedFileNeverSavedIntoIsRemovedAtTheEnd) {
  for (const bool saved : {false, true}) {
    DocumentFile file;
    ASSERT_EQ(file.Open(Path("new.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
    if (saved) {
      ASSERT_EQ(file.Replace("one\n"), "");
    }
    file.Close();
    EXPECT_EQ(fs::exists(Path("new.pmc")), saved) << saved;
    EXPECT_EQ(FilesInFolder(), saved ? 1u : 0u) << saved;
  }
  DocumentFile existing;  // a file that was there is never removed
  ASSERT_EQ(existing.Open(Path("new.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  existing.Close();
  EXPECT_EQ(Read(Path("new.pmc")), "one\n");
}

TEST_F(Document, ASaveReplacesTheContentsAndKeepsThePermissionBits) {
  Write(Path("tasks.pmc"), "old\n");
  chmod(Path("tasks.pmc").c_str(), 0604);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  EXPECT_EQ(file.Contents(), "old\n");
  EXPECT_EQ(file.Replace("new\n"), "");
  EXPECT_EQ(file.Replace("newer\n"), "");
  EXPECT_EQ(Read(Path("tasks.pmc")), "newer\n");
  EXPECT_EQ(Mode(Path("tasks.pmc")), 0604u);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Document, ASaveByRootKeepsTheOwnerAndTheGroup) {
  Write(Path("tasks.pmc"), "old\n");
  if (chown(Path("tasks.pmc").c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "giving a file to another user is refused here: " << std::strerror(errno);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  EXPECT_EQ(file.Replace("new\n"), "");
  EXPECT_EQ(StatOf(Path("tasks.pmc")).st_uid, 65534u);
  EXPECT_EQ(StatOf(Path("tasks.pmc")).st_gid, 65534u);
}

TEST_F(Document, ANameAsLongAsTheFolderAllowsIsSaved) {
  const std::string longest(pathconf(folder.c_str(), _PC_NAME_MAX), 'x');
  for (const std::string& name :
       {std::string(246, 'x') + ".pmc", longest, std::string(243, 'x') + "я.pmc"}) {
    SCOPED_TRACE(name.size());
    fs::remove_all(folder);
    fs::create_directory(folder);
    Write(Path(name), "old\n");
    DocumentFile file;
    ASSERT_EQ(file.Open(Path(name), 100, kBlank), DocumentFile::Opened::kOk);
    EXPECT_EQ(file.Replace("new\n"), "");
    EXPECT_EQ(Read(Path(name)), "new\n");
    EXPECT_EQ(FilesInFolder(), 1u);
  }
}

TEST_F(Document, ASymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(folder / "real");
  Write(Path("real/tasks.pmc"), "old\n");
  fs::create_symlink("real/tasks.pmc", folder / "link.pmc");
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("link.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  EXPECT_EQ(file.Contents(), "old\n");
  EXPECT_EQ(file.Replace("new\n"), "");
  EXPECT_TRUE(fs::is_symlink(folder / "link.pmc"));
  EXPECT_EQ(Read(Path("real/tasks.pmc")), "new\n");
}

// Another name for the file a first program holds, and where a second one looks from.
struct OtherName {
  const char* what;
  const char* path;                           // under the test's folder
  std::function<void(const Document&)> make;  // once, after a save: the links
  // In the second program's process before it opens the path; false with errno if refused.
  std::function<bool(const Document&)> enter;
};

// What ctest shows of a case beside its name.
void PrintTo(const OtherName& c, std::ostream* out) {
  *out << c.what;
}

void NoLinks(const Document&) {}
bool StayHere(const Document&) {
  return true;
}

// A mount namespace of its own, where the bind mount stays: util-linux's unshare does the
// same. Where "/" is no mount point (a chroot) it cannot be made private: EINVAL.
bool BindTheFolderOntoMounted(const Document& d) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(d.folder.c_str(), d.Path("mounted").c_str(), nullptr, MS_BIND, nullptr) == 0;
}

struct OneProgramAtATime : Document, testing::WithParamInterface<OtherName> {};

TEST_P(OneProgramAtATime, WhateverTheNameOrNamespaceAndAcrossSaves) {
  const OtherName& c = GetParam();
  Write(Path("tasks.pmc"), "x\n");
  const auto second_opens = [&] {
    return InChild([&] {
      if (!c.enter(*this)) return 7;
      DocumentFile second;
      switch (second.Open(Path(c.path), 100, kBlank)) {
        case DocumentFile::Opened::kOk: return 0;
        case DocumentFile::Opened::kLocked: return 1;
        default: return 6;
      }
    });
  };
  DocumentFile first;
  ASSERT_EQ(first.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  ASSERT_EQ(first.Replace("y\n"), "");  // the file is a new one now; the lock holds
  c.make(*this);
  if (const std::string why = Refusal(c.what, [&] { return c.enter(*this); }); !why.empty())
    GTEST_SKIP() << why;
  EXPECT_EQ(second_opens(), 1) << "not refused while the first program holds the file";
  first.Close();
  EXPECT_EQ(second_opens(), 0) << "refused once the first program let the file go";
}

INSTANTIATE_TEST_SUITE_P(
    Document, OneProgramAtATime,
    testing::Values(OtherName{"the same path", "tasks.pmc", NoLinks, StayHere},
                    OtherName{"another spelling", "./tasks.pmc", NoLinks, StayHere},
                    OtherName{"a symbolic link", "symbolic.pmc",
                              [](const Document& d) {
                                fs::create_symlink("tasks.pmc", d.folder / "symbolic.pmc");
                              },
                              StayHere},
                    OtherName{"a hard link", "hard.pmc",
                              [](const Document& d) {
                                fs::create_hard_link(d.folder / "tasks.pmc", d.folder / "hard.pmc");
                              },
                              StayHere},
                    OtherName{"a bind mount", "mounted/tasks.pmc",
                              [](const Document& d) { fs::create_directory(d.folder / "mounted"); },
                              BindTheFolderOntoMounted},
                    OtherName{"another network namespace", "tasks.pmc", NoLinks,
                              [](const Document&) { return unshare(CLONE_NEWNET) == 0; }}),
    [](const testing::TestParamInfo<OtherName>& info) {
      std::string name;
      bool upper = true;
      for (const char* c = info.param.what; *c != 0; ++c) {
        if (*c == ' ') {
          upper = true;
        } else {
          name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
          upper = false;
        }
      }
      return name;
    });

// A save replaces the file between another program's open and its lock: the lock it then gets
// is on a file no longer at the path, and it must look again, never taking that for its own.
TEST_F(Document, ATakerLockingAFileJustReplacedLooksAgain) {
  Write(Path("tasks.pmc"), "x\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t saver = fork();
  if (saver == 0) {
    DocumentFile file;
    if (file.Open(Path("tasks.pmc"), 100, kBlank) != DocumentFile::Opened::kOk) _exit(3);
    (void)!write(ready[1], "r", 1);
    for (;;) file.Replace("y\n");
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  int taken = 0;
  for (int attempt = 0; attempt < 3000; ++attempt) {
    DocumentFile second;
    taken += second.Open(Path("tasks.pmc"), 100, kBlank) != DocumentFile::Opened::kLocked;
  }
  kill(saver, SIGKILL);
  waitpid(saver, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(taken, 0) << "opens that were not refused while another program saved";
}

// A user who may only read a file opens it read-only and holds nothing that keeps its
// writers out: not by opening it, nor by a read lock of their own.
TEST_F(Document, AReaderNeverKeepsAWriterOut) {
  if (const std::string why = Refusal("becoming the user nobody", BecomeNobody); !why.empty())
    GTEST_SKIP() << why;
  Write(Path("tasks.pmc"), "x\n");
  chmod(folder.c_str(), 0755);
  for (const bool read_lock : {false, true}) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t reader = fork();
    if (reader == 0) {
      if (!BecomeNobody()) _exit(3);
      DocumentFile file;
      if (file.Open(Path("tasks.pmc"), 100, kBlank) != DocumentFile::Opened::kOk) _exit(4);
      const int fd = open(Path("tasks.pmc").c_str(), O_RDONLY);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      if (read_lock && fcntl(fd, F_OFD_SETLK, &lock) != 0) _exit(5);
      char byte = file.ReadOnly() ? 'r' : 'w';
      (void)!write(ready[1], &byte, 1);
      (void)!read(done[0], &byte, 1);
      _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'r') << "the reader's open is read-only";
    DocumentFile writer;
    EXPECT_EQ(writer.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk) << read_lock;
    EXPECT_EQ(writer.Warning().empty(), !read_lock) << writer.Warning();
    EXPECT_EQ(writer.Replace("y\n"), "");
    (void)!write(done[1], &byte, 1);
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  }
}

TEST_F(Document, ReadsAtMostOneByteMoreThanAsked) {
  Write(Path("big.pmc"), std::string(100000, 'x'));
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("big.pmc"), 10, kBlank), DocumentFile::Opened::kOk);
  EXPECT_GT(file.Contents()->size(), 10u);
  EXPECT_LT(file.Contents()->size(), 100000u);
}

struct NotADocument {
  const char* what;
  std::function<std::string(Document&)> make;  // the path
  std::string error;
};

// Refused at once: nothing waits for a FIFO's writer or a device.
TEST_F(Document, OnlyARegularFileInAFolderThatIsThereIsADocument) {
  const NotADocument cases[] = {
      {"a FIFO",
       [](Document& d) {
         mkfifo(d.Path("fifo.pmc").c_str(), 0644);
         return d.Path("fifo.pmc");
       },
       "not a regular file (a FIFO)"},
      {"a socket",
       [](Document& d) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                       d.Path("socket.pmc").c_str());
         bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         return d.Path("socket.pmc");
       },
       "not a regular file (a socket)"},
      {"a device", [](Document&) { return std::string("/dev/null"); },
       "not a regular file (a character device)"},
      {"a folder",
       [](Document& d) {
         fs::create_directory(d.folder / "dir.pmc");
         return d.Path("dir.pmc");
       },
       "not a regular file (a folder)"},
      {"a missing folder", [](Document& d) { return d.Path("none/tasks.pmc"); },
       "there is no folder "},
      {"a file for a folder",
       [](Document& d) {
         Write(d.Path("plain"), "");
         return d.Path("plain/tasks.pmc");
       },
       "there is no folder "},
  };
  for (const NotADocument& c : cases) {
    DocumentFile file;
    EXPECT_EQ(file.Open(c.make(*this), 100, kBlank), DocumentFile::Opened::kUnreadable) << c.what;
    EXPECT_EQ(file.OpenError().substr(0, c.error.size()), c.error) << c.what;
  }
}

struct ReadOnlyCase {
  const char* what;
  std::function<std::string(Document&)> make;  // the path, made by root for nobody
  std::string reason;
};

// Decided at the start from what the system says, so that no save certain to fail is tried.
TEST_F(Document, ReadOnlyWhenASaveCannotWork) {
  const auto give_and_take_back = [&] {
    return chown(folder.c_str(), 65534, 65534) == 0 &&
           chown(folder.c_str(), getuid(), getgid()) == 0;
  };
  for (const std::string& why : {Refusal("becoming the user nobody", BecomeNobody),
                                 Refusal("giving a folder to the user nobody", give_and_take_back)})
    if (!why.empty()) GTEST_SKIP() << why;
  const ReadOnlyCase cases[] = {
      {"a file nobody cannot write",
       [](Document& d) {
         Write(d.Path("a/tasks.pmc"), "x\n");
         EXPECT_EQ(chown(d.Path("a").c_str(), 65534, 65534), 0);
         return d.Path("a/tasks.pmc");
       },
       "the file cannot be written"},
      {"a writable file in a folder nobody cannot write into",
       [](Document& d) {
         Write(d.Path("a/tasks.pmc"), "x\n");
         chmod(d.Path("a/tasks.pmc").c_str(), 0666);
         return d.Path("a/tasks.pmc");
       },
       "its folder cannot be written into"},
      {"a missing file in a folder nobody cannot write into",
       [](Document& d) { return d.Path("a/tasks.pmc"); }, "its folder cannot be written into"},
      {"another user's writable file in a sticky folder",
       [](Document& d) {
         chmod(d.Path("a").c_str(), 01777);
         Write(d.Path("a/tasks.pmc"), "x\n");
         chmod(d.Path("a/tasks.pmc").c_str(), 0666);
         return d.Path("a/tasks.pmc");
       },
       "the file belongs to another user in a sticky folder"},
  };
  chmod(folder.c_str(), 0755);
  for (const ReadOnlyCase& c : cases) {
    fs::remove_all(folder / "a");
    fs::create_directory(folder / "a");
    chmod(Path("a").c_str(), 0755);
    const std::string path = c.make(*this);
    EXPECT_EQ(InChild([&] {
                if (!BecomeNobody()) return 3;
                DocumentFile file;
                if (file.Open(path, 100, kBlank) != DocumentFile::Opened::kOk) return 4;
                return file.ReadOnlyReason() == c.reason ? 0 : 5;
              }),
              0)
        << c.what;
  }
}

// What a crash between the temporary file and the rename leaves: removed at the next open,
// unless it is another document's or a running postmachine holds it.
TEST_F(Document, ATemporaryFileLeftByACrashIsRemovedAtTheNextOpen) {
  Write(Path("tasks.pmc"), "x\n");
  for (const char* name : {".tasks.pmc.pm-AbC123", ".tasks.pmc.pm-held01", ".other.pm-AbC123",
                           ".tasks.pmc.pm-AbC1234", "tasks.pmc.pm-AbC123"})
    Write(Path(name), "left\n");
  const int held = open(Path(".tasks.pmc.pm-held01").c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  close(held);
  EXPECT_FALSE(fs::exists(Path(".tasks.pmc.pm-AbC123")));
  EXPECT_EQ(FilesInFolder(), 5u);
}

struct BrokenSave {
  const char* what;
  std::function<void(Document&)> break_it;  // in the saving process, after the open
  int error;
  bool old_file_left;
};

TEST_F(Document, AFailedSaveSaysWhyAndLeavesTheOldFileWhole) {
  const BrokenSave cases[] = {
      {"the folder replaced by a file",
       [](Document& d) {
         fs::remove_all(d.folder / "sub");
         Document::Write((d.folder / "sub").string(), "");
       },
       ENOTDIR, false},
      {"the file replaced by a folder",
       [](Document& d) {
         fs::remove(d.folder / "sub" / "tasks.pmc");
         fs::create_directory(d.folder / "sub" / "tasks.pmc");
       },
       EISDIR, false},
      // A full disk, as a file-size limit stands in for it.
      {"a full disk",
       [](Document&) {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{100, 100};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       EFBIG, true},
      {"no file descriptor left",
       [](Document&) {
         const rlimit limit{0, 0};
         setrlimit(RLIMIT_NOFILE, &limit);
       },
       EMFILE, true},
  };
  const std::string old(500, 'o');
  for (const BrokenSave& c : cases) {
    fs::remove_all(folder / "sub");
    fs::create_directory(folder / "sub");
    Write(Path("sub/tasks.pmc"), old);
    EXPECT_EQ(InChild([&] {
                DocumentFile file;
                if (file.Open(Path("sub/tasks.pmc"), 1000, kBlank) != DocumentFile::Opened::kOk)
                  return 3;
                c.break_it(*this);
                return file.Replace(std::string(1000, 'n')) == std::strerror(c.error) ? 0 : 4;
              }),
              0)
        << c.what;
    if (!c.old_file_left) continue;
    EXPECT_EQ(Read(Path("sub/tasks.pmc")), old) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "sub"), {}), 1) << c.what;
  }
}

}  // namespace
}  // namespace pm
