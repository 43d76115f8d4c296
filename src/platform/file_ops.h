// FileOps: the few system operations through which the workspace reads and replaces files:
// open for reading, open a device or FIFO for writing, create a temporary, write, sync, close,
// rename (plain or as an exchange of two names), link, sync a folder, remove.
//
// SystemFileOps is the real one. Tests put a fault-injecting one (testing/faulty_file_ops.h) in
// its place to make a full disk, a refused write, a refused rename or a failed sync happen, as
// root too, where a read-only folder refuses nothing.
//
// Every operation returns 0 on success and the system's errno value on failure; it never
// throws. The object holds no state of its own: one may serve many threads at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vortanx {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Opens an existing file for reading into `fd`, without blocking on a FIFO.
  virtual int OpenForReading(const std::filesystem::path& path, int& fd) const = 0;
  // Opens an existing file that is written as a stream (a device, a FIFO: see IsStreamTarget)
  // for writing into `fd`, without truncating or creating anything. A FIFO waits for its reader.
  virtual int OpenForWriting(const std::filesystem::path& path, int& fd) const = 0;
  // Creates a new file from `pattern`, whose last six characters are "XXXXXX" and are replaced
  // in place (as mkstemp does), and opens it for writing into `fd`, holding an advisory lock
  // (flock) on it while it stays open.
  virtual int CreateTemporary(std::string& pattern, int& fd) const = 0;
  // Writes all of `data` (a short write is retried; a write that cannot go on is a failure).
  virtual int Write(int fd, std::string_view data) const = 0;
  // Starts writing the open file's content to the disk without waiting for it, so that the
  // writes of several files overlap before each is synced (a file system that cannot start
  // them succeeds).
  virtual int StartSync(int fd) const = 0;
  // Makes the content of the open file durable. A file system that cannot sync succeeds.
  virtual int Sync(int fd) const = 0;
  virtual int Close(int fd) const = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
  // Swaps the two existing names in one step. ENOENT when one of them is not there; EINVAL (or
  // ENOSYS) when the file system cannot swap.
  virtual int Exchange(const std::filesystem::path& a, const std::filesystem::path& b) const = 0;
  // Gives the existing file a second name.
  virtual int Link(const std::filesystem::path& existing,
                   const std::filesystem::path& newName) const = 0;
  // Makes the names in `folder` durable (renames, new files). A file system that cannot sync a
  // folder succeeds.
  virtual int SyncFolder(const std::filesystem::path& folder) const = 0;
  virtual int Remove(const std::filesystem::path& path) const = 0;
};

class SystemFileOps : public FileOps {
 public:
  int OpenForReading(const std::filesystem::path& path, int& fd) const override;
  int OpenForWriting(const std::filesystem::path& path, int& fd) const override;
  int CreateTemporary(std::string& pattern, int& fd) const override;
  int Write(int fd, std::string_view data) const override;
  int StartSync(int fd) const override;
  int Sync(int fd) const override;
  int Close(int fd) const override;
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  int Exchange(const std::filesystem::path& a, const std::filesystem::path& b) const override;
  int Link(const std::filesystem::path& existing,
           const std::filesystem::path& newName) const override;
  int SyncFolder(const std::filesystem::path& folder) const override;
  int Remove(const std::filesystem::path& path) const override;
};

// True when `path` (its symbolic links followed) names an existing file that is neither a
// regular file nor a folder: a character device (/dev/null, a terminal), a FIFO, a socket. An
// output there is written into as a stream, never renamed over or removed.
bool IsStreamTarget(const std::filesystem::path& path);

// The one SystemFileOps of the program.
const FileOps& SystemFiles();

}  // namespace vortanx
