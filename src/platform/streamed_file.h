// StreamedFile: a file written piece by piece and put in place atomically at the end, for
// output too large to hold (a sweep's CSV of many rows).
//
// The pieces go to a temporary file beside the file, named ".vortanx-PID-XXXXXX" after the
// writing process as WriteFileAtomically names its own (so a killed writer's leftover is
// cleared like theirs), through a buffer of 64 KiB: memory stays the same for any length. The
// file itself does not change until Commit, which syncs the temporary, renames it into place
// and syncs the folder; a StreamedFile that goes without Commit (a failure, an interrupted command)
// removes its temporary and leaves the old file whole. Failures throw ProgramError as
// WriteFileAtomically does (ThrowWriteError): 61 for a full disk, 52 for a name the file system
// refuses, 75 for any other (the detail names the file and the system's reason). Every file
// operation goes through the given FileOps.
//
// A device or a FIFO in the file's place (IsStreamTarget) is written into as a stream: opened
// when the StreamedFile is made (a FIFO waits for its reader), written through the same buffer,
// closed by Commit with every step checked, and never renamed over or removed.
//
// A StreamedFile belongs to one thread. Copying is disabled (it owns the temporary).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

namespace vortanx {

class StreamedFile {
 public:
  // Creates the temporary for `path`. REQUIRES: `files` outlives the StreamedFile.
  explicit StreamedFile(std::filesystem::path path, const FileOps& files = SystemFiles());
  ~StreamedFile();
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;

  void Append(std::string_view text);
  // REQUIRES: not committed before.
  void Commit();

 private:
  void Flush();
  [[noreturn]] void Fail(int err);

  const FileOps& files_;
  std::filesystem::path path_;
  std::string temporary_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace vortanx
