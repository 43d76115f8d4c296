/*
 * Gathers text in memory and passes it on through FileOps, either to a temporary that Commit
 * renames over the target or straight into a stream target. An empty temporary_ marks the stream
 * case, and an fd_ of -1 an object that takes no more text. Commit and Fail reset both, so the
 * destructor cleans up only what is still open or not yet renamed.
 */
#include "platform/streamed_file.h"

#include <utility>

#include "platform/program_error.h"
#include "platform/workspace.h"

namespace vortanx {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

}  // namespace

StreamedFile::StreamedFile(std::filesystem::path path, const FileOps& files)
    : files_(files), path_(std::move(path)) {
  buffer_.reserve(kBufferSize);
  if (IsStreamTarget(path_)) {
    if (const int err = files_.OpenForWriting(path_, fd_)) {
      fd_ = -1;
      ThrowWriteError(err, path_);
    }
    return;
  }
  temporary_ = TemporaryPattern(path_);
  if (const int err = files_.CreateTemporary(temporary_, fd_)) {
    fd_ = -1;
    temporary_.clear();
    ThrowWriteError(err, path_);
  }
}

StreamedFile::~StreamedFile() {
  if (fd_ >= 0) files_.Close(fd_);
  if (!temporary_.empty()) files_.Remove(temporary_);
}

void StreamedFile::Fail(int err) {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) files_.Remove(temporary_);
  temporary_.clear();
  ThrowWriteError(err, path_);
}

void StreamedFile::Flush() {
  if (const int err = files_.Write(fd_, buffer_)) Fail(err);
  buffer_.clear();
}

void StreamedFile::Append(std::string_view text) {
  if (fd_ < 0) throw ProgramError(kPathAccessError, "Cannot write " + path_.filename().string());
  // Flushing first keeps the order and the size limit: with 65,000 bytes held, 600 more would make
  // 65,600, over 65,536.
  if (buffer_.size() + text.size() > kBufferSize) Flush();
  if (text.size() >= kBufferSize) {
    buffer_.assign(text);
    Flush();
  } else {
    buffer_ += text;
  }
}

void StreamedFile::Commit() {
  if (fd_ < 0) throw ProgramError(kPathAccessError, "Cannot write " + path_.filename().string());
  Flush();
  const bool isStream = temporary_.empty();
  if (!isStream)
    if (const int err = files_.Sync(fd_)) Fail(err);
  const int closed = files_.Close(fd_);
  // Reset before the error check, so that Fail does not close the descriptor again.
  fd_ = -1;
  if (closed) Fail(closed);
  if (isStream) return;
  if (const int err = files_.Rename(temporary_, path_)) Fail(err);
  // From here on, a failed folder sync leaves the renamed file in place.
  temporary_.clear();
  if (const int err = files_.SyncFolder(path_.parent_path())) Fail(err);
}

}  // namespace vortanx
