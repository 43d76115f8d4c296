// Workspace: the folder that holds every file of the program (the PC's current directory).
//
// Names are matched without regard to case; files the program creates get upper-case names.
// Only a name a DOS file could have is taken (CheckName); any other is refused with
// ProgramError(52), so no typed name reaches outside the workspace or names a device. A name
// the file system itself refuses (too long, invalid) is a bad file name (52) as well.
// Every write replaces the file atomically and durably (temporary file written and synced, then
// renamed, then the folder synced): a full disk raises ProgramError(61) and leaves the old file
// whole; any other failure raises ProgramError(75); both with a detail naming the file and the
// system's reason. Every file operation goes through the workspace's FileOps (file_ops.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_ops.h"

namespace vortanx {

// The default printer sink in the workspace (see platform/printer.h).
inline constexpr const char* kPrinterFileName = "LPT1.PRN";

class Workspace {
 public:
  // REQUIRES: `files` outlives the workspace and its copies.
  explicit Workspace(std::filesystem::path dir, const FileOps& files = SystemFiles());

  // The workspace of a command (the interactive program, a batch run, a plot): `dir` must be
  // an existing folder, else ProgramError(76) whose detail says the workspace does not exist.
  // Its names are not read here: stale temporaries are removed by the first file list or the
  // first file of a new name (RemoveStaleTemporariesOnce).
  static Workspace Open(std::filesystem::path dir, const FileOps& files = SystemFiles());

  const std::filesystem::path& dir() const { return dir_; }
  const FileOps& files() const { return *files_; }

  // True when `name` is a plain file name of this workspace: not empty, at most 255
  // characters, printable ASCII without a path separator, "..", a leading dot or a character a
  // DOS name could not hold, and not a DOS device name (CON, NUL, PRN, AUX, COM1 to COM9, LPT1
  // to LPT9, any case, with or without an extension).
  static bool IsFileName(std::string_view name);
  // Throws ProgramError(52) unless IsFileName(name).
  static void CheckName(std::string_view name);

  // The path of `name`: the existing file matching it without regard to case, else the
  // upper-case name for a new file. Throws ProgramError(52) for a refused name.
  std::filesystem::path PathOf(std::string_view name) const;
  // The path of the default printer sink, found like PathOf (its name is a device's name, which
  // CheckName refuses for every other use).
  std::filesystem::path PrinterFilePath() const;
  bool Exists(std::string_view name) const;

  // The whole content of a file. Throws 53 when it is missing (or not a plain file), 52 for a
  // refused name or a symbolic link that leads outside the workspace folder, 75 when it cannot
  // be read (the detail says why).
  std::string Read(std::string_view name) const;
  // Replaces (or creates) the file with `content`, atomically. A device or a FIFO under the
  // name is refused (75, "not a plain file"): the program's own files are plain files.
  void Write(std::string_view name, std::string_view content) const;
  // Replaces (or creates) several files as a set: every temporary file is written, and all are
  // synced (the writes of all started before the first sync waits), before the first rename, so a
  // failure while writing (a full disk, 61) leaves every old file whole and removes the
  // temporaries. Each existing file swaps names with its temporary, so a rename that fails puts the
  // files already replaced back (where the file system cannot swap names, a second name, a hard
  // link, keeps the old file); the folder is synced once, after the last rename.
  void WriteSet(const std::vector<std::pair<std::string, std::string>>& files) const;

  // Names of the files matching a pattern such as "*.PAR" ('*' and '?' wildcards, case
  // ignored), in name order. Files whose names CheckName refuses are not listed: the program
  // could never open them.
  std::vector<std::string> List(std::string_view pattern) const;

  // Removes the temporary files that writers killed in mid-write leave behind (see
  // WriteFileAtomically): those whose writing process no longer runs, that have not changed for
  // a minute and that no writer holds open (a writer locks its temporary). A temporary of a live
  // writer, this process included or one in another PID namespace, is kept. Returns how many
  // were removed.
  int RemoveStaleTemporaries() const;

 private:
  std::filesystem::path Locate(std::string_view name) const;
  // True when `path` is a symbolic link whose target is not inside the workspace folder.
  bool LeadsOutside(const std::filesystem::path& path) const;
  // PathOf(name) for a write: throws 75 when the name is a device or a FIFO.
  std::filesystem::path WritablePath(std::string_view name) const;
  std::filesystem::path dir_;
  const FileOps* files_;
};

// Where `path` is a device or a FIFO (IsStreamTarget), in this and the writers below, the
// content is written into it as a stream instead: opened for writing, never renamed over or
// removed, its write and close checked; within a set, the streams are written before any file
// is renamed into place. Nothing is done in the folder of such a path.
//
// Writes `content` to `path` through a temporary file in the same folder, named
// ".vortanx-PID-XXXXXX" after the writing process, a rename and a sync of the folder. Throws
// ProgramError(61) on a full disk, 52 when the file system refuses the name, 75 for any other
// failure (the folder cannot be written, say); the temporary is removed on every failure. The
// first file of a new name a process writes into a folder removes the stale temporaries there
// (RemoveStaleTemporariesOnce), in the workspace or not.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         const FileOps& files = SystemFiles());

// The files of WriteSet, by path.
void WriteFilesAtomically(
    const std::vector<std::pair<std::filesystem::path, std::string_view>>& set,
    const FileOps& files = SystemFiles());

// The files of a set replaced as one, as WriteFilesAtomically replaces them, given one at a
// time so that only one content need be held: Add writes the file's temporary and syncs it,
// and nothing under the files' names changes until Commit puts them all in place (a rename that
// fails puts back the files already replaced) and syncs their folders. Faults are those of
// WriteFilesAtomically; a failure of Add, Begin, Append or Commit, or a set that goes without
// Commit, removes the temporaries. A file too large to hold (a study's CSV of many rows) is
// given piece by piece: Begin creates its temporary, Append writes into it (through a buffer of
// 64 KiB, so memory stays the same for any length; a device or a FIFO in its place holds its
// content until Commit, as WriteFilesAtomically does) and Commit syncs it with the others. A
// FileSet belongs to one thread.
class FileSet {
 public:
  // REQUIRES: `files` outlives the set.
  explicit FileSet(const FileOps& files = SystemFiles());
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  void Add(const std::filesystem::path& path, std::string_view content);
  // Starts a file given piece by piece; returns the `file` for Append.
  std::size_t Begin(const std::filesystem::path& path);
  void Append(std::size_t file, std::string_view text);
  // REQUIRES: not committed before, and no Add, Begin or Append failed.
  void Commit();

 private:
  class Writer;
  const FileOps* files_;
  std::unique_ptr<Writer> writer_;
};

// Workspace::RemoveStaleTemporaries for any folder.
int RemoveStaleTemporaries(const std::filesystem::path& folder,
                           const FileOps& files = SystemFiles());
// RemoveStaleTemporaries the first time this process asks for `folder` (a workspace's first
// file list, the first file of a new name written into a folder); later calls do nothing.
void RemoveStaleTemporariesOnce(const std::filesystem::path& folder,
                                const FileOps& files = SystemFiles());

// RemoveStaleTemporariesOnce for the folder of `target` when `target` is a new file there (not
// for a device or a FIFO, which is written into where it is: its folder, /dev say, is left
// alone). Every writer of a file calls it first.
void RemoveStaleTemporariesForNewFile(const std::filesystem::path& target,
                                      const FileOps& files = SystemFiles());

// The pattern of a temporary file beside `path` for FileOps::CreateTemporary, named after this
// process (".vortanx-PID-XXXXXX", see RemoveStaleTemporaries).
std::string TemporaryPattern(const std::filesystem::path& path);

// Throws the fault of a write of `path` that failed with errno `err`, as every writer of the
// program says it: ProgramError(61) "Cannot write NAME: Disk full" for a full disk, 52 "Bad file
// name: NAME" when the file system refuses the name, else 75 "Cannot write NAME: REASON".
[[noreturn]] void ThrowWriteError(int err, const std::filesystem::path& path);

// Case-insensitive wildcard match of a DOS pattern ("*.PAR", "TEST?.DVT").
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace vortanx
