// Output that must arrive whole: the report and grade sheet of the check mode, --help and
// --version. A write that fails, in part or at the end (a full disk, a file size limit, a
// closed or broken pipe, an error the file system only tells when the file is closed), is
// told and makes the program fail, rather than leave a cut-off file behind an exit code 0.
#pragma once

#include <string_view>

namespace pm {

// Writes all of `bytes` to `fd`, however few each write takes: again after a signal, and
// after waiting for room when the file is non-blocking. 0 when all of it went, else the errno.
int WriteAll(int fd, std::string_view bytes);

// The end of stdout: what stdio holds flushed, then file descriptor 1 closed, since some file
// systems (NFS, a quota, FUSE) tell of a failed write only there. 0, else the errno (EIO when
// stdio only says that a write failed). A descriptor that was closed from the start is no
// failure here: a write to it is.
int CloseStandardOutput();

// Writes `text` to stdout and closes it, as a program's last output. False, after
// "postmachine: standard output: REASON" on stderr, when not all of it arrived.
bool EndWithStandardOutput(std::string_view text);

// Descriptors 0, 1 and 2, when the program was started without them, are taken by /dev/null
// opened the other way round (stdin for writing only, stdout and stderr for reading only): a
// file the program opens later never becomes its stdout or stderr, and a write to stdout
// still fails (EBADF), as it would on the closed descriptor.
void KeepStandardDescriptorsTaken();

}  // namespace pm
