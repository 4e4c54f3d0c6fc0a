#include "platform/document_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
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

// Nothing typed could be kept, and there is nothing to read: no document, said at once.
TEST_F(Document, AMissingFileInAFolderThatCannotBeWrittenIntoIsRefused) {
  fs::create_directory(folder / "a");
  chmod(folder.c_str(), 0755);
  chmod(Path("a").c_str(), 0555);
  // A user whose rights pass over the mode (root) tries it as the user nobody.
  if (access(Path("a").c_str(), W_OK) == 0) {
    const std::string why = Refusal("becoming the user nobody", BecomeNobody);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  EXPECT_EQ(InChild([&] {
              if (access(Path("a").c_str(), W_OK) == 0 && !BecomeNobody()) return 3;
              DocumentFile file;
              if (file.Open(Path("a/tasks.pmc"), 100, kBlank) != DocumentFile::Opened::kUnreadable)
                return 4;
              return file.OpenError() == "cannot be created: its folder cannot be written into" ? 0
                                                                                                : 5;
            }),
            0);
  EXPECT_FALSE(fs::exists(Path("a/tasks.pmc")));
}

struct OtherProgram {
  const char* what;
  std::function<void(Document&)> change;  // done to tasks.pmc while it is open
  const char* kept;                       // where the save goes instead
  const char* reason;
  const char* left;  // what tasks.pmc holds after the save; nullptr: not there
};

// Another program removed, moved, replaced or rewrote the document: the save overwrites
// none of it, goes beside it under a name that says why, and the saves after it go there.
TEST_F(Document, ASaveNeverOverwritesWhatAnotherProgramPutInPlace) {
  const char* removed = "another program removed or moved the file";
  const char* replaced = "another program replaced the file";
  const char* changed = "another program changed the file";
  const OtherProgram cases[] = {
      {"removed", [](Document& d) { fs::remove(d.Path("tasks.pmc")); }, "tasks.pmc.pm-removed-1",
       removed, nullptr},
      {"moved away", [](Document& d) { fs::rename(d.Path("tasks.pmc"), d.Path("collected.pmc")); },
       "tasks.pmc.pm-removed-1", removed, nullptr},
      {"another file moved in its place",
       [](Document& d) {
         Write(d.Path("teacher.pmc"), "teacher\n");
         fs::rename(d.Path("teacher.pmc"), d.Path("tasks.pmc"));
       },
       "tasks.pmc.pm-replaced-1", replaced, "teacher\n"},
      {"a folder in its place",
       [](Document& d) {
         fs::remove(d.Path("tasks.pmc"));
         fs::create_directory(d.Path("tasks.pmc"));
       },
       "tasks.pmc.pm-replaced-1", replaced, ""},
      {"rewritten in place (cp)", [](Document& d) { Write(d.Path("tasks.pmc"), "teacher\n"); },
       "tasks.pmc.pm-changed-1", changed, "teacher\n"},
      // The same size and the modification time put back: only the bytes tell.
      {"rewritten in place, its size and time kept",
       [](Document& d) {
         const struct stat before = StatOf(d.Path("tasks.pmc"));
         Write(d.Path("tasks.pmc"), "xyz\n");
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         EXPECT_EQ(utimensat(AT_FDCWD, d.Path("tasks.pmc").c_str(), times, 0), 0);
       },
       "tasks.pmc.pm-changed-1", changed, "xyz\n"},
      {"rewritten, and the first kept name taken",
       [](Document& d) {
         Write(d.Path("tasks.pmc"), "teacher\n");
         Write(d.Path("tasks.pmc.pm-changed-1"), "earlier\n");
       },
       "tasks.pmc.pm-changed-2", changed, "teacher\n"},
  };
  for (const OtherProgram& c : cases) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    Write(Path("tasks.pmc"), "old\n");
    DocumentFile file;
    ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk) << c.what;
    c.change(*this);
    EXPECT_EQ(file.Replace("new\n"), "") << c.what;
    EXPECT_EQ(file.KeptPath(), Path(c.kept)) << c.what;
    EXPECT_EQ(file.KeptReason(), c.reason) << c.what;
    EXPECT_EQ(Read(Path(c.kept)), "new\n") << c.what;
    EXPECT_EQ(file.Replace("newer\n"), "") << c.what;
    EXPECT_EQ(Read(Path(c.kept)), "newer\n") << c.what;
    if (c.left == nullptr)
      EXPECT_FALSE(fs::exists(Path("tasks.pmc"))) << c.what;
    else if (fs::is_regular_file(Path("tasks.pmc")))
      EXPECT_EQ(Read(Path("tasks.pmc")), c.left) << c.what;
    else
      EXPECT_TRUE(fs::is_directory(Path("tasks.pmc"))) << c.what;
    if (fs::exists(Path("tasks.pmc.pm-changed-2"))) {
      EXPECT_EQ(Read(Path("tasks.pmc.pm-changed-1")), "earlier\n");
    }
    DocumentFile second;  // the kept file is locked as the document was
    EXPECT_EQ(second.Open(Path(c.kept), 100, kBlank), DocumentFile::Opened::kLocked) << c.what;
  }
}

TEST_F(Document, SavesInARowByThisProgramAloneGoToTheDocument) {
  Write(Path("tasks.pmc"), "old\n");
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  for (const char* bytes : {"one\n", "two\n", "six\n", ""}) {
    EXPECT_EQ(file.Replace(bytes), "");
    EXPECT_EQ(Read(Path("tasks.pmc")), bytes);
  }
  EXPECT_EQ(file.KeptPath(), "");
  EXPECT_EQ(FilesInFolder(), 1u);
}

// An access ACL as the kernel keeps it: a version, then (tag, permissions, id) entries.
std::string AccessAcl(std::initializer_list<std::array<unsigned, 3>> entries) {
  std::string acl = {2, 0, 0, 0};
  for (const auto& [tag, perms, id] : entries)
    for (const unsigned part : {tag, tag >> 8, perms, perms >> 8, id, id >> 8, id >> 16, id >> 24})
      acl.push_back(static_cast<char>(part & 0xFF));
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// A pupil given the file by an ACL keeps it, and the group bits stay what the ACL made them.
TEST_F(Document, ASaveKeepsTheFilesAclsAndOtherExtendedAttributes) {
  Write(Path("tasks.pmc"), "old\n");
  chmod(Path("tasks.pmc").c_str(), 0640);
  // owner rw, the user nobody rw, the owning group r, the mask rw, others nothing.
  const std::string acl = AccessAcl({{0x01, 6, 0xFFFFFFFF},
                                     {0x02, 6, 65534},
                                     {0x04, 4, 0xFFFFFFFF},
                                     {0x10, 6, 0xFFFFFFFF},
                                     {0x20, 0, 0xFFFFFFFF}});
  const struct {
    const char* name;
    std::string value;
  } attributes[] = {{"user.postmachine-test", "kept"}, {"system.posix_acl_access", acl}};
  for (const auto& a : attributes)
    if (setxattr(Path("tasks.pmc").c_str(), a.name, a.value.data(), a.value.size(), 0) != 0)
      GTEST_SKIP() << a.name << " cannot be set here: " << std::strerror(errno);
  const unsigned mode = Mode(Path("tasks.pmc"));
  ASSERT_EQ(mode, 0660u);  // the group bits are the ACL's mask
  DocumentFile file;
  ASSERT_EQ(file.Open(Path("tasks.pmc"), 100, kBlank), DocumentFile::Opened::kOk);
  ASSERT_EQ(file.Replace("new\n"), "");
  for (const auto& a : attributes)
    EXPECT_EQ(Attribute(Path("tasks.pmc"), a.name), a.value) << a.name;
  EXPECT_EQ(Mode(Path("tasks.pmc")), mode);
  EXPECT_EQ(Read(Path("tasks.pmc")), "new\n");
}

// A file system without modes (FAT through FUSE) refuses chmod with ENOSYS, here as a
// seccomp filter makes every chmod say.
TEST_F(Document, AFileSystemWithoutModesStillSaves) {
  Write(Path("tasks.pmc"), "old\n");
  for (const int error : {ENOSYS, EPERM}) {
    EXPECT_EQ(InChild([&] {
                sock_filter filter[] = {
                    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
                    BPF_STMT(BPF_RET | BPF_K,
                             SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
                    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                };
                sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
                if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
                  return 3;
                DocumentFile file;
                if (file.Open(Path("tasks.pmc"), 100, kBlank) != DocumentFile::Opened::kOk)
                  return 4;
                return file.Replace("new\n").empty() ? 0 : 5;
              }),
              0)
        << std::strerror(error);
    EXPECT_EQ(Read(Path("tasks.pmc")), "new\n");
    Write(Path("tasks.pmc"), "old\n");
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
