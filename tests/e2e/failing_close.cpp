// Preloaded into the program (LD_PRELOAD) by write_failure_test.sh: closing file descriptor 1
// closes it, then fails with EIO, as a file system that reports a failed write only when the
// file is closed (NFS, a quota, FUSE) does.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  const int result = real(fd);
  if (fd != STDOUT_FILENO || result != 0) return result;
  errno = EIO;
  return -1;
}
