/*
 * Carries out file operations through Linux system calls and reports each result as 0 or an errno
 * value instead of throwing. A descriptor handed out through `fd` belongs to the caller until
 * Close. The operations keep no state, so one shared object serves the whole program.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vortanx {

namespace {
// errno means something only after a failure; a successful call may leave an old value in it.
int Status(int result) { return result == 0 ? 0 : errno; }
}  // namespace

int SystemFileOps::OpenForReading(const std::filesystem::path& path, int& fd) const {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  return fd < 0 ? errno : 0;
}

// Neither creates nor empties the file: the path must exist.
int SystemFileOps::OpenForWriting(const std::filesystem::path& path, int& fd) const {
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int SystemFileOps::CreateTemporary(std::string& pattern, int& fd) const {
  // The pattern must end in "XXXXXX"; mkostemp puts the real name in its place.
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // Locked while open: a cleaner of stale temporaries leaves a locked one alone, whichever PID
  // namespace its writer runs in (a new file, so the lock is always had).
  ::flock(fd, LOCK_EX | LOCK_NB);
  // mkstemp gives 0600; the program's files are readable by others, as a text file is.
  ::fchmod(fd, 0644);
  return 0;
}

int SystemFileOps::Write(int fd, std::string_view data) const {
  while (!data.empty()) {
    // May take only part of the data: if 6 of 10 bytes go, the loop sends the other 4.
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Only starts the writing and does not wait, so Sync is still needed; a system without this call
// is no error.
int SystemFileOps::StartSync(int fd) const {
  if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return 0;
  return errno == EINVAL || errno == ENOSYS || errno == ESPIPE ? 0 : errno;
}

int SystemFileOps::Sync(int fd) const {
  if (::fsync(fd) == 0 || errno == EINVAL) return 0;
  return errno;
}

int SystemFileOps::Close(int fd) const { return Status(::close(fd)); }

int SystemFileOps::Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) const {
  return Status(::rename(from.c_str(), to.c_str()));
}

int SystemFileOps::Exchange(const std::filesystem::path& a, const std::filesystem::path& b) const {
  return Status(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

// Unlike Rename, fails with EEXIST when the new name is taken.
int SystemFileOps::Link(const std::filesystem::path& existing,
                        const std::filesystem::path& newName) const {
  return Status(::link(existing.c_str(), newName.c_str()));
}

int SystemFileOps::SyncFolder(const std::filesystem::path& folder) const {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  // Saved before close, which may change errno.
  if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
  ::close(fd);
  return err;
}

int SystemFileOps::Remove(const std::filesystem::path& path) const {
  return Status(::unlink(path.c_str()));
}

// Follows symbolic links; a missing path gives false.
bool IsStreamTarget(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

const FileOps& SystemFiles() {
  static const SystemFileOps ops;
  return ops;
}

}  // namespace vortanx
