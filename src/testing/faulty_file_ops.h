// FaultyFileOps: the system's file operations with faults made to happen on purpose, so a test
// sees a full disk, a refused write, a refused rename or a failed sync whoever runs it (root
// included), and counts the operations it was asked for.
//
//   FaultyFileOps files;
//   files.Fail(FaultyFileOps::kRename, EACCES, 3);  // the third rename is refused
//   Workspace ws(dir, files);
//
// Safe to share between threads.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace vortanx::test {

class FaultyFileOps : public SystemFileOps {
 public:
  enum Op {
    kOpenForReading,
    kOpenForWriting,
    kCreateTemporary,
    kWrite,
    kStartSync,
    kSync,
    kClose,
    kRename,
    kExchange,
    kLink,
    kSyncFolder,
    kRemove,
    kOpCount
  };

  // Call `nth` (1-based) of `op` and the `times` - 1 calls after it (every later one for 0)
  // fail with `err`, without doing anything.
  void Fail(Op op, int err, int nth = 1, int times = 0) {
    const std::lock_guard lock(mutex_);
    faults_[op] = {err, nth, times};
  }
  // A disk with room for `bytes` more bytes: a write past it writes what fits and fails with
  // ENOSPC, as a full disk does.
  void SetRoom(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    room_ = bytes;
  }
  // How many times `op` was asked for, failed calls included.
  int Calls(Op op) const {
    const std::lock_guard lock(mutex_);
    return calls_[op];
  }
  // The folders synced, in order.
  std::vector<std::filesystem::path> SyncedFolders() const {
    const std::lock_guard lock(mutex_);
    return syncedFolders_;
  }

  int OpenForReading(const std::filesystem::path& path, int& fd) const override {
    if (const int err = Count(kOpenForReading)) return err;
    return SystemFileOps::OpenForReading(path, fd);
  }
  int OpenForWriting(const std::filesystem::path& path, int& fd) const override {
    if (const int err = Count(kOpenForWriting)) return err;
    return SystemFileOps::OpenForWriting(path, fd);
  }
  int CreateTemporary(std::string& pattern, int& fd) const override {
    if (const int err = Count(kCreateTemporary)) return err;
    return SystemFileOps::CreateTemporary(pattern, fd);
  }
  int Write(int fd, std::string_view data) const override {
    if (const int err = Count(kWrite)) return err;
    std::size_t fits = data.size();
    {
      const std::lock_guard lock(mutex_);
      fits = std::min(fits, room_);
      room_ -= fits;
    }
    if (const int err = SystemFileOps::Write(fd, data.substr(0, fits))) return err;
    return fits < data.size() ? ENOSPC : 0;
  }
  int StartSync(int fd) const override {
    if (const int err = Count(kStartSync)) return err;
    return SystemFileOps::StartSync(fd);
  }
  int Sync(int fd) const override {
    if (const int err = Count(kSync)) return err;
    return SystemFileOps::Sync(fd);
  }
  int Close(int fd) const override {
    // The descriptor is closed even when the close is made to fail, as the system does.
    const int err = Count(kClose);
    const int closeError = SystemFileOps::Close(fd);
    return err ? err : closeError;
  }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    if (const int err = Count(kRename)) return err;
    return SystemFileOps::Rename(from, to);
  }
  int Exchange(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    if (const int err = Count(kExchange)) return err;
    return SystemFileOps::Exchange(a, b);
  }
  int Link(const std::filesystem::path& existing,
           const std::filesystem::path& newName) const override {
    if (const int err = Count(kLink)) return err;
    return SystemFileOps::Link(existing, newName);
  }
  int SyncFolder(const std::filesystem::path& folder) const override {
    {
      const std::lock_guard lock(mutex_);
      syncedFolders_.push_back(folder);
    }
    if (const int err = Count(kSyncFolder)) return err;
    return SystemFileOps::SyncFolder(folder);
  }
  int Remove(const std::filesystem::path& path) const override {
    if (const int err = Count(kRemove)) return err;
    return SystemFileOps::Remove(path);
  }

 private:
  struct Fault {
    int err = 0;
    int nth = 0;
    int times = 0;
  };
  // Counts a call of `op`; its fault's errno when this call is to fail, else 0.
  int Count(Op op) const {
    const std::lock_guard lock(mutex_);
    const int n = ++calls_[op];
    const Fault& f = faults_[op];
    const bool fails = f.err != 0 && n >= f.nth && (f.times == 0 || n < f.nth + f.times);
    return fails ? f.err : 0;
  }

  mutable std::mutex mutex_;
  mutable std::array<int, kOpCount> calls_{};
  std::array<Fault, kOpCount> faults_{};
  mutable std::size_t room_ = std::numeric_limits<std::size_t>::max();
  mutable std::vector<std::filesystem::path> syncedFolders_;
};

}  // namespace vortanx::test
