// SetLock: one writer at a time for the files of one set of a workspace.
//
// A run writes its set's files as one set (Workspace::WriteSet); two processes (or threads)
// writing the same set name at once would interleave their renames and leave files of two runs.
// A SetLock is an advisory lock (flock) on a lock file of the set in the workspace folder,
// ".vortanx.lock.NAME" (NAME in upper case, as set names match without regard to case; the
// leading dot keeps it out of every listing), taken for the time the set is written. The lock
// file stays: removing it would let two writers lock two files of one name.
//
// A second writer waits for the first (saying so, through the notice of SetLockOptions, once it
// has waited a second), or, with `wait` off, fails at once with ProgramError(75) saying that
// another writer holds the set. A workspace where the lock file cannot be made (a read-only
// folder) takes no lock: the write itself then fails as it would.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/workspace.h"

namespace vortanx {

struct SetLockOptions {
  bool wait = true;
  // Told once when a writer has waited a second for another: "waiting for another writer of
  // set NAME". Empty: nothing is said.
  std::function<void(const std::string&)> notice;
};

// The options of every SetLock the process takes from now on (the command line sets them once,
// before any work).
void SetSetLockOptions(SetLockOptions options);

// The lock file's name for set `setName`.
std::string SetLockFileName(std::string_view setName);

class SetLock {
 public:
  // Takes the lock of set `setName` in `workspace`, waiting as the options say.
  SetLock(const Workspace& workspace, std::string_view setName);
  ~SetLock();
  SetLock(const SetLock&) = delete;
  SetLock& operator=(const SetLock&) = delete;

 private:
  int fd_ = -1;
};

// Waits until no writer holds the lock of set `setName` (at most `timeoutMs` milliseconds); a
// reader that met the set in mid-write calls it before it reads the files again. Returns at once
// when the set has no lock file.
void WaitForSetWriters(const Workspace& workspace, std::string_view setName, int timeoutMs);

}  // namespace vortanx
