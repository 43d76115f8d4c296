/*
 * Keeps writers of one set apart, across processes too, with an flock on a lock file per set in
 * the workspace. A SetLock takes the exclusive lock in its constructor and holds it until
 * destroyed; when the lock is taken, the shared options choose between throwing at once and
 * polling without limit. WaitForSetWriters asks for the same lock in shared mode for a bounded
 * time and drops it before returning.
 */
#include "platform/set_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/program_error.h"

namespace vortanx {
namespace {

std::mutex optionsMutex;
SetLockOptions& Options() {
  static SetLockOptions options;
  return options;
}

constexpr auto kPoll = std::chrono::milliseconds(20);

// Takes `operation` (LOCK_EX or LOCK_SH) on `fd` without blocking; EINTR is tried again.
bool TryLock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

void SetSetLockOptions(SetLockOptions options) {
  const std::lock_guard lock(optionsMutex);
  Options() = std::move(options);
}

// Upper-casing makes "demo" and "Demo" share one lock, .vortanx.lock.DEMO.
std::string SetLockFileName(std::string_view setName) {
  std::string name = ".vortanx.lock.";
  for (char c : setName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

SetLock::SetLock(const Workspace& workspace, std::string_view setName) {
  const std::string path = (workspace.dir() / SetLockFileName(setName)).string();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) return;  // no lock where none can be made: the write says what is wrong
  if (TryLock(fd_, LOCK_EX)) return;
  // Copied under the mutex so that the wait and the notice callback run without holding it.
  SetLockOptions options;
  {
    const std::lock_guard lock(optionsMutex);
    options = Options();
  }
  // A constructor that throws gets no destructor call, so the descriptor is closed here.
  if (!options.wait) {
    ::close(fd_);
    fd_ = -1;
    throw ProgramError::FileFault(
        kPathAccessError,
        "another writer is writing set " + std::string(setName) + "; try again when it is done");
  }
  const auto noticeAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  bool told = false;
  while (!TryLock(fd_, LOCK_EX)) {
    if (!told && options.notice && std::chrono::steady_clock::now() >= noticeAt) {
      options.notice("waiting for another writer of set " + std::string(setName));
      told = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

// The lock file stays: if it were removed, a waiter could lock the old file while a newcomer locks
// a new one.
SetLock::~SetLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// A timeout is not reported to the caller; with timeoutMs 0 the lock is tried once.
void WaitForSetWriters(const Workspace& workspace, std::string_view setName, int timeoutMs) {
  const std::string path = (workspace.dir() / SetLockFileName(setName)).string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!TryLock(fd, LOCK_SH) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPoll);
  ::close(fd);
}

}  // namespace vortanx
